// The grid in place of the original's flex grid: a table view over a compact
// model of text cells, with fixed rows and columns, widths and heights in
// twips, selection and sort. Our own grid file format (saveGrid, loadGrid)
// is in gridfile.h, included here for the grid's users.
#pragma once

#include "platform/gridfile.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTableView>
#include <functional>
#include <stdexcept>
#include <vector>

namespace grid {

// Default column width and row height in twips (a column or row whose size
// is -1 shows at these).
constexpr int kDefaultColWidth = 960;
constexpr int kDefaultRowHeight = 255;

// Cells are strings in one contiguous store (row-major). Row 0.. include the
// fixed rows, as in the original: cell (0, c) of a grid with one fixed row
// is its header.
class GridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit GridModel(QObject* parent = nullptr);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  void setRows(int n);  // keeps the cells that remain
  void setCols(int n);
  void setSize(int rows, int cols);
  int fixedRows() const { return fixedRows_; }
  int fixedCols() const { return fixedCols_; }
  void setFixedRows(int n);
  void setFixedCols(int n);

  const QString& text(int r, int c) const;       // "" outside the grid
  void setText(int r, int c, const QString& s);  // throws std::out_of_range outside
  void clear();                                  // every cell emptied, size kept

  // Column widths and row heights in twips; -1 means the default.
  int colWidth(int c) const;
  void setColWidth(int c, int tw);
  int rowHeight(int r) const;
  void setRowHeight(int r, int tw);
  // Hidden columns keep their cells and width; views do not show them.
  bool colHidden(int c) const;  // false outside the grid
  void setColHidden(int c, bool hidden);

  // Sorts the non-fixed rows by one column, stable; row heights move with
  // their rows. Numeric compares as numbers when both texts read as numbers
  // (IsNumeric), puts numbers before texts, and compares two texts as text;
  // otherwise every cell compares as text. Descending reverses that order;
  // rows that compare equal keep their order in both directions.
  // Views keep their current and selected rows on the same data.
  enum class SortOrder { Ascending, Descending };
  void sortRows(int col, SortOrder order, bool numeric);

  // Appends a row of cells (a missing cell is empty; more cells than
  // columns throw std::invalid_argument).
  void addRow(const std::vector<QString>& cells);
  void addRow(std::vector<QString>&& cells);  // moves the texts in
  // Makes room for n rows in all, so that appending rows up to that count
  // moves no cells (a hint: more rows can still be added).
  void reserveRows(int n);
  void removeRow(int r);  // throws std::out_of_range outside

  // The first row from `from` on whose cell in column c is exactly `text`;
  // -1 when there is none.
  int findRow(int c, const QString& text, int from = 0) const;

  // Bulk filling: while redraw is off, changes send no per-cell or per-row
  // signals; turning it on again tells views once that everything changed.
  bool redraw() const { return redraw_; }
  void setRedraw(bool on);

  // QAbstractTableModel
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  bool editable() const { return editable_; }
  void setEditable(bool e) { editable_ = e; }

  // A column whose cells are shown as check boxes: assistive technology
  // reads each cell as a check box, checked when `ticked` says so, named by
  // the column's heading rather than by its text. -1 (the default): none.
  void setCheckColumn(int c, std::function<bool(const QString&)> ticked);

 private:
  friend void loadGrid(GridModel& m, const QString& path);
  // Replaces everything at once (the loader's last step).
  void assign(int rows, int cols, int fixedRows, int fixedCols, std::vector<QString>&& cells,
              std::vector<int>&& colWidths, std::vector<int>&& rowHeights, std::vector<char>&& colHidden);
  QModelIndex cellIndex(int r, int c) const { return createIndex(r, c); }
  // Both addRows: a row of cells copied or moved in.
  template <class Cells>
  void appendRow(Cells&& cells);
  int rows_ = 0, cols_ = 0, fixedRows_ = 0, fixedCols_ = 0;
  std::vector<QString> cells_;
  std::vector<int> colWidths_, rowHeights_;
  std::vector<char> colHidden_;
  bool editable_ = false;
  bool redraw_ = true;
  int checkCol_ = -1;
  std::function<bool(const QString&)> ticked_;
  bool isCheckCell(const QModelIndex& i) const {
    return i.column() == checkCol_ && i.row() >= fixedRows_ && i.column() >= fixedCols_;
  }
};

// The view. Shows every row and column of its model; fixed rows and columns
// are drawn as headers and are not selectable. The first fixed row and the
// first fixed column stay in view while the rest scrolls.
class Grid : public QTableView {
  Q_OBJECT
 public:
  explicit Grid(QWidget* parent = nullptr);
  GridModel* model() const { return model_; }

  // Shortcuts to the model.
  int rows() const { return model_->rows(); }
  int cols() const { return model_->cols(); }
  void setRows(int n) { model_->setRows(n); }
  void setCols(int n) { model_->setCols(n); }
  const QString& text(int r, int c) const { return model_->text(r, c); }
  void setText(int r, int c, const QString& s) { model_->setText(r, c, s); }
  void setColWidth(int c, int tw);  // twips, applied to the view too
  void setRowHeight(int r, int tw);

  // The current cell (-1 when none).
  int row() const;
  int col() const;
  void setCurrent(int r, int c);  // outside the grid: no current cell
  // Whether a click selects the whole row (the default) or one cell.
  void setSelectRows(bool rows);

 protected:
  // The keyboard: the grid is one stop of the window's Tab order. Tab and
  // Shift+Tab leave it and keep its current cell, also from a cell being
  // edited (the edit is committed first); Ctrl+Tab goes on to the window
  // (a tab widget's next page). Arrows, Home/End and PageUp/PageDown move
  // inside; Enter and typing edit an editable cell.
  void keyPressEvent(QKeyEvent* e) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  bool viewportEvent(QEvent* e) override;

 private:
  // The last key press that passed the viewport: a key an editor left
  // unused on its way up to the grid (an editor that closes on Enter must
  // not open again).
  const QEvent* keyFromInside_ = nullptr;
  qint64 keyFromInsideTime_ = 0;
  void applyColWidth(int c);
  void applyRowHeight(int r);
  void applyLayout();
  void syncHeaders();
  GridModel* model_;
};

}  // namespace grid
