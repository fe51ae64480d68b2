#include "platform/grid.h"

#include "platform/twips.h"
#include "platform/vb.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <type_traits>

namespace grid {

namespace {

const QString& emptyText() {
  static const QString empty;
  return empty;
}

[[noreturn]] void outOfRange(const char* what, int r, int c) {
  throw std::out_of_range(std::string("grid: ") + what + " (" + std::to_string(r) + ", " + std::to_string(c) +
                          ") outside the grid");
}

}  // namespace

// ---------------------------------------------------------------- GridModel

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setRows(int n) {
  if (n < 0) outOfRange("row count", n, cols_);
  if (n == rows_) return;
  const bool grow = n > rows_;
  if (redraw_) {
    if (grow)
      beginInsertRows({}, rows_, n - 1);
    else
      beginRemoveRows({}, n, rows_ - 1);
  }
  cells_.resize(static_cast<size_t>(n) * static_cast<size_t>(cols_));
  rowHeights_.resize(n, -1);
  rows_ = n;
  fixedRows_ = std::min(fixedRows_, n);
  if (redraw_) {
    if (grow)
      endInsertRows();
    else
      endRemoveRows();
  }
}

void GridModel::setCols(int n) {
  if (n < 0) outOfRange("column count", rows_, n);
  if (n == cols_) return;
  const bool grow = n > cols_;
  if (redraw_) {
    if (grow)
      beginInsertColumns({}, cols_, n - 1);
    else
      beginRemoveColumns({}, n, cols_ - 1);
  }
  // Row-major store: every row moves to its new place.
  std::vector<QString> cells(static_cast<size_t>(rows_) * static_cast<size_t>(n));
  const int keep = std::min(n, cols_);
  for (size_t r = 0; r < static_cast<size_t>(rows_); ++r) {
    auto from = cells_.begin() + static_cast<std::ptrdiff_t>(r * cols_);
    std::move(from, from + keep, cells.begin() + static_cast<std::ptrdiff_t>(r * n));
  }
  cells_.swap(cells);
  colWidths_.resize(n, -1);
  colHidden_.resize(n, 0);
  cols_ = n;
  fixedCols_ = std::min(fixedCols_, n);
  if (redraw_) {
    if (grow)
      endInsertColumns();
    else
      endRemoveColumns();
  }
}

void GridModel::setSize(int rows, int cols) {
  if (rows < 0 || cols < 0) outOfRange("size", rows, cols);
  // Fewer cells to move when the rows are dropped first.
  if (rows < rows_) {
    setRows(rows);
    setCols(cols);
  } else {
    setCols(cols);
    setRows(rows);
  }
}

void GridModel::setFixedRows(int n) {
  if (n < 0 || n > rows_) outOfRange("fixed rows", n, 0);
  if (n == fixedRows_) return;
  fixedRows_ = n;
  if (redraw_ && rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

void GridModel::setFixedCols(int n) {
  if (n < 0 || n > cols_) outOfRange("fixed columns", 0, n);
  if (n == fixedCols_) return;
  fixedCols_ = n;
  if (redraw_ && rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

const QString& GridModel::text(int r, int c) const {
  if (r < 0 || r >= rows_ || c < 0 || c >= cols_) return emptyText();
  return cells_[static_cast<size_t>(r) * cols_ + c];
}

void GridModel::setText(int r, int c, const QString& s) {
  if (r < 0 || r >= rows_ || c < 0 || c >= cols_) outOfRange("cell", r, c);
  QString& cell = cells_[static_cast<size_t>(r) * cols_ + c];
  if (cell == s) return;
  cell = s;
  if (redraw_) {
    const QModelIndex i = index(r, c);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
  }
}

void GridModel::clear() {
  for (QString& s : cells_) s.clear();
  if (redraw_ && rows_ > 0 && cols_ > 0)
    emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {Qt::DisplayRole, Qt::EditRole});
}

int GridModel::colWidth(int c) const { return c >= 0 && c < cols_ ? colWidths_[c] : -1; }

void GridModel::setColWidth(int c, int tw) {
  if (c < 0 || c >= cols_) outOfRange("column width", 0, c);
  colWidths_[c] = tw < 0 ? -1 : tw;
  if (redraw_) emit headerDataChanged(Qt::Horizontal, c, c);
}

bool GridModel::colHidden(int c) const { return c >= 0 && c < cols_ && colHidden_[c] != 0; }

void GridModel::setColHidden(int c, bool hidden) {
  if (c < 0 || c >= cols_) outOfRange("hidden column", 0, c);
  if ((colHidden_[c] != 0) == hidden) return;
  colHidden_[c] = hidden ? 1 : 0;
  if (redraw_) emit headerDataChanged(Qt::Horizontal, c, c);
}

int GridModel::rowHeight(int r) const { return r >= 0 && r < rows_ ? rowHeights_[r] : -1; }

void GridModel::setRowHeight(int r, int tw) {
  if (r < 0 || r >= rows_) outOfRange("row height", r, 0);
  rowHeights_[r] = tw < 0 ? -1 : tw;
  if (redraw_) emit headerDataChanged(Qt::Vertical, r, r);
}

void GridModel::sortRows(int col, SortOrder order, bool numeric) {
  if (col < 0 || col >= cols_) outOfRange("sort column", 0, col);
  const int first = fixedRows_;
  const int n = rows_ - first;
  if (n < 2) return;

  // The sort keys, read once: each row's text and, for a numeric sort, its
  // number. The first eight UTF-16 units of the text, packed in order, decide
  // most text compares without reading the text itself (texts compare unit
  // by unit, a shorter text before its longer continuations).
  struct Key {
    const QString* text;
    quint64 head[2];
    double num;
    bool isNum;
    int row;
  };
  auto headOf = [](const QString& t, quint64(&head)[2]) {
    head[0] = head[1] = 0;
    const qsizetype n = std::min<qsizetype>(t.size(), 8);
    for (qsizetype i = 0; i < n; ++i)
      head[i / 4] |= static_cast<quint64>(t[i].unicode()) << (48 - 16 * (i % 4));
  };
  std::vector<Key> keys(n);
  for (int i = 0; i < n; ++i) {
    const QString& t = cells_[static_cast<size_t>(first + i) * cols_ + col];
    Key k{&t, {0, 0}, 0.0, false, first + i};
    headOf(t, k.head);
    if (numeric) {
      if (const std::optional<double> v = vb::parseNumeric(t); v && !std::isnan(*v)) {
        k.num = *v;
        k.isNum = true;
      }
    }
    keys[i] = k;
  }
  auto less = [numeric](const Key& a, const Key& b) {
    if (numeric) {
      if (a.isNum && b.isNum) return a.num < b.num;
      if (a.isNum != b.isNum) return a.isNum;
    }
    // Unequal heads order as their texts; equal ones (a unit 0 among them
    // would pass for the end) leave it to the whole texts.
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    return QString::compare(*a.text, *b.text) < 0;
  };
  if (order == SortOrder::Ascending)
    std::stable_sort(keys.begin(), keys.end(), less);
  else
    std::stable_sort(keys.begin(), keys.end(), [&less](const Key& a, const Key& b) { return less(b, a); });

  bool moved = false;
  for (int i = 0; i < n && !moved; ++i) moved = keys[i].row != first + i;
  if (!moved) return;

  if (redraw_) emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

  // Apply the permutation in place, one cycle at a time, through one row
  // of scratch: no second store of every cell.
  const size_t w = static_cast<size_t>(cols_);
  std::vector<int> sourceOf(n);  // position i (from `first`) takes row sourceOf[i]
  std::vector<int> newRowOf(rows_);
  std::iota(newRowOf.begin(), newRowOf.end(), 0);
  for (int i = 0; i < n; ++i) {
    sourceOf[i] = keys[i].row - first;
    newRowOf[keys[i].row] = first + i;
  }
  keys.clear();
  keys.shrink_to_fit();
  auto rowAt = [&](int i) {
    return cells_.begin() + static_cast<std::ptrdiff_t>((first + static_cast<size_t>(i)) * w);
  };
  std::vector<QString> scratch(w);
  std::vector<char> done(n, 0);
  for (int start = 0; start < n; ++start) {
    if (done[start] || sourceOf[start] == start) continue;
    std::move(rowAt(start), rowAt(start) + static_cast<std::ptrdiff_t>(w), scratch.begin());
    const int startHeight = rowHeights_[first + start];
    int to = start;
    for (;;) {
      done[to] = 1;
      const int from = sourceOf[to];
      if (from == start) {
        std::move(scratch.begin(), scratch.end(), rowAt(to));
        rowHeights_[first + to] = startHeight;
        break;
      }
      std::move(rowAt(from), rowAt(from) + static_cast<std::ptrdiff_t>(w), rowAt(to));
      rowHeights_[first + to] = rowHeights_[first + from];
      to = from;
    }
  }

  if (redraw_) {
    // Current and selected cells of views stay on their data.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
      to.append(i.isValid() && i.row() < rows_ ? index(newRowOf[i.row()], i.column()) : i);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }
}

template <class Cells>
void GridModel::appendRow(Cells&& cells) {
  if (cells.size() > static_cast<size_t>(cols_))
    throw std::invalid_argument("grid: addRow with " + std::to_string(cells.size()) + " cells in a grid of " +
                                std::to_string(cols_) + " columns");
  if (redraw_) beginInsertRows({}, rows_, rows_);
  const size_t at = cells_.size();
  cells_.resize(at + static_cast<size_t>(cols_));
  const auto dest = cells_.begin() + static_cast<std::ptrdiff_t>(at);
  if constexpr (std::is_const_v<std::remove_reference_t<Cells>>)
    std::copy(cells.begin(), cells.end(), dest);
  else
    std::move(cells.begin(), cells.end(), dest);
  rowHeights_.push_back(-1);
  ++rows_;
  if (redraw_) endInsertRows();
}

void GridModel::addRow(const std::vector<QString>& cells) { appendRow(cells); }

void GridModel::addRow(std::vector<QString>&& cells) { appendRow(std::move(cells)); }

void GridModel::reserveRows(int n) {
  if (n <= rows_) return;
  cells_.reserve(static_cast<size_t>(n) * static_cast<size_t>(cols_));
  rowHeights_.reserve(static_cast<size_t>(n));
}

void GridModel::removeRow(int r) {
  if (r < 0 || r >= rows_) outOfRange("remove row", r, 0);
  if (redraw_) beginRemoveRows({}, r, r);
  auto at = cells_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(r) * cols_);
  cells_.erase(at, at + cols_);
  rowHeights_.erase(rowHeights_.begin() + r);
  --rows_;
  if (r < fixedRows_) --fixedRows_;
  if (redraw_) endRemoveRows();
}

int GridModel::findRow(int c, const QString& text, int from) const {
  if (c < 0 || c >= cols_) return -1;
  for (int r = std::max(0, from); r < rows_; ++r)
    if (cells_[static_cast<size_t>(r) * cols_ + c] == text) return r;
  return -1;
}

void GridModel::setRedraw(bool on) {
  if (on == redraw_) return;
  if (!on) {
    // Views see one reset around the whole bulk change.
    beginResetModel();
    redraw_ = false;
  } else {
    redraw_ = true;
    endResetModel();
  }
}

void GridModel::assign(int rows, int cols, int fixedRows, int fixedCols, std::vector<QString>&& cells,
                       std::vector<int>&& colWidths, std::vector<int>&& rowHeights,
                       std::vector<char>&& colHidden) {
  if (redraw_) beginResetModel();
  rows_ = rows;
  cols_ = cols;
  fixedRows_ = fixedRows;
  fixedCols_ = fixedCols;
  cells_ = std::move(cells);
  colWidths_ = std::move(colWidths);
  rowHeights_ = std::move(rowHeights);
  colHidden_ = std::move(colHidden);
  if (redraw_) endResetModel();
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= cols_) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return text(index.row(), index.column());
    case Qt::BackgroundRole:
      if (index.row() < fixedRows_ || index.column() < fixedCols_) return QBrush(QColor(224, 224, 224));
      return {};
    case Qt::CheckStateRole:
      if (!isCheckCell(index)) return {};
      return ticked_(text(index.row(), index.column())) ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
      if (!isCheckCell(index) || fixedRows_ == 0) return {};
      return text(0, index.column());
    default:
      return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
  // The first fixed row and the first fixed column are what the view shows
  // as its frozen headers.
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
  if (o == Qt::Horizontal && fixedRows_ > 0) return text(0, section);
  if (o == Qt::Vertical && fixedCols_ > 0) return text(section, 0);
  return {};
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_ || index.column() >= cols_)
    return false;
  setText(index.row(), index.column(), value.toString());
  return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= cols_) return Qt::NoItemFlags;
  if (index.row() < fixedRows_ || index.column() < fixedCols_) return Qt::ItemIsEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable_) f |= Qt::ItemIsEditable;
  if (isCheckCell(index)) f |= Qt::ItemIsUserCheckable;
  return f;
}

void GridModel::setCheckColumn(int c, std::function<bool(const QString&)> ticked) {
  checkCol_ = ticked ? c : -1;
  ticked_ = std::move(ticked);
  if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

// --------------------------------------------------------------------- Grid

Grid::Grid(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
  setModel(model_);
  // The model's fixed rows and columns are the headers.
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setDefaultSectionSize(twips::toPx(kDefaultColWidth));
  verticalHeader()->setDefaultSectionSize(twips::toPx(kDefaultRowHeight));
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setWordWrap(false);
  // Tab leaves the grid instead of walking its cells (keyPressEvent).
  setTabKeyNavigation(false);
  setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);

  connect(model_, &QAbstractItemModel::headerDataChanged, this,
          [this](Qt::Orientation o, int first, int last) {
            for (int i = first; i <= last; ++i) {
              if (o == Qt::Horizontal)
                applyColWidth(i);
              else
                applyRowHeight(i);
            }
          });
  // A reset (a load, the end of a bulk fill) drops the view's sizes and its
  // current cell: the sizes come from the model again and the current cell
  // stays where it was when it still exists.
  auto saved = std::make_shared<std::pair<int, int>>(-1, -1);
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this, saved] { *saved = {row(), col()}; });
  connect(model_, &QAbstractItemModel::modelReset, this, [this, saved] {
    applyLayout();
    if (saved->first >= 0 && saved->first < rows() && saved->second >= 0 && saved->second < cols())
      setCurrent(saved->first, saved->second);
  });
  // The first fixed row and column stay in view as headers.
  connect(model_, &QAbstractItemModel::modelReset, this, &Grid::syncHeaders);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &Grid::syncHeaders);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &Grid::syncHeaders);
  connect(model_, &QAbstractItemModel::columnsInserted, this, &Grid::syncHeaders);
  connect(model_, &QAbstractItemModel::columnsRemoved, this, &Grid::syncHeaders);
  connect(model_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& tl, const QModelIndex& br) {
            if (tl.row() == 0 && model_->fixedRows() > 0) horizontalHeader()->viewport()->update();
            if (tl.column() == 0 && model_->fixedCols() > 0) verticalHeader()->viewport()->update();
            if (tl.row() == 0 && tl.column() == 0 && br.row() == rows() - 1 && br.column() == cols() - 1)
              syncHeaders();
          });
  // Sorting moves rows with their heights.
  connect(model_, &QAbstractItemModel::layoutChanged, this, [this] {
    for (int r = 0; r < rows(); ++r)
      if (model_->rowHeight(r) >= 0 ||
          verticalHeader()->sectionSize(r) != verticalHeader()->defaultSectionSize())
        applyRowHeight(r);
  });
}

void Grid::syncHeaders() {
  const bool topHeader = model_->fixedRows() > 0 && rows() > 0;
  const bool leftHeader = model_->fixedCols() > 0 && cols() > 0;
  horizontalHeader()->setVisible(topHeader);
  verticalHeader()->setVisible(leftHeader);
  if (rows() > 0) setRowHidden(0, topHeader);
  if (cols() > 0) setColumnHidden(0, leftHeader || model_->colHidden(0));
  if (topHeader) {
    const int tw = model_->rowHeight(0);
    horizontalHeader()->setFixedHeight(twips::toPx(tw < 0 ? kDefaultRowHeight : tw));
  }
  if (leftHeader) {
    const int tw = model_->colWidth(0);
    verticalHeader()->setFixedWidth(twips::toPx(tw < 0 ? kDefaultColWidth : tw));
  }
}

void Grid::setColWidth(int c, int tw) {
  model_->setColWidth(c, tw);
  applyColWidth(c);
  if (c == 0) syncHeaders();
}

void Grid::setRowHeight(int r, int tw) {
  model_->setRowHeight(r, tw);
  applyRowHeight(r);
  if (r == 0) syncHeaders();
}

void Grid::applyColWidth(int c) {
  const int tw = model_->colWidth(c);
  horizontalHeader()->resizeSection(c, tw < 0 ? horizontalHeader()->defaultSectionSize() : twips::toPx(tw));
  // Column 0 is also hidden while it is the frozen row header.
  const bool asHeader = c == 0 && model_->fixedCols() > 0;
  setColumnHidden(c, model_->colHidden(c) || asHeader);
}

void Grid::applyRowHeight(int r) {
  const int tw = model_->rowHeight(r);
  verticalHeader()->resizeSection(r, tw < 0 ? verticalHeader()->defaultSectionSize() : twips::toPx(tw));
}

void Grid::applyLayout() {
  for (int c = 0; c < cols(); ++c) applyColWidth(c);
  // Rows at the default height need nothing after a reset.
  for (int r = 0; r < rows(); ++r)
    if (model_->rowHeight(r) >= 0) applyRowHeight(r);
}

int Grid::row() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

int Grid::col() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() : -1;
}

void Grid::setCurrent(int r, int c) {
  if (r < 0 || r >= rows() || c < 0 || c >= cols()) {
    selectionModel()->clear();
    return;
  }
  setCurrentIndex(model_->index(r, c));
}

void Grid::setSelectRows(bool rows) {
  setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool Grid::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    keyFromInside_ = e;
    keyFromInsideTime_ = static_cast<qint64>(static_cast<QKeyEvent*>(e)->timestamp());
  }
  return QTableView::viewportEvent(e);
}

void Grid::keyPressEvent(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const bool fromInside = e == keyFromInside_ && static_cast<qint64>(e->timestamp()) == keyFromInsideTime_;
  keyFromInside_ = nullptr;
  switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Plain Tab never gets here (the window's focus chain takes it);
      // Ctrl+Tab and the like are the window's, not a search for a tab.
      e->ignore();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter edits an editable cell (the view alone would only report it).
      if (!fromInside && mods == Qt::NoModifier && state() != EditingState && currentIndex().isValid() &&
          (model_->flags(currentIndex()) & Qt::ItemIsEditable) &&
          edit(currentIndex(), AllEditTriggers, nullptr)) {
        e->accept();
        return;
      }
      break;
    default:
      break;
  }
  QTableView::keyPressEvent(e);
}

void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
    QTableView::closeEditor(editor, hint);
    return;
  }
  // Tab or Shift+Tab in a cell's editor: the delegate has committed the
  // text; the grid keeps its current cell and the focus leaves it, where the
  // view would open the next cell's editor.
  // (Shift+Tab reaches the editor as Backtab from the window system, but as
  // Tab with Shift held from some input methods and tools; both go back.)
  const bool next = hint == QAbstractItemDelegate::EditNextItem &&
                    !(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
  const bool hadFocus = editor && editor->hasFocus();
  QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  if (hadFocus || hasFocus()) focusNextPrevChild(next);
}

}  // namespace grid
