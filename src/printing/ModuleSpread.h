// The list printer's print sheet: the settings record SpreadPrn, the sheet
// that a print fills from the list grid, the header and footer code strings,
// and the table print engine that draws the sheet over pages on a QPrinter.
// Also the editing commands of the list grid (rows and columns inserted,
// removed, moved and sized).
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>
#include <vector>

class QPrinter;
class QSizeF;

namespace ModulePrnter {
class PrintDocument;
}

namespace grid {
class Grid;
}

namespace ModuleSpread {

// The print settings of the list printer. The list printer's load sets every
// member again.
struct SpreadPrnRecord {
  QString JobName;
  // The title line of the header as header codes. The title itself is never
  // part of the codes: it stands here as the literal mark kTitleMark and is
  // drawn as plain text, whatever characters it holds.
  QString HeaderTitle;
  int32_t MarginLeft = 340, MarginRight = 340, MarginTop = 340, MarginBottom = 340;  // twips
  bool ColHeaders = true;
  bool RowHeaders = true;
  bool Shadows = true;
  bool UseDataMax = true;
  bool Border = true;
  bool Color = true;
  int16_t PrintType = 0;  // 0: the whole sheet
};
extern SpreadPrnRecord SpreadPrn;

// Literal marks inside a header or footer code string: the text given for
// the mark is drawn as it is, never read as codes.
inline const QString kTitleMark = QStringLiteral("\x01" "T");
inline const QString kDateMark = QStringLiteral("\x01" "D");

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

// The print sheet: cell (r, c) for r in 0..rows(), c in 0..cols(); row 0
// and column 0 are the column and row headers. Filled from the list grid
// cell for cell, so its last data row and last data column stay empty.
class Sheet {
 public:
  void clear();
  void setSize(int dataRows, int dataCols);
  int rows() const { return rows_; }  // data rows
  int cols() const { return cols_; }  // data columns
  const QString& text(int r, int c) const;
  void setText(int r, int c, const QString& s);
  int colWidth(int c) const { return colWidths_[static_cast<size_t>(c)]; }  // twips
  void setColWidth(int c, int tw) { colWidths_[static_cast<size_t>(c)] = tw; }
  int rowHeight(int r) const { return rowHeights_[static_cast<size_t>(r)]; }
  void setRowHeight(int r, int tw) { rowHeights_[static_cast<size_t>(r)] = tw; }
  QString fontName;
  int fontSize = 9;  // points

  // The last data row and column holding any text (0 when none).
  int lastDataRow() const;
  int lastDataCol() const;

 private:
  int rows_ = 0, cols_ = 0;
  std::vector<QString> cells_;  // (rows_ + 1) x (cols_ + 1), row-major
  std::vector<int> colWidths_, rowHeights_;
};

// Copies the list grid into the sheet: sizes, the grid's font, column widths
// and row heights (twips; the grid's default where it has none) and every
// cell's text. A hidden grid column is copied like any other.
void fillSheet(Sheet& sheet, const grid::Grid& g);

// What a print needs besides the sheet.
struct PrintJob {
  QString header, footer;  // code strings
  QString title, date;     // literal texts of the marks
  SpreadPrnRecord settings;
  int orientation = 0;  // 1 portrait, 2 landscape, 0 the printer's own
};

// One page of the table: its sheet rows and columns (inclusive; a last
// before its first when there is none), besides the headers.
struct PageSpan {
  int firstRow, lastRow, firstCol, lastCol;
};

class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The job's name, orientation (when set) and colour onto the printer,
// before its document begins.
void preparePrinter(QPrinter& printer, const PrintJob& job);
// Draws the sheet into a begun document (a painter in twips from the
// printable area's corner; `page` is that area's size in twips): rows flow
// down the page, columns that do not fit continue on further pages (across
// first, then down), the column headers repeat on every page and the row
// headers on every page across while their switches are on; a row is never
// split over two pages. The header and footer are drawn on every page.
// Returns the page count; throws PrintError when the margins leave no room
// or a page cannot be started (the caller drops the document).
int printSheet(ModulePrnter::PrintDocument& doc, const QSizeF& page, const Sheet& sheet,
               const PrintJob& job);

// The pages of a sheet for a body of the given size in twips (what
// printSheet lays out).
std::vector<PageSpan> paginate(const Sheet& sheet, const SpreadPrnRecord& s, double bodyWidth,
                               double bodyHeight);

// Editing of the list grid. Rows and columns count from 0 and include the
// fixed ones; the commands never act on a fixed row or column or outside the
// grid, and then return false and change nothing. Widths, heights and the
// hidden state travel with their rows and columns.
bool insertRow(grid::Grid& g, int before);
bool removeRow(grid::Grid& g, int r);
bool insertCol(grid::Grid& g, int at);
bool removeCol(grid::Grid& g, int c);
bool moveCol(grid::Grid& g, int from, int to);
// Every column (fixed ones included) to its widest text in the grid's font.
void autoSizeCols(grid::Grid& g);

}  // namespace ModuleSpread
