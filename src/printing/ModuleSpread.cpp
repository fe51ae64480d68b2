/*
 * Keeps the list printer's settings record, its print sheet, the copy of the list grid into that
 * sheet, and the editing commands of the list grid. The sheet stores its cells in one row-major
 * vector of (rows + 1) x (cols + 1), with one width per column and one height per row; fillSheet
 * resizes it from the grid model and then copies the font, widths, heights and texts. Each editing
 * command first checks that its row or column lies outside the fixed ones. It then runs its change
 * through bulk, which turns redraw off, turns it back on even when the change throws, and keeps
 * the current cell inside the grid.
 */
#include "printing/ModuleSpread.h"

#include "platform/grid.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <algorithm>
#include <stdexcept>

namespace ModuleSpread {

SpreadPrnRecord SpreadPrn;

// ------------------------------------------------------------------- sheet

void Sheet::clear() {
  // Leaves a 1 x 1 sheet holding only the header cell, so text(0, 0), colWidth(0) and rowHeight(0)
  // stay valid.
  rows_ = cols_ = 0;
  cells_.assign(1, QString());
  colWidths_.assign(1, grid::kDefaultColWidth);
  rowHeights_.assign(1, grid::kDefaultRowHeight);
  fontName.clear();
  fontSize = 9;
}

void Sheet::setSize(int dataRows, int dataCols) {
  rows_ = std::max(0, dataRows);
  cols_ = std::max(0, dataCols);
  // Throws away every text and resets every width and height; a negative count becomes 0. For
  // example, 3 data rows and 2 data columns give 4 x 3 = 12 cells.
  cells_.assign(static_cast<size_t>(rows_ + 1) * static_cast<size_t>(cols_ + 1), QString());
  colWidths_.assign(static_cast<size_t>(cols_ + 1), grid::kDefaultColWidth);
  rowHeights_.assign(static_cast<size_t>(rows_ + 1), grid::kDefaultRowHeight);
}

const QString& Sheet::text(int r, int c) const {
  static const QString empty;
  // A read outside the sheet yields a shared empty string, while setText throws for the same cell.
  if (r < 0 || r > rows_ || c < 0 || c > cols_) return empty;
  return cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_ + 1) + static_cast<size_t>(c)];
}

void Sheet::setText(int r, int c, const QString& s) {
  if (r < 0 || r > rows_ || c < 0 || c > cols_) throw std::out_of_range("sheet cell");
  cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_ + 1) + static_cast<size_t>(c)] = s;
}

int Sheet::lastDataRow() const {
  // Scans from the last row upward and skips the header row and column, so the first text found
  // decides the result.
  for (int r = rows_; r >= 1; --r)
    for (int c = 1; c <= cols_; ++c)
      if (!text(r, c).isEmpty()) return r;
  return 0;
}

int Sheet::lastDataCol() const {
  int last = 0;
  // Checks only the columns beyond the best found so far, so later rows stop early.
  for (int r = 1; r <= rows_; ++r)
    for (int c = cols_; c > last; --c)
      if (!text(r, c).isEmpty()) {
        last = c;
        break;
      }
  return last;
}

void fillSheet(Sheet& sheet, const grid::Grid& g) {
  const grid::GridModel& m = *g.model();
  sheet.clear();
  sheet.setSize(m.rows(), m.cols());
  const QFont f = g.font();
  sheet.fontName = f.family();
  // A font sized in pixels has no point size; its fractional size is then rounded halves to even
  // (10.5 gives 10), or 9 is used when it has none.
  sheet.fontSize = f.pointSize() > 0
                       ? f.pointSize()
                       : static_cast<int>(vb::roundHalfEven(f.pointSizeF() > 0 ? f.pointSizeF() : 9));
  for (int c = 0; c < m.cols(); ++c) {
    const int w = m.colWidth(c);
    // A column the list hides takes no room on paper.
    sheet.setColWidth(c, m.colHidden(c) ? 0 : w < 0 ? grid::kDefaultColWidth : w);
    for (int r = 0; r < m.rows(); ++r) {
      if (c == 0) {
        const int h = m.rowHeight(r);
        // Row heights are copied only once, on the pass over column 0.
        sheet.setRowHeight(r, h < 0 ? grid::kDefaultRowHeight : h);
      }
      sheet.setText(r, c, m.text(r, c));
    }
  }
}

// Text that is blank after trimming never aligns right, whatever IsNumeric says of it.
bool alignsRight(const QString& text) { return !vb::Trim(text).isEmpty() && vb::IsNumeric(text); }

// ---------------------------------------------------------------- editing

namespace {

// Runs a bulk change with redraw off, then sets the current cell.
template <class F>
void bulk(grid::Grid& g, int curRow, int curCol, F change) {
  grid::GridModel& m = *g.model();
  m.setRedraw(false);
  try {
    change(m);
  } catch (...) {
    m.setRedraw(true);
    throw;
  }
  m.setRedraw(true);
  // The current cell is clamped after the change because a removal can shrink the grid.
  g.setCurrent(std::min(curRow, g.rows() - 1), std::min(curCol, g.cols() - 1));
}

// Moves column `from` to `to` with its width and hidden state (the columns
// between shift by one).
void rotateCol(grid::GridModel& m, int from, int to) {
  if (from == to) return;
  // With from 2 and to 5, columns 3 to 5 each move one place left and the old column 2 lands at 5.
  const int step = from < to ? 1 : -1;
  for (int r = 0; r < m.rows(); ++r) {
    QString moving = m.text(r, from);
    for (int c = from; c != to; c += step) m.setText(r, c, m.text(r, c + step));
    m.setText(r, to, moving);
  }
  // Saved before the loop overwrites column `from`.
  const int w = m.colWidth(from);
  const bool h = m.colHidden(from);
  for (int c = from; c != to; c += step) {
    m.setColWidth(c, m.colWidth(c + step));
    m.setColHidden(c, m.colHidden(c + step));
  }
  m.setColWidth(to, w);
  m.setColHidden(to, h);
}

bool editableRow(const grid::Grid& g, int r) { return r >= g.model()->fixedRows() && r < g.rows(); }
bool editableCol(const grid::Grid& g, int c) { return c >= g.model()->fixedCols() && c < g.cols(); }

}  // namespace

bool insertRow(grid::Grid& g, int before) {
  if (!editableRow(g, before)) return false;
  bulk(g, before, g.col(), [&](grid::GridModel& m) {
    const int n = m.rows();
    m.setRows(n + 1);
    // Works from the end so that each row is copied before it is overwritten.
    for (int r = n; r > before; --r) {
      for (int c = 0; c < m.cols(); ++c) m.setText(r, c, m.text(r - 1, c));
      m.setRowHeight(r, m.rowHeight(r - 1));
    }
    for (int c = 0; c < m.cols(); ++c) m.setText(before, c, QString());
    // The model reads -1 as "no height set", which fillSheet turns into the default height.
    m.setRowHeight(before, -1);
  });
  return true;
}

bool removeRow(grid::Grid& g, int r) {
  if (!editableRow(g, r)) return false;
  bulk(g, r, g.col(), [&](grid::GridModel& m) { m.removeRow(r); });
  return true;
}

bool insertCol(grid::Grid& g, int at) {
  if (!editableCol(g, at)) return false;
  bulk(g, g.row(), at, [&](grid::GridModel& m) {
    const int n = m.cols();
    m.setCols(n + 1);
    // The new column is appended with no width and not hidden, then rotated into place at `at`.
    m.setColWidth(n, -1);
    m.setColHidden(n, false);
    rotateCol(m, n, at);
  });
  return true;
}

bool removeCol(grid::Grid& g, int c) {
  if (!editableCol(g, c)) return false;
  bulk(g, g.row(), c, [&](grid::GridModel& m) {
    // The column is rotated to the end, then cutting the count drops it together with its width
    // and hidden state.
    rotateCol(m, c, m.cols() - 1);
    m.setCols(m.cols() - 1);
  });
  return true;
}

bool moveCol(grid::Grid& g, int from, int to) {
  if (!editableCol(g, from) || !editableCol(g, to)) return false;
  bulk(g, g.row(), to, [&](grid::GridModel& m) { rotateCol(m, from, to); });
  return true;
}

void autoSizeCols(grid::Grid& g) {
  TextWidths widthOf(g.font());
  const grid::GridModel& m = *g.model();
  for (int c = 0; c < m.cols(); ++c) {
    double widest = 0;
    for (int r = 0; r < m.rows(); ++r) {
      const QStringView t = m.view(r, c);  // read in place: no copy per cell
      if (!t.isEmpty()) widest = std::max(widest, widthOf(t));
    }
    // The width is rounded up to whole pixels and 8 pixels are added before the conversion to
    // twips; 52.3 becomes 61 pixels.
    g.setColWidth(c, static_cast<int>(twips::fromPx(static_cast<int>(widest + 0.999) + 8)));
  }
}

}  // namespace ModuleSpread
