// The list printer's header and footer codes: the code strings of the
// header (with the title line) and of the footer, the literal marks that
// stand for the title and the date, and the reading of a code string into
// lines of text runs, each in its font.
#pragma once

#include <QChar>
#include <QFont>
#include <QString>
#include <utility>
#include <vector>

namespace ModuleSpread {

// Literal marks inside a header or footer code string: the text given for
// the mark is drawn as it is, never read as codes.
inline const QString kTitleMark = QStringLiteral(
    "\x01"
    "T");
inline const QString kDateMark = QStringLiteral(
    "\x01"
    "D");

// The title line: "/l/n/c/f2", the title (as its literal mark), "/n".
QString headerTitleCodes();
// The whole header and footer code strings.
QString headerCodes(const QString& headerTitle);
QString footerCodes();

// One part of a header or footer line: runs of text, each in its font.
struct Run {
  QFont font;
  QString text;
  bool pageNumber = false;  // "/p": the page number stands here
};
struct Line {
  QFont font;  // the font current where the line starts (its height when empty)
  std::vector<Run> left, centre, right;
};
// Reads a code string into lines. Codes: /fn"name", /fz"size", /fb, /fi, /fu,
// /fk with 1 or 0, /fs<digit> stores the font so defined, /f<digit> selects a
// stored font, /l /c /r start a part, /n ends a line, /p the page number. A
// slash that starts no code is dropped. Literal marks take their text from
// `literals` (mark letter -> text) as plain text. `base` is the font before
// any code.
std::vector<Line> parseCodes(const QString& codes, const QFont& base,
                             const std::vector<std::pair<QChar, QString>>& literals);

}  // namespace ModuleSpread
