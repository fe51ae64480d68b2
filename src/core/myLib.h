// The key filter for whole-number boxes, and NUL, character and blank removal.
#pragma once

#include <QString>
#include <cstdint>

class QLineEdit;

namespace myLib {

// Keystroke filter of a whole-number text box: true when the key is refused,
// and then keyCode is set to 0. A negative lower bound becomes 0 and a
// negative upper bound 2147483647 in the caller's variables.
bool puf_NumKeyCheck(QLineEdit* box, int16_t& keyCode, int32_t& lower, int32_t& upper);

// The text without NUL characters, then trimmed of half-width blanks.
QString puf_NullCut(const QString& text);
// The text without any occurrence of the character (a longer argument
// matches nothing).
QString puf_CharDel(const QString& text, const QString& ch);
// Blank handling by mode: 2 trims both ends, 3 the left, 4 the right, 1 folds
// each run of half-width blanks to one, any other removes every half-width blank.
QString puf_SpaceCut(const QString& text, int16_t mode);

}  // namespace myLib
