#include "platform/grid.h"

#include "platform/twips.h"
#include "platform/vb.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringDecoder>
#include <QStyledItemDelegate>
#include <sys/mman.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>

namespace grid {

namespace {

// Below this many unused units chars_ is left as it is.
constexpr size_t kReclaimAbove = 1 << 16;

// An Array of this many bytes and more is memory mapped, in steps of one
// large page.
constexpr size_t kMapFrom = size_t{1} << 20;
constexpr size_t kLargePage = size_t{2} << 20;

// Decodes UTF-8 whose characters take one to three bytes, none of them a
// surrogate or a noncharacter, into out (room for n units): the common
// case, where every decoder gives the same units. Anything else (a byte
// that is no such UTF-8, a character beyond the basic plane, a leading
// byte-order mark) returns nullptr, and the caller asks Qt's decoder.
char16_t* decodeCommonUtf8(const unsigned char* in, size_t n, char16_t* out) {
  if (n >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) return nullptr;
  auto tail = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  for (size_t i = 0; i < n;) {
    const unsigned char b = in[i];
    if (b < 0x80) {
      *out++ = b;
      ++i;
    } else if (b >= 0xC2 && b < 0xE0) {
      if (i + 1 >= n || !tail(in[i + 1])) return nullptr;
      *out++ = static_cast<char16_t>(((b & 0x1F) << 6) | (in[i + 1] & 0x3F));
      i += 2;
    } else if ((b & 0xF0) == 0xE0) {
      if (i + 2 >= n || !tail(in[i + 1]) || !tail(in[i + 2])) return nullptr;
      const char32_t u = ((b & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
      if (u < 0x800 || (u >= 0xD800 && u < 0xE000) || (u >= 0xFDD0 && u < 0xFDF0) || u >= 0xFFFE)
        return nullptr;
      *out++ = static_cast<char16_t>(u);
      i += 3;
    } else {
      return nullptr;
    }
  }
  return out;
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
  const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(cols_);
  if (!grow) dropSpans(cells_.begin() + cells, cells_.end());
  cells_.resize(cells);
  rowHeights_.resize(n, -1);
  rows_ = n;
  fixedRows_ = std::min(fixedRows_, n);
  reclaim();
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
  Array<Span> cells;
  cells.resize(static_cast<size_t>(rows_) * static_cast<size_t>(n));
  const int keep = std::min(n, cols_);
  for (size_t r = 0; r < static_cast<size_t>(rows_); ++r) {
    const Span* from = cells_.begin() + r * cols_;
    std::copy(from, from + keep, cells.begin() + r * n);
    if (!grow) dropSpans(from + keep, from + cols_);
  }
  cells_.swap(cells);
  colWidths_.resize(n, -1);
  colHidden_.resize(n, 0);
  cols_ = n;
  fixedCols_ = std::min(fixedCols_, n);
  reclaim();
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

QString GridModel::text(int r, int c) const { return view(r, c).toString(); }

QStringView GridModel::view(int r, int c) const {
  if (r < 0 || r >= rows_ || c < 0 || c >= cols_) return {};
  return spanText(cellAt(r, c));
}

GridModel::Span GridModel::place(int r, int c, QStringView s) {
  if (s.isEmpty()) return s.isNull() ? Span{} : kEmpty;
  if (r > 0) {
    const Span above = cellAt(r - 1, c);
    if (spanText(above) == s) return above;
  }
  const std::less<const char16_t*> before;
  const char16_t* p = s.utf16();
  const auto size = static_cast<quint32>(s.size());
  if (!chars_.empty() && !before(p, chars_.data()) && before(p, chars_.data() + chars_.size()))
    return Span{static_cast<quint32>(p - chars_.data()), size};
  if (p == chars_.data() + chars_.size()) {  // setUtf8 made room for it
    const Span span{static_cast<quint32>(chars_.size()), size};
    chars_.commit(size);
    return span;
  }
  roomFor(size);  // may rewrite chars_
  const Span span{static_cast<quint32>(chars_.size()), size};
  chars_.append(p, size);
  return span;
}

void GridModel::roomFor(size_t n) {
  constexpr size_t kMax = std::numeric_limits<quint32>::max();
  if (chars_.size() + n <= kMax) return;
  compact();
  if (chars_.size() + n > kMax) throw std::length_error("grid: the cells' texts exceed the store");
}

void GridModel::replace(int r, int c, Span span) {
  Span& cell = cellAt(r, c);
  dropped_ += cell.size;
  cell = span;
  reclaim();
  if (redraw_) {
    const QModelIndex i = index(r, c);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
  }
}

void* GridModel::growStore(void* p, size_t used, size_t capacity, size_t& bytes, bool& mapped) {
  if (!mapped && bytes < kMapFrom) {
    bytes = std::max<size_t>(bytes, 256);
    void* q = std::realloc(p, bytes);
    if (!q) throw std::bad_alloc();
    return q;
  }
  bytes = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* q = mapped ? mremap(p, capacity, bytes, MREMAP_MAYMOVE)
                   : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (q == MAP_FAILED) throw std::bad_alloc();
  if (!mapped) {
    // A hint: without large pages the store works the same, only slower.
    madvise(q, bytes, MADV_HUGEPAGE);
    if (used > 0) std::memcpy(q, p, used);
    std::free(p);
    mapped = true;
  }
  return q;
}

void GridModel::releaseStore(void* p, size_t capacity, bool mapped) {
  if (mapped)
    munmap(p, capacity);
  else
    std::free(p);
}

void GridModel::dropSpans(const Span* from, const Span* to) {
  for (; from != to; ++from) dropped_ += from->size;
}

void GridModel::reclaim() {
  if (cells_.empty()) {
    chars_.clear();
    dropped_ = 0;
  } else if (dropped_ > kReclaimAbove && dropped_ * 2 > chars_.size()) {
    compact();
  }
}

void GridModel::compact() {
  // Cells sharing units with the cell above keep sharing them; other shared
  // units (after a sort, a view given to setText) are copied once per cell.
  Array<char16_t> chars;
  chars.reserve(chars_.size() - std::min(dropped_, chars_.size()));
  std::vector<Span> lastOld(cols_), lastNew(cols_);
  for (size_t i = 0; i < cells_.size(); ++i) {
    Span& cell = cells_[i];
    if (cell.size == 0) continue;
    const size_t c = i % static_cast<size_t>(cols_);
    if (cell == lastOld[c]) {
      cell = lastNew[c];
      continue;
    }
    lastOld[c] = cell;
    const Span moved{static_cast<quint32>(chars.size()), cell.size};
    chars.append(chars_.data() + cell.at, cell.size);
    cell = lastNew[c] = moved;
  }
  chars_.swap(chars);
  dropped_ = 0;
}

void GridModel::setText(int r, int c, QStringView s) {
  if (r < 0 || r >= rows_ || c < 0 || c >= cols_) outOfRange("cell", r, c);
  if (spanText(cellAt(r, c)) == s) return;
  replace(r, c, place(r, c, s));
}

void GridModel::setUtf8(int r, int c, std::string_view bytes) {
  if (r < 0 || r >= rows_ || c < 0 || c >= cols_) outOfRange("cell", r, c);
  if (!bytes.data()) {
    setText(r, c, QStringView());
    return;
  }
  // The text is decoded into the store's spare room, where place() keeps
  // it when it is new. Decoded as QString::fromUtf8 does: without state
  // between texts, a leading byte-order mark dropped, a bad sequence as
  // U+FFFD.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const auto room = static_cast<size_t>(utf8.requiredSpace(static_cast<qsizetype>(bytes.size())));
  roomFor(room);
  char16_t* out = chars_.spare(room);
  const char16_t* end =
      decodeCommonUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
  if (!end) {
    end = reinterpret_cast<const char16_t*>(
        utf8.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(bytes.data(), bytes.size())));
  }
  const QStringView s(out, end - out);
  if (spanText(cellAt(r, c)) == s) return;
  replace(r, c, place(r, c, s));
}

void GridModel::clear() {
  std::fill(cells_.begin(), cells_.end(), Span{});
  chars_.clear();
  dropped_ = 0;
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
  // number (read once for a run of rows sharing one text). The first eight
  // UTF-16 units of the text, packed in order, decide most text compares
  // without reading the text itself (texts compare unit by unit, a shorter
  // text before its longer continuations).
  struct Key {
    quint64 head[2];
    double num;
    Span text;
    int row;
    bool isNum;
  };
  std::vector<Key> keys(n);
  Span parsed{};
  std::optional<double> parsedNum;
  for (int i = 0; i < n; ++i) {
    Key& k = keys[i];
    k.text = cellAt(first + i, col);
    k.row = first + i;
    const QStringView t = spanText(k.text);
    k.head[0] = k.head[1] = 0;
    k.num = 0.0;
    k.isNum = false;
    if (numeric) {
      if (i == 0 || !(k.text == parsed)) {
        parsed = k.text;
        parsedNum = vb::parseNumeric(t);
        if (parsedNum && std::isnan(*parsedNum)) parsedNum.reset();
      }
      if (parsedNum) {
        k.num = *parsedNum;
        k.isNum = true;
        continue;  // a number never compares as text
      }
    }
    const qsizetype units = std::min<qsizetype>(t.size(), 8);
    for (qsizetype u = 0; u < units; ++u)
      k.head[u / 4] |= static_cast<quint64>(t[u].unicode()) << (48 - 16 * (u % 4));
  }
  auto less = [this, numeric](const Key& a, const Key& b) {
    if (numeric) {
      if (a.isNum && b.isNum) return a.num < b.num;
      if (a.isNum != b.isNum) return a.isNum;
    }
    // Unequal heads order as their texts. Equal ones: two texts of at most
    // eight units then differ only in length (the shorter is the other's
    // start; a unit 0 would pass for the end in the head); longer texts are
    // compared whole.
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    if (a.text.size <= 8 && b.text.size <= 8) return a.text.size < b.text.size;
    return spanText(a.text).compare(spanText(b.text)) < 0;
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
  // of scratch: the rows' spans and heights move, the texts stay put, and
  // no second store of every cell is needed.
  const auto w = static_cast<std::ptrdiff_t>(cols_);
  std::vector<int> sourceOf(n);  // position i (from `first`) takes row sourceOf[i]
  std::vector<int> newRowOf(rows_);
  std::iota(newRowOf.begin(), newRowOf.end(), 0);
  for (int i = 0; i < n; ++i) {
    sourceOf[i] = keys[i].row - first;
    newRowOf[keys[i].row] = first + i;
  }
  keys.clear();
  keys.shrink_to_fit();
  auto rowAt = [&](int i) { return cells_.begin() + (first + static_cast<std::ptrdiff_t>(i)) * w; };
  std::vector<Span> scratch(static_cast<size_t>(w));
  std::vector<char> done(n, 0);
  for (int start = 0; start < n; ++start) {
    if (done[start] || sourceOf[start] == start) continue;
    std::copy_n(rowAt(start), w, scratch.begin());
    const int startHeight = rowHeights_[first + start];
    int to = start;
    for (;;) {
      done[to] = 1;
      const int from = sourceOf[to];
      if (from == start) {
        std::copy(scratch.begin(), scratch.end(), rowAt(to));
        rowHeights_[first + to] = startHeight;
        break;
      }
      std::copy_n(rowAt(from), w, rowAt(to));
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

void GridModel::addRow(const std::vector<QString>& cells) {
  if (cells.size() > static_cast<size_t>(cols_))
    throw std::invalid_argument("grid: addRow with " + std::to_string(cells.size()) + " cells in a grid of " +
                                std::to_string(cols_) + " columns");
  if (redraw_) beginInsertRows({}, rows_, rows_);
  cells_.resize(cells_.size() + static_cast<size_t>(cols_));
  rowHeights_.push_back(-1);
  ++rows_;
  for (size_t c = 0; c < cells.size(); ++c) {
    const int col = static_cast<int>(c);
    cellAt(rows_ - 1, col) = place(rows_ - 1, col, cells[c]);
  }
  if (redraw_) endInsertRows();
}

void GridModel::removeRow(int r) {
  if (r < 0 || r >= rows_) outOfRange("remove row", r, 0);
  if (redraw_) beginRemoveRows({}, r, r);
  Span* at = cells_.begin() + static_cast<size_t>(r) * cols_;
  dropSpans(at, at + cols_);
  cells_.erase(at, at + cols_);
  rowHeights_.erase(rowHeights_.begin() + r);
  --rows_;
  if (r < fixedRows_) --fixedRows_;
  reclaim();
  if (redraw_) endRemoveRows();
}

int GridModel::findRow(int c, const QString& text, int from) const {
  if (c < 0 || c >= cols_) return -1;
  for (int r = std::max(0, from); r < rows_; ++r)
    if (spanText(cellAt(r, c)) == text) return r;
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

void GridModel::assign(int rows, int cols, int fixedRows, int fixedCols,
                       const std::vector<QStringView>& cells, std::vector<int>&& colWidths,
                       std::vector<int>&& rowHeights, std::vector<char>&& colHidden) {
  size_t units = 0;
  for (QStringView t : cells) units += static_cast<size_t>(t.size());
  if (units > std::numeric_limits<quint32>::max())
    throw std::length_error("grid: the cells' texts exceed the store");
  if (redraw_) beginResetModel();
  rows_ = rows;
  cols_ = cols;
  fixedRows_ = fixedRows;
  fixedCols_ = fixedCols;
  cells_.clear();
  cells_.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  chars_.clear();
  chars_.reserve(units);
  dropped_ = 0;
  for (size_t i = 0; i < cells.size() && i < cells_.size(); ++i) {
    const int r = static_cast<int>(i / static_cast<size_t>(cols)),
              c = static_cast<int>(i % static_cast<size_t>(cols));
    cellAt(r, c) = place(r, c, cells[i]);
  }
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
      if (isCheckCell(index)) return fixedRows_ == 0 ? QVariant() : QVariant(text(0, index.column()));
      if (shown_) {
        const QString t = text(index.row(), index.column());
        const QString s = shown_(index, t);
        if (s != t) return s;
      }
      return {};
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
  // A cell reads as its delegate shows it (a name where a code is stored).
  model_->setShownText([this](const QModelIndex& i, const QString& t) {
    auto* d = qobject_cast<QStyledItemDelegate*>(itemDelegateForIndex(i));
    return d ? d->displayText(t, locale()) : t;
  });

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

void Grid::inputMethodEvent(QInputMethodEvent* e) {
  // The view alone opens the editor and drops the text the event carries.
  const bool text = !e->commitString().isEmpty() || !e->preeditString().isEmpty();
  if (text && state() != EditingState && currentIndex().isValid() && edit(currentIndex(), AnyKeyPressed, e)) {
    if (QWidget* editor = indexWidget(currentIndex()))
      QCoreApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, e);
    return;
  }
  QTableView::inputMethodEvent(e);
}

bool Grid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool editing = QTableView::edit(index, trigger, event);
  QWidget* editor = editing ? indexWidget(index) : nullptr;
  if (editor && editor->accessibleName().isEmpty()) {
    const QString heading = model_->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
    editor->setAccessibleName(heading);
    // The desktop reads an editable list by its value; its text box by name.
    if (auto* list = qobject_cast<QComboBox*>(editor); list && list->lineEdit())
      list->lineEdit()->setAccessibleName(heading);
  }
  return editing;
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
