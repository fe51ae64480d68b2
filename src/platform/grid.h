// The grid in place of the original's flex grid: a table view over a compact
// model of text cells, with fixed rows and columns, widths and heights in
// twips, selection and sort. Our own grid file format (saveGrid, loadGrid)
// is in gridfile.h, included here for the grid's users.
#pragma once

#include "platform/gridfile.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringView>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <string_view>
#include <type_traits>
#include <stdexcept>
#include <vector>

namespace grid {

// Default column width and row height in twips (a column or row whose size
// is -1 shows at these).
constexpr int kDefaultColWidth = 960;
constexpr int kDefaultRowHeight = 255;

// Row 0.. include the fixed rows, as in the original: cell (0, c) of a grid
// with one fixed row is its header.
//
// The cell store. A grid may hold millions of cells (the estimate list), so
// a cell is no QString of its own: every text lies in one array of UTF-16
// units (chars_), and a cell (Span, 8 bytes, row-major in cells_) is where
// its text starts there and how long it is. Filling a grid thus allocates
// nothing per cell, and moving rows (a sort, removeRow) moves spans only.
// - A text once written is never changed in place: a cell given a new text
//   points at the new text's units, appended at the end. Any number of
//   cells may point at the same units: a cell whose text equals that of the
//   cell above it, or that is given a view of another cell, shares its
//   units (neighbouring rows of a list often repeat a value).
// - Units no cell points at any more (a cell changed, rows or columns
//   dropped) are counted; once they are half the array and more than a
//   little, the array is written anew with only the units in use.
// - A cell of length 0 is null (the start of every cell, and what clear()
//   leaves) or empty (a cell given a non-null empty text), as a QString is.
// Readers: text() builds the cell's QString (a copy the caller owns);
// view() reads the units in place for the many-cell readers (sort, find,
// save), valid until the model next changes.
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

  QString text(int r, int c) const;  // null outside the grid
  // The cell's text in place; valid until the model next changes (any
  // setter, sort, row or column change). Null outside the grid.
  QStringView view(int r, int c) const;
  void setText(int r, int c, QStringView s);  // throws std::out_of_range outside
  void setText(int r, int c, const QString& s) { setText(r, c, QStringView(s)); }
  // setText(r, c, QString::fromUtf8(bytes)) decoded straight into the store
  // (a fill from a database); a null view gives a null cell.
  void setUtf8(int r, int c, std::string_view bytes);
  void clear();  // every cell emptied, size kept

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

  // Appends a row of cells (a missing cell is null; more cells than
  // columns throw std::invalid_argument).
  void addRow(const std::vector<QString>& cells);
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
  // What a cell shows for its text, when that differs from the text (a
  // list that stores codes and shows names): assistive technology reads it.
  void setShownText(std::function<QString(const QModelIndex&, const QString&)> shown) {
    shown_ = std::move(shown);
  }

 private:
  friend void loadGrid(GridModel& m, const QString& path);
  // Replaces everything at once (the loader's last step): the cells' texts
  // are copied in, row-major.
  void assign(int rows, int cols, int fixedRows, int fixedCols, const std::vector<QStringView>& cells,
              std::vector<int>&& colWidths, std::vector<int>&& rowHeights, std::vector<char>&& colHidden);
  QModelIndex cellIndex(int r, int c) const { return createIndex(r, c); }

  // Where a cell's text lies in chars_. Length 0: at 0 is null, at 1 empty.
  struct Span {
    quint32 at = 0;
    quint32 size = 0;
    bool operator==(const Span&) const = default;
  };
  static constexpr Span kEmpty{1, 0};
  QStringView spanText(Span s) const {
    if (s.size == 0) return s.at == 0 ? QStringView() : QStringView(u"");
    return QStringView(chars_.data() + s.at, static_cast<qsizetype>(s.size));
  }
  Span& cellAt(int r, int c) { return cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + c]; }
  const Span& cellAt(int r, int c) const {
    return cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + c];
  }
  // The span for text s in cell (r, c): that of the cell above when the
  // texts are equal, the units' own when s lies in chars_ already, s
  // itself when it was decoded into chars_'s spare room, else s appended.
  // Leaves the cell itself unchanged.
  Span place(int r, int c, QStringView s);
  // Room for n more units in chars_, within what a span can address.
  void roomFor(size_t n);
  // Cell (r, c) takes `span` in place of its text, which is counted as
  // dropped; views learn of the change.
  void replace(int r, int c, Span span);
  // Counts the units of spans no cell will point at any more.
  void dropSpans(const Span* from, const Span* to);
  // Writes chars_ anew when it is mostly units no cell points at.
  void reclaim();
  void compact();

  // An array of plain values (spans, units) for stores of millions of
  // cells. Small, it lives on the heap; from a megabyte on it is
  // memory mapped in large pages where the system has them, and grows by
  // moving its pages (mremap): what it holds is never copied to grow, and
  // a fill does not pay a page fault per 4 KiB (on some machines the
  // larger part of a fill's time). Values added by resize() are zero.
  template <class T>
  class Array {
    static_assert(std::is_trivially_copyable_v<T>);

   public:
    Array() = default;
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() { releaseStore(data_, capacity_ * sizeof(T), mapped_); }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    void reserve(size_t n) {
      if (n <= capacity_) return;
      size_t bytes = n * sizeof(T);
      data_ = static_cast<T*>(growStore(data_, size_ * sizeof(T), capacity_ * sizeof(T), bytes, mapped_));
      capacity_ = bytes / sizeof(T);
    }
    void resize(size_t n) {
      if (n > size_) {
        T* from = spare(n - size_);  // may move data_
        std::fill(from, data_ + n, T{});
      }
      size_ = n;
    }
    // Room for n more values after the last (the array grows by half at
    // least); commit(k) makes the first k of them part of the array.
    T* spare(size_t n) {
      if (size_ + n > capacity_) reserve(std::max(size_ + n, capacity_ + capacity_ / 2));
      return data_ + size_;
    }
    void commit(size_t n) { size_ += n; }
    void append(const T* p, size_t n) {
      std::copy_n(p, n, spare(n));
      size_ += n;
    }
    void erase(T* from, T* to) {
      std::copy(to, end(), from);
      size_ -= static_cast<size_t>(to - from);
    }
    void swap(Array& o) noexcept {
      std::swap(data_, o.data_);
      std::swap(size_, o.size_);
      std::swap(capacity_, o.capacity_);
      std::swap(mapped_, o.mapped_);
    }

   private:
    T* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
    bool mapped_ = false;
  };
  // The memory of an Array: grown from `capacity` to at least `bytes`
  // (set to what it got) keeping its first `used` bytes; released.
  static void* growStore(void* p, size_t used, size_t capacity, size_t& bytes, bool& mapped);
  static void releaseStore(void* p, size_t capacity, bool mapped);

  int rows_ = 0, cols_ = 0, fixedRows_ = 0, fixedCols_ = 0;
  Array<Span> cells_;
  Array<char16_t> chars_;
  size_t dropped_ = 0;  // units of chars_ no cell points at (at most)
  std::vector<int> colWidths_, rowHeights_;
  std::vector<char> colHidden_;
  bool editable_ = false;
  bool redraw_ = true;
  int checkCol_ = -1;
  std::function<bool(const QString&)> ticked_;
  std::function<QString(const QModelIndex&, const QString&)> shown_;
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
  QString text(int r, int c) const { return model_->text(r, c); }
  void setText(int r, int c, const QString& s) { model_->setText(r, c, s); }
  void setColWidth(int c, int tw);  // twips, applied to the view too
  void setRowHeight(int r, int tw);

  // The current cell (-1 when none).
  int row() const;
  int col() const;
  void setCurrent(int r, int c);  // outside the grid: no current cell
  // Whether a click selects the whole row (the default) or one cell.
  void setSelectRows(bool rows);
  using QTableView::edit;

 protected:
  // The keyboard: the grid is one stop of the window's Tab order. Tab and
  // Shift+Tab leave it and keep its current cell, also from a cell being
  // edited (the edit is committed first); Ctrl+Tab goes on to the window
  // (a tab widget's next page). Arrows, Home/End and PageUp/PageDown move
  // inside; Enter and typing edit an editable cell.
  void keyPressEvent(QKeyEvent* e) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  // A cell's editor is named by its column's heading.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  bool viewportEvent(QEvent* e) override;
  // The input method's text on an editable cell not being edited opens
  // the cell's editor and goes into it, as a key carrying that text does.
  void inputMethodEvent(QInputMethodEvent* e) override;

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
