// Splitting, and text functions that count in the Shift-JIS bytes of a
// text (a full-width character is two bytes) and accept database nulls.
#pragma once

#include "platform/vb.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace strEdit {

// Splits a text at a one-character delimiter. pieces is replaced by the
// pieces (indexed from 0); count is set to their number (at least 1).
void puf_StrSplit(const QString& source, const QString& delimiter, std::vector<QString>& pieces,
                  int16_t& count);

// The source without any occurrence of the search text (also occurrences
// that a removal joins). Null source gives Null; a Null or empty search text
// leaves the source unchanged. Runs in linear time.
vb::Variant puf_StrRemove_var(const vb::Variant& source, const vb::Variant& search);

// Byte position (from 1) of the sought text in the text, 0 when absent or
// when either is Null.
vb::Variant puf_InstrBs_var(const vb::Variant& text, const vb::Variant& sought);
// From a start byte, with a compare mode (0 binary, 1 without regard to
// ASCII case; missing: 0). A start below 1 or not numeric gives 0.
vb::Variant puf_InstrBs_var(const vb::Variant& start, const vb::Variant& text, const vb::Variant& sought,
                            const vb::Variant& compare = vb::Variant());

// The first count bytes of the text, as text; the text unchanged when it is
// Null or the count is not numeric.
vb::Variant puf_LeftBs_var(const vb::Variant& text, const vb::Variant& count);
// Byte length; 0 for Null.
vb::Variant puf_LenBs_var(const vb::Variant& text);
// The bytes from start on (count 0 or missing: to the end), as text. Null
// stays Null; a start below 1, a negative count or a non-numeric start gives
// Empty.
vb::Variant puf_MidBs_var(const vb::Variant& text, const vb::Variant& start,
                          const vb::Variant& count = vb::Variant());

}  // namespace strEdit
