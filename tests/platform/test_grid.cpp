// The grid: its model (store, sizes, sort, signals), its view and the grid file.
#include "platform/grid.h"
#include "platform/vb.h"
#include "test_support.h"
#include "input_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QCoreApplication>
#include <QBrush>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

using grid::Grid;
using grid::GridModel;

namespace {

// Fills every cell with "r,c".
void fillCoords(GridModel& m) {
  for (int r = 0; r < m.rows(); ++r)
    for (int c = 0; c < m.cols(); ++c) m.setText(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
}

std::vector<QString> column(const GridModel& m, int c) {
  std::vector<QString> out;
  for (int r = 0; r < m.rows(); ++r) out.push_back(m.text(r, c));
  return out;
}

using testing_support::fileBytes;

using testing_support::writeFile;

// Everything a file round trip must keep.
void expectSameGrid(const GridModel& a, const GridModel& b) {
  ASSERT_EQ(a.rows(), b.rows());
  ASSERT_EQ(a.cols(), b.cols());
  EXPECT_EQ(a.fixedRows(), b.fixedRows());
  EXPECT_EQ(a.fixedCols(), b.fixedCols());
  for (int r = 0; r < a.rows(); ++r)
    for (int c = 0; c < a.cols(); ++c) EXPECT_EQ(a.text(r, c), b.text(r, c)) << "cell " << r << "," << c;
  for (int c = 0; c < a.cols(); ++c) EXPECT_EQ(a.colWidth(c), b.colWidth(c)) << "col " << c;
  for (int r = 0; r < a.rows(); ++r) EXPECT_EQ(a.rowHeight(r), b.rowHeight(r)) << "row " << r;
  for (int c = 0; c < a.cols(); ++c) EXPECT_EQ(a.colHidden(c), b.colHidden(c)) << "hidden " << c;
}

}  // namespace

// ------------------------------------------------------------------- model

TEST(GridModel, TextOutsideIsEmptyAndSetTextOutsideThrows) {
  GridModel m;
  m.setSize(2, 3);
  m.setText(1, 2, "x");
  EXPECT_EQ(m.text(1, 2), "x");
  for (auto [r, c] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {2, 0}, {0, 3}}) {
    EXPECT_TRUE(m.text(r, c).isEmpty());
    EXPECT_THROW(m.setText(r, c, "y"), std::out_of_range) << r << "," << c;
  }
  EXPECT_THROW(m.setColWidth(3, 100), std::out_of_range);
  EXPECT_THROW(m.setRowHeight(2, 100), std::out_of_range);
  EXPECT_EQ(m.colWidth(3), -1);
}

TEST(GridModel, ResizingKeepsTheCellsThatRemain) {
  GridModel m;
  m.setSize(3, 4);
  fillCoords(m);
  m.setColWidth(1, 500);
  m.setRowHeight(2, 400);

  m.setCols(2);  // shrink: each row keeps its first two cells
  ASSERT_EQ(m.cols(), 2);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(m.text(r, c), QStringLiteral("%1,%2").arg(r).arg(c));

  m.setCols(5);  // grow: old cells in place, new ones empty
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 2; ++c) EXPECT_EQ(m.text(r, c), QStringLiteral("%1,%2").arg(r).arg(c));
    for (int c = 2; c < 5; ++c) EXPECT_TRUE(m.text(r, c).isEmpty());
  }
  EXPECT_EQ(m.colWidth(1), 500);
  EXPECT_EQ(m.colWidth(4), -1);

  m.setRows(2);
  m.setRows(4);
  EXPECT_EQ(m.text(1, 1), "1,1");
  EXPECT_TRUE(m.text(2, 0).isEmpty());
  EXPECT_EQ(m.rowHeight(2), -1);

  m.setSize(1, 1);
  EXPECT_EQ(m.text(0, 0), "0,0");
  m.clear();
  EXPECT_EQ(m.rows(), 1);
  EXPECT_TRUE(m.text(0, 0).isEmpty());
}

TEST(GridModel, FixedRowsAndColsFollowTheSize) {
  GridModel m;
  m.setSize(3, 3);
  m.setFixedRows(2);
  m.setFixedCols(1);
  EXPECT_THROW(m.setFixedRows(4), std::out_of_range);
  m.setRows(1);
  EXPECT_EQ(m.fixedRows(), 1);
  m.setCols(0);
  EXPECT_EQ(m.fixedCols(), 0);
}

TEST(GridModel, AddRemoveAndFindRows) {
  GridModel m;
  m.setCols(3);
  m.addRow({"a", "b", "c"});
  m.addRow({"d"});
  m.addRow({});
  EXPECT_THROW(m.addRow({"1", "2", "3", "4"}), std::invalid_argument);
  ASSERT_EQ(m.rows(), 3);
  EXPECT_EQ(m.text(1, 0), "d");
  EXPECT_TRUE(m.text(1, 2).isEmpty());

  EXPECT_EQ(m.findRow(0, "d"), 1);
  EXPECT_EQ(m.findRow(0, "d", 2), -1);
  EXPECT_EQ(m.findRow(5, "d"), -1);

  m.setFixedRows(1);
  m.removeRow(0);
  EXPECT_EQ(m.fixedRows(), 0);
  EXPECT_EQ(m.text(0, 0), "d");
  EXPECT_THROW(m.removeRow(2), std::out_of_range);
}

TEST(GridModel, DataAndFlags) {
  GridModel m;
  m.setSize(2, 2);
  m.setFixedRows(1);
  m.setText(0, 1, "見出し");
  m.setText(1, 1, "値");
  const QModelIndex head = m.index(0, 1), cell = m.index(1, 1);
  EXPECT_EQ(m.data(head, Qt::DisplayRole).toString(), "見出し");
  EXPECT_EQ(m.data(cell, Qt::EditRole).toString(), "値");
  EXPECT_EQ(qvariant_cast<QBrush>(m.data(head, Qt::BackgroundRole)).color(), QColor(224, 224, 224));
  EXPECT_FALSE(m.data(cell, Qt::BackgroundRole).isValid());

  EXPECT_FALSE(m.flags(head) & Qt::ItemIsSelectable);
  EXPECT_TRUE(m.flags(cell) & Qt::ItemIsSelectable);
  EXPECT_FALSE(m.flags(cell) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.setData(cell, "x", Qt::DisplayRole));
  m.setEditable(true);
  EXPECT_TRUE(m.flags(cell) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.flags(head) & Qt::ItemIsEditable);
  EXPECT_TRUE(m.setData(cell, "x", Qt::EditRole));
  EXPECT_EQ(m.text(1, 1), "x");
}

// Every change goes through Qt's model checker, which aborts on a signal
// that does not match the model's state, and a plain view, whose headers
// count the rows and columns that the signals announce.
TEST(GridModel, SignalsKeepViewsConsistent) {
  GridModel m;
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QTableView view;
  view.setModel(&m);
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"setSize", [&] { m.setSize(4, 3); }},
      {"fill",
       [&] {
         m.setFixedRows(1);
         fillCoords(m);
       }},
      {"grow columns", [&] { m.setCols(5); }},
      {"shrink columns", [&] { m.setCols(2); }},
      {"grow rows", [&] { m.setRows(6); }},
      {"shrink rows", [&] { m.setRows(4); }},
      {"addRow",
       [&] {
         m.addRow({"9", "z"});
       }},
      {"removeRow", [&] { m.removeRow(2); }},
      {"sort", [&] { m.sortRows(0, GridModel::SortOrder::Descending, true); }},
      {"bulk fill",
       [&] {
         m.setRedraw(false);
         m.setRows(100);
         m.setCols(3);
         for (int r = 0; r < 100; ++r) m.setText(r, 0, QString::number(r));
         m.setRedraw(true);
       }},
      {"setSize both ways",
       [&] {
         m.setSize(200, 1);
         m.setSize(2, 7);
       }},
      {"empty", [&] { m.setSize(0, 0); }},
  };
  for (const auto& [name, step] : steps) {
    step();
    EXPECT_EQ(view.horizontalHeader()->count(), m.cols()) << name;
    EXPECT_EQ(view.verticalHeader()->count(), m.rows()) << name;
  }
}

// ---------------------------------------------------------------- sorting

struct SortCase {
  const char* name;
  bool numeric;
  GridModel::SortOrder order;
  std::vector<QString> expected;
};

TEST(GridModelSort, NumericAndText) {
  const std::vector<QString> input = {"10", "9", "abc", "2.5", "", "1,000", "-3", "Abc"};
  const auto asc = GridModel::SortOrder::Ascending, desc = GridModel::SortOrder::Descending;
  const std::vector<SortCase> cases = {
      {"numeric ascending: numbers first, then texts",
       true,
       asc,
       {"-3", "2.5", "9", "10", "1,000", "", "Abc", "abc"}},
      {"numeric descending is the reverse", true, desc, {"abc", "Abc", "", "1,000", "10", "9", "2.5", "-3"}},
      {"text ascending", false, asc, {"", "-3", "1,000", "10", "2.5", "9", "Abc", "abc"}},
      {"text descending", false, desc, {"abc", "Abc", "9", "2.5", "10", "1,000", "-3", ""}},
  };
  for (const SortCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    GridModel m;
    m.setSize(1 + static_cast<int>(input.size()), 2);
    m.setFixedRows(1);
    m.setText(0, 0, "見出し");
    m.setText(0, 1, "header");
    for (size_t i = 0; i < input.size(); ++i) {
      m.setText(static_cast<int>(i) + 1, 0, input[i]);
      m.setText(static_cast<int>(i) + 1, 1, "row:" + input[i]);  // travels with its row
    }
    m.sortRows(0, tc.order, tc.numeric);
    std::vector<QString> got = column(m, 0);
    EXPECT_EQ(got.front(), "見出し");  // the fixed row stays
    EXPECT_EQ(m.text(0, 1), "header");
    got.erase(got.begin());
    EXPECT_EQ(got, tc.expected);
    for (int r = 1; r < m.rows(); ++r) EXPECT_EQ(m.text(r, 1), "row:" + m.text(r, 0));
  }
}

TEST(GridModelSort, StableInBothDirections) {
  GridModel m;
  m.setSize(7, 2);
  const char* keys[] = {"2", "1", "2", "1", "2", "1"};
  for (int r = 1; r < 7; ++r) {
    m.setText(r, 0, keys[r - 1]);
    m.setText(r, 1, QString::number(r));
  }
  m.setFixedRows(1);
  m.setRowHeight(1, 600);  // the first "2" row
  m.sortRows(0, GridModel::SortOrder::Ascending, true);
  EXPECT_EQ(column(m, 1), (std::vector<QString>{"", "2", "4", "6", "1", "3", "5"}));
  EXPECT_EQ(m.rowHeight(4), 600);  // heights move with their rows
  EXPECT_EQ(m.rowHeight(1), -1);
  m.sortRows(0, GridModel::SortOrder::Descending, true);
  EXPECT_EQ(column(m, 1), (std::vector<QString>{"", "1", "3", "5", "2", "4", "6"}));
}

// Rows moved in place, cycle by cycle: every row lands whole where a
// reference sort of the rows puts it, with its height, and a view's current
// cell stays on its data.
TEST(GridModelSort, EveryRowLandsWholeWhereAReferenceSortPutsIt) {
  constexpr int kRows = 500, kCols = 3;
  GridModel m;
  m.setSize(kRows + 1, kCols);
  m.setFixedRows(1);
  std::vector<std::vector<QString>> rows;
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> key(0, 96);  // many equal keys
  for (int r = 1; r <= kRows; ++r) {
    const std::vector<QString> row = {QString::number(key(rng)), QString::number(r),
                                      QStringLiteral("行%1").arg(r)};
    for (int c = 0; c < kCols; ++c) m.setText(r, c, row[c]);
    m.setRowHeight(r, r);
    rows.push_back(row);
  }
  QTableView view;
  view.setModel(&m);
  view.setCurrentIndex(m.index(250, 2));
  for (auto order : {GridModel::SortOrder::Descending, GridModel::SortOrder::Ascending}) {
    std::vector<std::vector<QString>> expect = rows;
    std::stable_sort(expect.begin(), expect.end(), [&](const auto& a, const auto& b) {
      return order == GridModel::SortOrder::Ascending ? a[0].toInt() < b[0].toInt()
                                                      : b[0].toInt() < a[0].toInt();
    });
    m.sortRows(0, order, true);
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 0; c < kCols; ++c) ASSERT_EQ(m.text(r, c), expect[r - 1][c]) << r << "," << c;
      ASSERT_EQ(m.rowHeight(r), expect[r - 1][1].toInt()) << r;
    }
    EXPECT_EQ(m.index(view.currentIndex().row(), 2).data().toString(), "行250");
    rows = expect;
  }
}

// A text sort orders exactly as QString::compare does: texts that differ
// within their first eight units and after them, one the start of another,
// a unit 0 inside, characters beyond the basic plane beside high ones, and
// amounts in both sort modes where the texts decide (texts after numbers).
TEST(GridModelSort, TextsOrderAsStringCompare) {
  const std::vector<QString> texts = {
      "車名1234",
      "車名123",
      "車名12345678",
      "車名12345679",
      "車名1234567",
      "",
      "a",
      QString(QChar(0)),
      QStringLiteral("a") + QChar(0),
      QStringLiteral("a") + QChar(0) + "b",
      "abcdefgh",
      "abcdefghi",
      "abcdefgh" + QString(QChar(0)),
      "abcdefgg~~",
      QString::fromUcs4(U"\U0001F600"),
      QString(QChar(0xFF21)),
      QString(QChar(0xE000)),
      QString::fromUcs4(U"x\U00020000"),
      "x" + QString(QChar(0xFFFD)),
      "ｶﾞ",
      "ガ",
      "1,000",
      "-",
  };
  for (const bool numeric : {false, true}) {
    for (auto order : {GridModel::SortOrder::Ascending, GridModel::SortOrder::Descending}) {
      GridModel m;
      m.setSize(static_cast<int>(texts.size()) + 1, 2);
      m.setFixedRows(1);
      for (size_t i = 0; i < texts.size(); ++i) {
        m.setText(static_cast<int>(i) + 1, 0, texts[i]);
        m.setText(static_cast<int>(i) + 1, 1, QString::number(i));
      }
      std::vector<size_t> expect(texts.size());
      std::iota(expect.begin(), expect.end(), size_t{0});
      auto less = [&](size_t a, size_t b) {
        const std::optional<double> x = vb::parseNumeric(texts[a]), y = vb::parseNumeric(texts[b]);
        if (numeric && x && y) return *x < *y;
        if (numeric && x.has_value() != y.has_value()) return x.has_value();
        return QString::compare(texts[a], texts[b]) < 0;
      };
      std::stable_sort(expect.begin(), expect.end(), [&](size_t a, size_t b) {
        return order == GridModel::SortOrder::Ascending ? less(a, b) : less(b, a);
      });
      m.sortRows(0, order, numeric);
      for (size_t i = 0; i < expect.size(); ++i)
        ASSERT_EQ(m.text(static_cast<int>(i) + 1, 1), QString::number(expect[i]))
            << "numeric " << numeric << ", position " << i;
    }
  }
}

TEST(GridModelSort, FixedColumnsAndOutOfRange) {
  GridModel m;
  m.setSize(3, 2);
  m.setText(0, 0, "b");
  m.setText(1, 0, "a");
  m.setFixedRows(3);  // nothing to sort
  m.sortRows(0, GridModel::SortOrder::Ascending, false);
  EXPECT_EQ(m.text(0, 0), "b");
  EXPECT_THROW(m.sortRows(2, GridModel::SortOrder::Ascending, false), std::out_of_range);
}

// ------------------------------------------------------------------- view

TEST(GridView, SizesInPixelsFromTwips) {
  Grid g;
  g.setCols(3);
  g.setRows(3);
  g.setColWidth(0, 1500);
  g.setColWidth(1, 1000);  // 66.67 px rounds to 67
  g.setRowHeight(1, 300);
  EXPECT_EQ(g.columnWidth(0), 100);
  EXPECT_EQ(g.columnWidth(1), 67);
  EXPECT_EQ(g.columnWidth(2), grid::kDefaultColWidth / 15);
  EXPECT_EQ(g.rowHeight(0), grid::kDefaultRowHeight / 15);
  EXPECT_EQ(g.rowHeight(1), 20);
  g.setColWidth(0, -1);
  EXPECT_EQ(g.columnWidth(0), grid::kDefaultColWidth / 15);
  EXPECT_TRUE(g.horizontalHeader()->isHidden());
  EXPECT_TRUE(g.verticalHeader()->isHidden());

  // Sizes set on the model, and sizes of a loaded grid, reach the view.
  g.model()->setColWidth(2, 600);
  EXPECT_EQ(g.columnWidth(2), 40);
  QTemporaryDir dir;
  GridModel src;
  src.setSize(2, 4);
  src.setColWidth(3, 2250);
  src.setRowHeight(1, 450);
  ASSERT_TRUE(grid::saveGrid(src, dir.filePath("g.vsg")));
  grid::loadGrid(*g.model(), dir.filePath("g.vsg"));
  EXPECT_EQ(g.columnWidth(3), 150);
  EXPECT_EQ(g.columnWidth(0), grid::kDefaultColWidth / 15);
  EXPECT_EQ(g.rowHeight(1), 30);
}

TEST(GridView, CurrentCellAndSelection) {
  Grid g;
  g.setAccessibleName("一覧");
  EXPECT_EQ(g.accessibleName(), "一覧");
  EXPECT_EQ(g.row(), -1);
  EXPECT_EQ(g.col(), -1);
  g.setCols(3);
  g.setRows(5);
  g.model()->setFixedRows(1);
  for (int r = 1; r < 5; ++r) g.setText(r, 0, QString::number(10 * r));

  g.setCurrent(0, 2);  // the header row may be current, but is not selected
  EXPECT_EQ(g.row(), 0);
  EXPECT_EQ(g.col(), 2);
  EXPECT_FALSE(g.selectionModel()->isSelected(g.model()->index(0, 2)));

  g.setCurrent(2, 1);
  EXPECT_TRUE(g.selectionModel()->isRowSelected(2, {}));
  EXPECT_EQ(g.selectionModel()->selectedRows().size(), 1);

  // Sorting keeps the current and selected row on its data.
  g.model()->sortRows(0, GridModel::SortOrder::Descending, true);
  EXPECT_EQ(g.text(g.row(), 0), "20");
  EXPECT_EQ(g.row(), 3);
  EXPECT_TRUE(g.selectionModel()->isRowSelected(3, {}));

  g.setSelectRows(false);
  g.setCurrent(1, 1);
  EXPECT_FALSE(g.selectionModel()->isSelected(g.model()->index(1, 2)));

  g.setCurrent(9, 0);
  EXPECT_EQ(g.row(), -1);
  EXPECT_TRUE(g.selectionModel()->selectedIndexes().isEmpty());
}

TEST(GridView, BulkFillWithRedrawOff) {
  Grid g;
  g.setCols(2);
  g.setRows(2);
  g.setColWidth(1, 1500);
  g.setCurrent(1, 1);
  g.model()->setRedraw(false);
  g.setRows(1000);
  for (int r = 0; r < 1000; ++r) g.setText(r, 0, QString::number(r));
  g.model()->setRowHeight(5, 450);
  g.model()->setRedraw(true);
  EXPECT_EQ(g.verticalHeader()->count(), 1000);
  EXPECT_EQ(g.model()->index(999, 0).data().toString(), "999");
  EXPECT_EQ(g.columnWidth(1), 100);
  EXPECT_EQ(g.rowHeight(5), 30);
  EXPECT_EQ(g.row(), 1);
  EXPECT_EQ(g.col(), 1);
}

// -------------------------------------------------------------- grid file

class GridFile : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const char* name = "grid.vsg") const { return dir.filePath(name); }
};

TEST_F(GridFile, RoundTripKeepsEveryText) {
  // Texts that need escaping, and Japanese whose second Shift-JIS byte is 0x5C.
  const std::vector<QString> texts = {
      "plain", "a\tb", "a\rb",   "a\nb",   "a\r\nb", "\\", "C:\\dir\\", "\\t",      "\\\\n",  "ソ",
      "表示",  "能力", "ソ\\表", "予定十", "",       " ",  "\t\r\n\\",  "ｶﾅ,\"q\"", "末尾\n", "1,234",
  };
  GridModel src;
  src.setSize(static_cast<int>(texts.size()) + 2, 4);
  src.setFixedRows(1);
  src.setFixedCols(1);
  for (size_t i = 0; i < texts.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    src.setText(r, 0, QString::number(r));
    src.setText(r, 1, texts[i]);
    src.setText(r, 2, texts[texts.size() - 1 - i]);
    // column 3 stays empty: empty trailing cells
  }
  src.setText(0, 1, "見出し");
  src.setColWidth(1, 2000);
  src.setColWidth(3, 0);
  src.setRowHeight(0, 300);
  src.setRowHeight(2, 600);
  src.setColHidden(2, true);
  ASSERT_TRUE(grid::saveGrid(src, path()));

  GridModel back;
  back.setSize(1, 1);
  grid::loadGrid(back, path());
  expectSameGrid(src, back);

  // The file itself: header, CR LF line ends, UTF-8 text.
  const QByteArray bytes = fileBytes(path());
  EXPECT_TRUE(bytes.startsWith("LOTSCOPE-GRID 3 22 4 1 1\r\n"));
  EXPECT_TRUE(bytes.contains("\t\xE3\x82\xBD\t"));                  // ソ
  EXPECT_TRUE(bytes.contains("\t\xE3\x82\xBD\\\\\xE8\xA1\xA8\t"));  // ソ\表
  EXPECT_TRUE(bytes.contains("\r\nWIDTHS\t-1\t2000\t-1\t0\r\n"));
  EXPECT_TRUE(bytes.endsWith("\r\nHIDDEN\t0\t0\t1\t0\r\n"));
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\n'));
}

// Every character survives the file, those that Shift-JIS cannot hold
// included; the yen sign is an ordinary character and never starts an
// escape ("¥n" is no line break), and a backslash stays a backslash.
TEST_F(GridFile, EveryCharacterAndTheYenSignSurvive) {
  const std::vector<QString> texts = {
      "¥n",      "¥x",       "¥1,500", "¥\\¥",   "𠮷野家",         "😀 lot",
      "Crème é", "ⅰⅱ①～－∥", "〜−‖",   "ＡＢＣ", "C:\\é\\ZQ1.Jpg",
  };
  GridModel src;
  src.setSize(1, static_cast<int>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) src.setText(0, static_cast<int>(i), texts[i]);
  ASSERT_TRUE(grid::saveGrid(src, path()));
  GridModel back;
  ASSERT_NO_THROW(grid::loadGrid(back, path()));
  expectSameGrid(src, back);
  const QByteArray bytes = fileBytes(path());
  EXPECT_TRUE(bytes.contains("\xC2\xA5n\t\xC2\xA5x\t"));  // the yen sign as UTF-8, unescaped
  EXPECT_TRUE(bytes.contains("\xC2\xA5\\\\\xC2\xA5"));    // only the backslash escaped
}

// Files of version 2 are Shift-JIS, where the yen sign and the backslash
// share the byte 0x5C: they still load by that rule, a doubled 0x5C as one
// backslash and "\\n" as a line break; a 0x5C trail byte is part of its character.
TEST_F(GridFile, VersionTwoFilesStillLoad) {
  // "ソ" is 0x83 0x5C and "表" 0x95 0x5C in Shift-JIS.
  writeFile(path(), QByteArray("LOTSCOPE-GRID 2 2 2 1 0\r\n"
                               "\x83\x5C\\\\\x95\x5C\ta\\nb\r\n\\t\t\x8C\xA9\r\n"
                               "WIDTHS\t-1\t700\r\nHEIGHTS\t-1\t-1\r\nHIDDEN\t0\t1\r\n"));
  GridModel m;
  ASSERT_NO_THROW(grid::loadGrid(m, path()));
  ASSERT_EQ(m.rows(), 2);
  ASSERT_EQ(m.cols(), 2);
  EXPECT_EQ(m.text(0, 0), QStringLiteral("ソ\\表"));
  EXPECT_EQ(m.text(0, 1), QStringLiteral("a\nb"));
  EXPECT_EQ(m.text(1, 0), QStringLiteral("\t"));
  EXPECT_EQ(m.text(1, 1), QStringLiteral("見"));
  EXPECT_EQ(m.colWidth(1), 700);
  EXPECT_TRUE(m.colHidden(1));
}

TEST_F(GridFile, PrintDataShapeRoundTrip) {
  GridModel src;
  src.setSize(2, 285);
  for (int c = 1; c <= 267; c += 3) {
    src.setText(0, c, QStringLiteral("項目%1").arg(c));
    src.setText(1, c, QStringLiteral("値\\%1").arg(c));
  }
  ASSERT_TRUE(grid::saveGrid(src, path("ZQData.vsg")));
  GridModel back;
  grid::loadGrid(back, path("ZQData.vsg"));
  expectSameGrid(src, back);
  EXPECT_TRUE(back.text(0, 284).isEmpty());
}

TEST_F(GridFile, EmptyGridsRoundTrip) {
  for (auto [rows, cols] : std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {0, 4}, {1, 1}}) {
    GridModel src;
    src.setSize(rows, cols);
    ASSERT_TRUE(grid::saveGrid(src, path()));
    GridModel back;
    back.setSize(2, 2);
    back.setText(0, 0, "old");
    ASSERT_NO_THROW(grid::loadGrid(back, path())) << rows << "x" << cols;
    expectSameGrid(src, back);
  }
}

TEST_F(GridFile, RefusedFilesLeaveTheModelUnchanged) {
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* reason;
  };
  const QByteArray rows = "a\tb\r\nc\td\r\n";
  const QByteArray sizes = "WIDTHS\t-1\t-1\r\nHEIGHTS\t-1\t-1\r\nHIDDEN\t0\t0\r\n";
  const QByteArray sizes1 = "WIDTHS\t-1\t-1\r\nHEIGHTS\t-1\t-1\r\n";
  const std::vector<Case> cases = {
      {"other format", "VSFLEXGRID 1 2 2 0 0\r\n" + rows + sizes, "グリッドファイルではありません"},
      {"empty file", "", "グリッドファイルではありません"},
      {"version 4", "LOTSCOPE-GRID 4 2 2 0 0\r\n" + rows + sizes, "対応していない版です：4"},
      {"not UTF-8 in version 3", "LOTSCOPE-GRID 3 2 2 0 0\r\n\x83\x5C\tb\r\nc\td\r\n" + sizes,
       "UTF-8 ではない文字"},
      {"no version", "LOTSCOPE-GRID\r\n" + rows + sizes, "版がありません"},
      {"short first line", "LOTSCOPE-GRID 2 2 2\r\n" + rows + sizes, "1行目"},
      {"count not a number", "LOTSCOPE-GRID 2 2 x 0 0\r\n" + rows + sizes, "1行目"},
      {"fixed rows beyond rows", "LOTSCOPE-GRID 2 2 2 3 0\r\n" + rows + sizes, "固定行"},
      {"truncated",
       "LOTSCOPE-GRID 2 2 2 0 0\r\na\tb\r\nc\td\r\nWIDTHS\t-1\t-1\r\n"
       "HEIGHTS\t-1\t-1\r\n",
       "行数"},
      {"version 1 with a hidden line", "LOTSCOPE-GRID 1 2 2 0 0\r\n" + rows + sizes, "行数"},
      {"version 2 without one", "LOTSCOPE-GRID 2 2 2 0 0\r\n" + rows + sizes1, "行数"},
      {"row missing", "LOTSCOPE-GRID 2 3 2 0 0\r\n" + rows + sizes, "行数"},
      {"extra line", "LOTSCOPE-GRID 2 2 2 0 0\r\n" + rows + sizes + "x\r\n", "行数"},
      {"extra cell", "LOTSCOPE-GRID 2 2 2 0 0\r\na\tb\tc\r\nc\td\r\n" + sizes, "セルが多すぎます"},
      {"missing cell", "LOTSCOPE-GRID 2 2 2 0 0\r\na\tb\r\nc\r\n" + sizes, "セルが足りません"},
      {"bad escape", "LOTSCOPE-GRID 2 2 2 0 0\r\na\\xb\tb\r\nc\td\r\n" + sizes, "不正なエスケープ"},
      {"lone backslash at the end", "LOTSCOPE-GRID 2 2 2 0 0\r\na\tb\\\r\nc\td\r\n" + sizes,
       "不正なエスケープ"},
      {"width not a number",
       "LOTSCOPE-GRID 2 2 2 0 0\r\n" + rows + "WIDTHS\t-1\twide\r\nHEIGHTS\t-1\t-1\r\nHIDDEN\t0\t0\r\n",
       "数値ではありません"},
      {"too few widths",
       "LOTSCOPE-GRID 2 2 2 0 0\r\n" + rows + "WIDTHS\t-1\r\nHEIGHTS\t-1\t-1\r\nHIDDEN\t0\t0\r\n",
       "WIDTHS の値が 1 個"},
      {"no HEIGHTS line",
       "LOTSCOPE-GRID 2 2 2 0 0\r\n" + rows + "WIDTHS\t-1\t-1\r\nH\t-1\t-1\r\nHIDDEN\t0\t0\r\n",
       "HEIGHTS の行がありません"},
      {"hidden flag not 0 or 1", "LOTSCOPE-GRID 2 2 2 0 0\r\n" + rows + sizes1 + "HIDDEN\t0\t2\r\n",
       "HIDDEN の値「2」"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    writeFile(path(), tc.bytes);
    GridModel m;
    m.setSize(3, 3);
    m.setFixedRows(1);
    m.setText(2, 2, "keep");
    m.setColWidth(1, 700);
    try {
      grid::loadGrid(m, path());
      ADD_FAILURE() << "loaded";
    } catch (const grid::FormatError& e) {
      const QString what = QString::fromUtf8(e.what());
      EXPECT_TRUE(what.startsWith(QStringLiteral("グリッドファイルを読み込めません（"))) << e.what();
      EXPECT_TRUE(what.contains(QString::fromUtf8(tc.reason))) << e.what();
    }
    EXPECT_EQ(m.rows(), 3);
    EXPECT_EQ(m.cols(), 3);
    EXPECT_EQ(m.fixedRows(), 1);
    EXPECT_EQ(m.text(2, 2), "keep");
    EXPECT_EQ(m.colWidth(1), 700);
  }
  GridModel m;
  EXPECT_THROW(grid::loadGrid(m, path("missing.vsg")), grid::FormatError);
  EXPECT_THROW(grid::loadGrid(m, dir.path()), grid::FormatError);  // a folder
}

// Files of the first version (no hidden columns) still load, every column shown.
TEST_F(GridFile, VersionOneFilesStillLoad) {
  // "見" is 0x8C 0xA9 in Shift-JIS.
  writeFile(path(), QByteArray("LOTSCOPE-GRID 1 2 3 1 0\r\n\x8C\xA9\tb\tc\r\n1\t\t3\r\n"
                               "WIDTHS\t1000\t-1\t600\r\nHEIGHTS\t-1\t300\r\n"));
  GridModel m;
  m.setSize(1, 3);
  m.setColHidden(2, true);
  ASSERT_NO_THROW(grid::loadGrid(m, path()));
  ASSERT_EQ(m.rows(), 2);
  ASSERT_EQ(m.cols(), 3);
  EXPECT_EQ(m.fixedRows(), 1);
  EXPECT_EQ(m.text(0, 0), "見");
  EXPECT_EQ(m.text(1, 2), "3");
  EXPECT_EQ(m.colWidth(0), 1000);
  EXPECT_EQ(m.colWidth(2), 600);
  EXPECT_EQ(m.rowHeight(1), 300);
  for (int c = 0; c < 3; ++c) EXPECT_FALSE(m.colHidden(c)) << c;
}

// A hidden column keeps its cells and width through a file, and a view of
// the loaded model does not show it.
TEST_F(GridFile, HiddenColumnsTravelWithTheFile) {
  grid::Grid src;
  src.setRows(3);
  src.setCols(4);
  src.model()->setFixedRows(1);
  src.setText(0, 3, "伝票ID");
  src.setText(2, 3, "42");
  src.setColWidth(3, 600);
  src.model()->setColHidden(3, true);
  EXPECT_TRUE(src.isColumnHidden(3));
  ASSERT_TRUE(grid::saveGrid(*src.model(), path()));

  grid::Grid back;
  grid::loadGrid(*back.model(), path());
  expectSameGrid(*src.model(), *back.model());
  EXPECT_TRUE(back.isColumnHidden(3));
  EXPECT_FALSE(back.isColumnHidden(2));
  back.model()->setColHidden(3, false);
  EXPECT_FALSE(back.isColumnHidden(3));
  EXPECT_EQ(back.columnWidth(3), 40);  // 600 twips
}

TEST_F(GridFile, SaveFailsCleanlyAndReplacesWhole) {
  GridModel m;
  m.setSize(2, 2);
  m.setText(1, 1, "new");
  EXPECT_FALSE(grid::saveGrid(m, dir.filePath("no such folder/grid.vsg")));
  EXPECT_FALSE(QDir(dir.filePath("no such folder")).exists());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{});

  writeFile(path(), QByteArray(10000, 'x'));  // a longer old file
  ASSERT_TRUE(grid::saveGrid(m, path()));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"grid.vsg"});
  GridModel back;
  grid::loadGrid(back, path());
  EXPECT_EQ(back.text(1, 1), "new");
}

TEST(GridViewHeaders, FirstFixedRowAndColumnStayInViewAsHeaders) {
  grid::Grid g;
  g.resize(400, 200);
  g.setRows(500);
  g.setCols(3);
  g.model()->setFixedRows(1);
  g.model()->setFixedCols(1);
  g.setText(0, 1, "車名");
  g.setText(0, 2, "金額");
  g.setText(7, 0, "7");
  g.show();
  QCoreApplication::processEvents();

  EXPECT_TRUE(g.horizontalHeader()->isVisible());
  EXPECT_TRUE(g.verticalHeader()->isVisible());
  EXPECT_TRUE(g.isRowHidden(0));
  EXPECT_TRUE(g.isColumnHidden(0));
  EXPECT_EQ(g.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "金額");
  EXPECT_EQ(g.model()->headerData(7, Qt::Vertical, Qt::DisplayRole).toString(), "7");

  // Scrolled to the end, the header row is still shown above the rows.
  g.scrollToBottom();
  QCoreApplication::processEvents();
  EXPECT_TRUE(g.horizontalHeader()->isVisible());
  EXPECT_GT(g.rowViewportPosition(499), 0);

  // Without fixed rows and columns every cell is an ordinary row again.
  g.model()->setFixedRows(0);
  g.model()->setFixedCols(0);
  QCoreApplication::processEvents();
  EXPECT_FALSE(g.horizontalHeader()->isVisible());
  EXPECT_FALSE(g.isRowHidden(0));
  EXPECT_FALSE(g.isColumnHidden(0));
}

// -------------------------------------------------------------- keyboard

using testing_support::focusIn;
using testing_support::pressKey;
using testing_support::typeText;

// A window with a box, a grid of 6 rows under one heading row and 4 columns
// under one fixed column, and a button, on the first page of a tab widget
// (a second page behind it); keys go to the window.
class GridKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    auto* page = new QWidget;
    auto* inner = new QVBoxLayout(page);
    before = new QLineEdit(page);
    g = new Grid(page);
    after = new QPushButton(QStringLiteral("後"), page);
    inner->addWidget(before);
    inner->addWidget(g);
    inner->addWidget(after);
    tabs->addTab(page, QStringLiteral("一"));
    tabs->addTab(new QLineEdit, QStringLiteral("二"));
    g->setCols(4);
    g->setRows(7);
    g->model()->setFixedRows(1);
    g->model()->setFixedCols(1);
    g->setSelectRows(false);
    fillCoords(*g->model());
    window.resize(500, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::MouseFocusReason);  // a click into the box
  }

  void tab(bool back = false) { pressKey(g, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier); }
  QLineEdit* editor() const {
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  }
  std::pair<int, int> cell() const { return {g->row(), g->col()}; }

  QDialog window;
  QTabWidget* tabs = nullptr;
  QLineEdit* before = nullptr;
  Grid* g = nullptr;
  QPushButton* after = nullptr;
};

// The grid is one Tab stop both ways and keeps its current cell.
TEST_F(GridKeys, TabAndShiftTabPassTheGridAsOneStopKeepingItsCell) {
  g->setCurrent(3, 2);
  tab();
  EXPECT_EQ(focusIn(g), g);
  EXPECT_EQ(cell(), std::make_pair(3, 2));
  tab();
  EXPECT_EQ(focusIn(g), after);
  EXPECT_EQ(cell(), std::make_pair(3, 2));
  tab(true);
  EXPECT_EQ(focusIn(g), g);
  EXPECT_EQ(cell(), std::make_pair(3, 2));
  tab(true);
  EXPECT_EQ(focusIn(g), before);
  EXPECT_EQ(cell(), std::make_pair(3, 2));
  // Ctrl+Tab is the tab widget's: the next page.
  tab();
  ASSERT_EQ(focusIn(g), g);
  pressKey(g, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(tabs->currentIndex(), 1);
}

// Arrows, Home/End and PageUp/PageDown move the current cell inside.
TEST_F(GridKeys, MovementKeysMoveInside) {
  g->setCurrent(3, 2);
  tab();
  ASSERT_EQ(focusIn(g), g);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int row, col;
  } steps[] = {
      {Qt::Key_Down, Qt::NoModifier, 4, 2},     {Qt::Key_Right, Qt::NoModifier, 4, 3},
      {Qt::Key_Up, Qt::NoModifier, 3, 3},       {Qt::Key_Left, Qt::NoModifier, 3, 2},
      {Qt::Key_Home, Qt::NoModifier, 3, 1},     {Qt::Key_End, Qt::NoModifier, 3, 3},
      {Qt::Key_PageDown, Qt::NoModifier, 6, 3}, {Qt::Key_PageUp, Qt::NoModifier, 1, 3},
      {Qt::Key_End, Qt::ControlModifier, 6, 3}, {Qt::Key_Home, Qt::ControlModifier, 1, 1},
  };
  for (const auto& s : steps) {
    pressKey(g, s.key, s.mods);
    EXPECT_EQ(cell(), std::make_pair(s.row, s.col)) << QKeySequence(s.key | s.mods).toString().toStdString();
    EXPECT_EQ(focusIn(g), g);
  }
}

// Enter and typing edit an editable grid; Tab and Shift+Tab in the editor
// commit the text and leave the grid, keeping the cell; Enter commits and
// stays; Escape drops the edit.
TEST_F(GridKeys, EditingByKeysCommitsAndLeavesOnTab) {
  g->model()->setEditable(true);
  g->setCurrent(2, 1);
  tab();
  ASSERT_EQ(focusIn(g), g);

  pressKey(g, Qt::Key_Return);
  ASSERT_NE(editor(), nullptr);
  pressKey(g, Qt::Key_A, Qt::ControlModifier);
  typeText(g, QStringLiteral("見本"));
  tab();
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(g->text(2, 1), QStringLiteral("見本"));
  EXPECT_EQ(focusIn(g), after);
  EXPECT_EQ(cell(), std::make_pair(2, 1));

  tab(true);
  ASSERT_EQ(focusIn(g), g);
  typeText(g, QStringLiteral("x"));  // typing starts an edit with the key
  ASSERT_NE(editor(), nullptr);
  typeText(g, QStringLiteral("y"));
  pressKey(g, Qt::Key_Backtab, Qt::ShiftModifier);  // Shift+Tab as the window system tells it
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(g->text(2, 1), QStringLiteral("xy"));
  EXPECT_EQ(focusIn(g), before);
  EXPECT_EQ(cell(), std::make_pair(2, 1));

  tab();
  pressKey(g, Qt::Key_Right);
  typeText(g, QStringLiteral("z"));
  pressKey(g, Qt::Key_Return);  // commits, stays
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(g->text(2, 2), QStringLiteral("z"));
  EXPECT_EQ(focusIn(g), g);
  EXPECT_EQ(cell(), std::make_pair(2, 2));
  typeText(g, QStringLiteral("q"));
  pressKey(g, Qt::Key_Escape);
  EXPECT_EQ(g->text(2, 2), QStringLiteral("z"));
  EXPECT_EQ(focusIn(g), g);
  typeText(g, QStringLiteral("w"));
  tab(true);  // Tab with Shift held
  EXPECT_EQ(g->text(2, 2), QStringLiteral("w"));
  EXPECT_EQ(focusIn(g), before);
  EXPECT_EQ(cell(), std::make_pair(2, 2));
}

// The input method's text committed to the grid on a cell not being
// edited opens the cell's editor with that text in place of the old one,
// as a typed key does; Enter commits it. A read-only grid opens nothing.
TEST_F(GridKeys, AnInputMethodCommitOnACellGoesIntoItsEditor) {
  const auto commit = [](const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &e);
  };
  g->setCurrent(2, 1);
  tab();
  ASSERT_EQ(focusIn(g), g);
  commit(QStringLiteral("読めない"));
  EXPECT_EQ(editor(), nullptr);  // read only
  EXPECT_EQ(g->text(2, 1), "2,1");

  g->model()->setEditable(true);
  commit(QStringLiteral("ー１，５００"));
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->text(), QStringLiteral("ー１，５００"));
  EXPECT_EQ(focusIn(g), editor());
  commit(QStringLiteral("円"));  // in the open editor, as it stands
  pressKey(g, Qt::Key_Return);
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(g->text(2, 1), QStringLiteral("ー１，５００円"));
  EXPECT_EQ(focusIn(g), g);
}

// A grid that is not editable opens no editor for Enter or a typed key.
TEST_F(GridKeys, ReadOnlyGridOpensNoEditor) {
  g->setCurrent(2, 1);
  tab();
  pressKey(g, Qt::Key_Return);
  typeText(g, QStringLiteral("a"));
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(g->text(2, 1), QStringLiteral("2,1"));
  EXPECT_EQ(focusIn(g), g);
}

// An editor that closes itself on Enter (as a list editor does on its
// choice) passes the key on to the grid: the grid does not open it again.
TEST_F(GridKeys, AnEditorClosedByEnterIsNotOpenedAgain) {
  class ClosingDelegate : public QStyledItemDelegate {
   public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
      auto* e = new QLineEdit(parent);
      connect(e, &QLineEdit::returnPressed, this, [this, e] {
        emit const_cast<ClosingDelegate*>(this)->commitData(e);
        emit const_cast<ClosingDelegate*>(this)->closeEditor(e);
      });
      return e;
    }
  };
  g->setItemDelegate(new ClosingDelegate(g));
  g->model()->setEditable(true);
  g->setCurrent(2, 1);
  tab();
  pressKey(g, Qt::Key_Return);
  ASSERT_NE(editor(), nullptr);
  typeText(g, QStringLiteral("k"));
  pressKey(g, Qt::Key_Return);
  testing_support::flushDeletes();
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(g->text(2, 1), QStringLiteral("k"));  // the editor opens with its text selected
  EXPECT_EQ(focusIn(g), g);
  pressKey(g, Qt::Key_Return);  // the next Enter edits again
  EXPECT_NE(editor(), nullptr);
}
