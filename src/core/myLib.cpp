#include "core/myLib.h"

#include "platform/msgbox.h"
#include "platform/vb.h"

#include <QLineEdit>

namespace myLib {

bool puf_NumKeyCheck(QLineEdit* box, int16_t& keyCode, int32_t& lower, int32_t& upper) {
  if (lower < 0) lower = 0;
  if (upper < 0) upper = 2147483647;

  constexpr int16_t kEnter = 13;
  constexpr int16_t kBackspace = 8;
  if (keyCode == kEnter || keyCode == kBackspace) return false;

  auto refuse = [&keyCode] {
    keyCode = 0;
    return true;
  };
  if (keyCode < '0' || keyCode > '9') return refuse();

  const QString text = box ? box->text() : QString();
  if (!text.isEmpty() && !vb::IsNumeric(text)) return refuse();

  // The number the key would make: appended at the end when nothing is
  // selected (wherever the caret stands), else in place of the first
  // selected character.
  const QChar digit(static_cast<char16_t>(keyCode));
  QString candidate = text;
  if (box && box->hasSelectedText()) {
    const int at = box->selectionStart();
    if (at >= 0 && at < candidate.size()) candidate[at] = digit;
  } else {
    candidate.append(digit);
  }

  int32_t value = 0;
  try {
    value = vb::CLng(candidate);
  } catch (const vb::Error&) {
    ui::beep();
    return refuse();
  }
  if (value < lower || value > upper) {
    ui::beep();
    return refuse();
  }
  return false;
}

QString puf_NullCut(const QString& text) {
  QString kept = text;
  kept.remove(QChar(u'\0'));
  return vb::Trim(kept);
}

QString puf_CharDel(const QString& text, const QString& ch) {
  // One character: one UTF-16 unit, or a surrogate pair standing for one
  // character beyond the basic plane. Anything else equals no character.
  const bool single = ch.size() == 1 || (ch.size() == 2 && ch[0].isHighSurrogate() && ch[1].isLowSurrogate());
  if (!single) return text;
  QString result = text;
  result.remove(ch, Qt::CaseSensitive);
  return result;
}

QString puf_SpaceCut(const QString& text, int16_t mode) {
  switch (mode) {
    case 2:
      return vb::Trim(text);
    case 3:
      return vb::LTrim(text);
    case 4:
      return vb::RTrim(text);
    case 1: {
      QString result;
      result.reserve(text.size());
      bool inRun = false;
      for (const QChar c : text) {
        if (c == u' ') {
          if (!inRun) result.append(c);
          inRun = true;
        } else {
          result.append(c);
          inRun = false;
        }
      }
      return result;
    }
    default: {
      QString result = text;
      result.remove(QChar(u' '));
      return result;
    }
  }
}

}  // namespace myLib
