// The list printer's print sheet: the settings record SpreadPrn and the
// sheet that a print fills from the list grid; the editing commands of the
// list grid (rows and columns inserted, removed, moved and sized); and the
// text widths that the print and the column sizing measure with. The header
// and footer codes are in SpreadHeader, the print engine in SpreadPrint.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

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
// cell's text. A column the grid hides is copied with width 0: it is not
// printed.
void fillSheet(Sheet& sheet, const grid::Grid& g);

// Whether a body cell's text stands at the right of its cell: a number or
// an amount ("1,500,000"), as the estimate list shows them.
bool alignsRight(const QString& text);

// Texts' widths in a font, each the sum of its characters' advances, every
// character measured once: a list of 100,000 rows is measured in a moment,
// where measuring every text whole takes seconds.
class TextWidths {
 public:
  explicit TextWidths(const QFont& f) : fm_(f), advance_(65536, -1.0f) {}
  const QFontMetricsF& metrics() const { return fm_; }
  double operator()(QStringView t) {
    double w = 0;
    for (const QChar ch : t) {
      float& a = advance_[ch.unicode()];
      if (a < 0) a = static_cast<float>(fm_.horizontalAdvance(ch));
      w += a;
    }
    return w;
  }

 private:
  QFontMetricsF fm_;
  std::vector<float> advance_;
};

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
