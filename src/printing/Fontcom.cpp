/*
 * Keeps the fonts of controls and of the printer in the Windows names that layouts use, and
 * registers QFont substitutions once so those names render in the matching IPA faces. Reading and
 * setting go through puf_GetFont and puf_SetFont, where a null target means the printer's drawing
 * font held by ModulePrnter. The dialog reads the current font, offers it to the user and writes
 * the choice back through the same pair.
 */
#include "printing/Fontcom.h"

#include "platform/msgbox.h"
#include "printing/ModulePrnter.h"

#include <QFont>
#include <QWidget>
#include <utility>

namespace Fontcom {

FontInfo PrnFontCur;
FontInfo PrnFontNew;

namespace {

// Windows font names (full-width and half-width spellings) and their IPA
// stand-ins.
const std::pair<const char*, const char*> kMap[] = {
    {"ＭＳ 明朝", "IPAMincho"},        {"MS 明朝", "IPAMincho"},       {"MS Mincho", "IPAMincho"},
    {"ＭＳ ゴシック", "IPAGothic"},    {"MS ゴシック", "IPAGothic"},   {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS P明朝", "IPAPMincho"},     {"MS PMincho", "IPAPMincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS Pゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
};

}  // namespace

void installFontSubstitutions() {
  // A static local's initializer runs only on the first call, and thread-safely, so the drawing
  // helpers can call this every time without inserting the substitutions again.
  static const bool done = [] {
    for (const auto& [win, ipa] : kMap)
      QFont::insertSubstitution(QString::fromUtf8(win), QString::fromUtf8(ipa));
    return true;
  }();
  (void)done;
}

QString ipaFamilyFor(const QString& name) {
  // The comparison ignores case, so "ms mincho" maps as well; full-width and half-width spellings
  // need their own entries.
  for (const auto& [win, ipa] : kMap)
    if (name.compare(QString::fromUtf8(win), Qt::CaseInsensitive) == 0) return QString::fromUtf8(ipa);
  return name;
}

void puf_GetFont(const QWidget* target, FontInfo& info) {
  if (!target) {
    info.Name = ModulePrnter::drawFontName();
    // The printer keeps only a name, so its size is always reported as kDefaultFontSize.
    info.Size = kDefaultFontSize;
    return;
  }
  const QFont f = target->font();
  info.Name = f.family();
  // A font set in pixels reports a point size of -1; pixels times 0.75 (72/96) gives points, so 16
  // px becomes 12 pt.
  info.Size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 0.75;
}

void puf_SetFont(QWidget* target, const FontInfo& info) {
  if (!target) {
    // Only the name reaches the printer; the size is dropped.
    ModulePrnter::setDrawFontName(info.Name);
    return;
  }
  // The substitutions are installed before setFamily, so a Windows name resolves to its IPA face
  // when the widget draws.
  installFontSubstitutions();
  QFont f = target->font();
  if (!info.Name.isEmpty()) f.setFamily(info.Name);
  if (info.Size > 0) f.setPointSizeF(info.Size);
  target->setFont(f);
}

bool puf_FontDialog(QWidget* parent, QWidget* target, int16_t mode) {
  (void)mode;  // every mode offers the same fonts here
  try {
    FontInfo cur;
    puf_GetFont(target, cur);
    QFont initial(cur.Name);
    if (cur.Size > 0) initial.setPointSizeF(static_cast<float>(cur.Size));
    const std::optional<QFont> chosen = ui::fontDialog(parent, initial);
    if (!chosen) return false;
    FontInfo next;
    next.Name = chosen->family();
    // A pixel-sized choice gives -1 here, and puf_SetFont then keeps the target's old size.
    next.Size = chosen->pointSizeF();
    puf_SetFont(target, next);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace Fontcom
