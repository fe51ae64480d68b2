/*
 * Rounds a number held as text at a chosen digit. The text is split at "." only to count its
 * integer digits; the kept part and the cut part are then sliced from the whole text. Modes 1 and
 * 2 add one unit of the kept digit's place to the kept part.
 */
#include "estimate/ModuleKEISAN.h"

#include "core/strEdit.h"

#include <cmath>
#include <vector>

namespace ModuleKEISAN {

namespace {

[[noreturn]] void invalidCall() {
  throw vb::Error(vb::kErrInvalidCall, "Invalid procedure call or argument");
}

}  // namespace

vb::Variant puf_HasuuSyori(const vb::Variant& value, int16_t side, int16_t position, int16_t mode) {
  const QString text = value.toText();
  // A value whose leading number reads as 0, such as "0" or "abc", gives Empty before any slicing.
  if (vb::Val(text) == 0) return vb::Variant();

  std::vector<QString> pieces;
  int16_t count = 0;
  strEdit::puf_StrSplit(text, QStringLiteral("."), pieces, count);
  const qsizetype intLen = pieces.front().size();

  QString kept, cut;
  double unit = 0;
  if (side == 0) {
    const qsizetype keep = intLen - position;
    if (position < 0 || keep < 0) invalidCall();
    kept = text.left(keep) + QString(position, QLatin1Char('0'));
    cut = text.mid(keep);
    if (position >= 1 && position <= 6) unit = std::pow(10.0, position);
  } else if (side == 1) {
    // "12.345" at position 2: start 4, kept "12.3", cut "45", unit 0.1.
    const qsizetype start = intLen + position;  // 0-based start of the cut part
    if (start < 0) invalidCall();
    // The kept part holds position - 1 decimals, as the unit and the cut assume.
    kept = position <= 1 ? pieces.front() : text.left(start);
    cut = text.mid(start);
    if (position >= 1 && position <= 11) unit = std::pow(10.0, 1 - position);
  }

  switch (mode) {
    case 0:
      return vb::Variant(kept);
    case 1:
      return vb::Variant(vb::Val(kept) + unit);
    case 2:
      // Only the first cut character counts, so a cut of "49" keeps the value as it is.
      if (vb::Val(cut.left(1)) > 4) return vb::Variant(vb::Val(kept) + unit);
      return vb::Variant(kept);
    default:
      return vb::Variant();
  }
}

}  // namespace ModuleKEISAN
