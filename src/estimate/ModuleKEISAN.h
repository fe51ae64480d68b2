// Arithmetic helpers of the estimate sheet.
#pragma once

#include "platform/vb.h"

#include <cstdint>

namespace ModuleKEISAN {

// Decimal rounding on the text of a number.
//   side 0: the integer digits; position p cuts the last p of them (unit 10^p
//           for p = 1..6); side 1: the decimals (unit 1 for p = 1 down to
//           0.0000000001 for p = 11); any other side keeps nothing.
//   mode 0 cut: the kept part as text; mode 1 up: the kept part plus one unit
//           as a number; mode 2 half up: the kept part plus one unit when the
//           first cut digit is 5 to 9 (a number), else the kept part as text;
//           any other mode: Empty.
// A value whose text begins with the number 0 gives Empty. On side 0 a
// position larger than the number of integer digits (or negative) raises
// invalid procedure call (vb::Error 5).
//   36208.3333333333, side 0, position 2: mode 0 "36200", mode 1 36300,
//   mode 2 "36200"; 12351.2 in mode 2 gives 12400.
vb::Variant puf_HasuuSyori(const vb::Variant& value, int16_t side, int16_t position, int16_t mode);

}  // namespace ModuleKEISAN
