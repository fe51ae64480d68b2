// The grid's cell store: every way a cell changes, beside the same cells
// kept as plain QStrings; texts decoded from UTF-8 straight into the store;
// a store large enough to live in mapped memory; a shown grid whose cells
// change under it.
#include "platform/grid.h"
#include "platform/vb.h"
#include "input_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

using grid::Grid;
using grid::GridModel;

namespace {

// A model and, beside it, what its cells must read: a row of QStrings per
// row. Each step changes both; check() compares every cell, its nullness
// too, through text(), view() and the view's data().
class Mirror {
 public:
  GridModel m;
  std::vector<std::vector<QString>> cells;

  int rows() const { return static_cast<int>(cells.size()); }
  int cols() const { return cols_; }

  void setText(int r, int c, const QString& s) {
    // Equal texts (a null one and an empty one among them) change nothing.
    if (cells[r][c] != s) cells[r][c] = s;
    m.setText(r, c, s);
  }
  // The text of another cell, given as a view of the store itself.
  void copyCell(int r, int c, int fromR, int fromC) {
    const QString s = cells[fromR][fromC];
    if (cells[r][c] != s) cells[r][c] = s;
    m.setText(r, c, m.view(fromR, fromC));
  }
  void setUtf8(int r, int c, const QString& s) {
    const QByteArray bytes = s.toUtf8();
    const QString decoded = QString::fromUtf8(bytes);
    if (cells[r][c] != decoded) cells[r][c] = decoded;
    m.setUtf8(r, c,
              bytes.isNull() ? std::string_view()
                             : std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  }
  void setRows(int n) {
    cells.resize(n, std::vector<QString>(cols_));
    m.setRows(n);
  }
  void setCols(int n) {
    for (auto& row : cells) row.resize(n);
    cols_ = n;
    m.setCols(n);
  }
  void removeRow(int r) {
    cells.erase(cells.begin() + r);
    m.removeRow(r);
  }
  void addRow(const std::vector<QString>& row) {
    std::vector<QString> full = row;
    full.resize(cols_);
    cells.push_back(full);
    m.addRow(row);
  }
  void clear() {
    for (auto& row : cells)
      for (QString& s : row) s.clear();
    m.clear();
  }
  // Sorts the rows under one fixed row as the grid documents its sort.
  void sort(int col, GridModel::SortOrder order, bool numeric) {
    m.setFixedRows(std::min(1, rows()));
    auto number = [](const QString& s) -> std::optional<double> {
      const std::optional<double> v = vb::parseNumeric(s);
      return v && !std::isnan(*v) ? v : std::nullopt;
    };
    auto less = [&](const std::vector<QString>& a, const std::vector<QString>& b) {
      if (numeric) {
        const auto x = number(a[col]), y = number(b[col]);
        if (x && y) return *x < *y;
        if (x.has_value() != y.has_value()) return x.has_value();
      }
      return QString::compare(a[col], b[col]) < 0;
    };
    if (rows() > 1) {
      if (order == GridModel::SortOrder::Ascending)
        std::stable_sort(cells.begin() + 1, cells.end(), less);
      else
        std::stable_sort(cells.begin() + 1, cells.end(),
                         [&](const auto& a, const auto& b) { return less(b, a); });
    }
    m.sortRows(col, order, numeric);
  }

  void check(const std::string& step) const {
    ASSERT_EQ(m.rows(), rows()) << step;
    ASSERT_EQ(m.cols(), cols_) << step;
    for (int r = 0; r < rows(); ++r) {
      for (int c = 0; c < cols_; ++c) {
        const QString& want = cells[r][c];
        const QString got = m.text(r, c);
        ASSERT_EQ(got, want) << step << " at " << r << "," << c;
        ASSERT_EQ(got.isNull(), want.isNull()) << step << " at " << r << "," << c;
        ASSERT_EQ(m.view(r, c), QStringView(want)) << step << " at " << r << "," << c;
        ASSERT_EQ(m.view(r, c).isNull(), want.isNull()) << step << " at " << r << "," << c;
        ASSERT_EQ(m.index(r, c).data().toString(), want) << step << " at " << r << "," << c;
      }
    }
  }

 private:
  int cols_ = 0;
};

// Texts that can go wrong in a store of units: null and empty, a unit 0,
// characters beyond the basic plane (two units each), numbers with and
// without group commas, texts equal over their first eight units, and long
// texts (their replacement leaves many units unused).
class Texts {
 public:
  explicit Texts(unsigned seed) : rng_(seed) {}

  QString next() {
    switch (pick(10)) {
      case 0:
        return QString();
      case 1:
        return QStringLiteral("");
      case 2:
        return QString::number(pick(2000000) - 1000000);
      case 3:
        return QLocale::c().toString(pick(5000000));  // "1,234,567"
      case 4: {
        QString s(static_cast<qsizetype>(20 + pick(600)), QChar(u'長'));
        s[pick(static_cast<int>(s.size()))] = QChar(u'a' + pick(3));
        return s;
      }
      default: {
        static const QString units[] = {QStringLiteral("a"),       QStringLiteral("b"),
                                        QStringLiteral("0"),       QStringLiteral("1"),
                                        QStringLiteral(","),       QString(QChar(u'\0')),
                                        QStringLiteral("あ"),      QString::fromUtf8("\xF0\x9F\x98\x80"),
                                        QStringLiteral("車名1234")};
        QString s;
        const int n = pick(12);
        for (int i = 0; i < n; ++i) s += units[pick(static_cast<int>(std::size(units)))];
        return s;
      }
    }
  }
  int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }

 private:
  std::mt19937 rng_;
};

}  // namespace

// Thousands of random changes of every kind, the cells compared after each:
// texts replaced after rows grew, texts shared with the cell above and with
// any other cell, rows and columns dropped and added, sorts followed by
// edits, clears, and enough long texts replaced that the store is rewritten
// many times over. Views see consistent signals throughout.
TEST(GridStore, EveryChangeLeavesEveryCellAsPlainStringsWould) {
  for (unsigned seed : {1u, 2u, 3u}) {
    Mirror x;
    QAbstractItemModelTester tester(&x.m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Texts t(seed);
    x.setCols(4);
    x.setRows(6);
    for (int step = 0; step < 3000; ++step) {
      const int what = t.pick(100);
      std::string name;
      if (x.rows() == 0 || x.cols() == 0) {
        name = "resize";
        x.setCols(1 + t.pick(5));
        x.setRows(1 + t.pick(20));
      } else if (what < 45) {
        name = "setText";
        x.setText(t.pick(x.rows()), t.pick(x.cols()), t.next());
      } else if (what < 53) {
        name = "same as above";
        const int r = 1 + t.pick(x.rows() - 1), c = t.pick(x.cols());
        if (r < x.rows()) x.setText(r, c, x.cells[r - 1][c]);
      } else if (what < 61) {
        name = "view of another cell";
        x.copyCell(t.pick(x.rows()), t.pick(x.cols()), t.pick(x.rows()), t.pick(x.cols()));
      } else if (what < 69) {
        name = "setUtf8";
        x.setUtf8(t.pick(x.rows()), t.pick(x.cols()), t.next());
      } else if (what < 75) {
        name = "setRows";
        x.setRows(t.pick(30));
      } else if (what < 80) {
        name = "setCols";
        x.setCols(t.pick(7));
      } else if (what < 86) {
        name = "removeRow";
        x.removeRow(t.pick(x.rows()));
      } else if (what < 91) {
        name = "addRow";
        std::vector<QString> row(static_cast<size_t>(t.pick(x.cols() + 1)));
        for (QString& s : row) s = t.next();
        x.addRow(row);
      } else if (what < 99) {
        name = "sort";
        x.sort(t.pick(x.cols()),
               t.pick(2) ? GridModel::SortOrder::Ascending : GridModel::SortOrder::Descending,
               t.pick(2) != 0);
      } else {
        name = "clear";
        x.clear();
      }
      ASSERT_NO_FATAL_FAILURE(
          x.check("seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + name));
    }
    // One cell rewritten with long texts again and again: the unused units
    // outgrow the live ones many times, and every other cell stays.
    for (int i = 0; i < 300; ++i) {
      x.setText(0, 0, QString(1000, QChar(u'a' + i % 26)));
      if (i % 50 == 49) {
        ASSERT_NO_FATAL_FAILURE(x.check("long rewrite " + std::to_string(i)));
      }
    }
  }
}

// findRow reads the store: an exact match, a null and an empty cell both
// found by an empty text, a start given.
TEST(GridStore, FindRowMatchesWholeTexts) {
  GridModel m;
  m.setSize(6, 2);
  m.setText(1, 1, QStringLiteral("車名1"));
  m.setText(2, 1, QStringLiteral("車名12"));
  m.setText(3, 1, QStringLiteral("x"));
  m.setText(3, 1, QStringLiteral(""));  // empty, not null
  m.setText(4, 1, QStringLiteral("車名12"));
  EXPECT_EQ(m.findRow(1, QStringLiteral("車名12")), 2);
  EXPECT_EQ(m.findRow(1, QStringLiteral("車名12"), 3), 4);
  EXPECT_EQ(m.findRow(1, QStringLiteral("車名")), -1);
  EXPECT_EQ(m.findRow(1, QString()), 0);
  EXPECT_EQ(m.findRow(1, QStringLiteral(""), 1), 3);
  EXPECT_EQ(m.findRow(1, QStringLiteral(""), 4), 5);
}

// A text from a database goes into the store as QString::fromUtf8 would
// make it, whatever its bytes, and as setText would put it there (an
// empty text leaves a null cell null); a cell below with the same bytes
// reads the same; a null view gives a null cell.
TEST(GridStore, Utf8TextsReadAsFromUtf8MakesThem) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"ASCII", "ABC 123"},
      {"Japanese", "車名１２３　ｶﾅ"},
      {"beyond the basic plane", "\xF0\x9F\x98\x80x\xF0\xA0\x80\x8B"},
      {"byte-order mark first",
       "\xEF\xBB\xBF"
       "abc"},
      {"byte-order mark inside",
       "a\xEF\xBB\xBF"
       "b"},
      {"byte FF",
       "a\xFF"
       "b"},
      {"cut sequence at the end", "ab\xE3\x81"},
      {"cut sequence inside",
       "a\xE3\x81"
       "b"},
      {"overlong form",
       "\xC0\xAF"
       "x"},
      {"lone continuation byte",
       "\x80"
       "a"},
      {"encoded surrogate",
       "\xED\xA0\x80"
       "a"},
      {"unit 0", std::string("a\0b", 3)},
      {"two-byte characters", "\xC3\xA9t\xC3\xA9 \xC2\xA5"},
      {"last characters of the plane", "\xEF\xBF\xBD\xEF\xBF\xBE\xEF\xBF\xBF"},
      {"noncharacters",
       "\xEF\xB7\x90"
       "a\xEF\xB7\xAF"},
      {"just below the surrogates", "\xED\x9F\xBF"},
      {"just above the surrogates", "\xEE\x80\x80"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"overlong two bytes", "\xC1\xBF"},
      {"cut two-byte sequence", "a\xC3"},
      {"four bytes cut", "\xF0\x9F\x98"},
      {"beyond the last character", "\xF4\x90\x80\x80"},
      {"byte-order mark alone", "\xEF\xBB\xBF"},
  };
  GridModel m;
  m.setSize(3, static_cast<int>(cases.size()));
  for (int c = 0; c < static_cast<int>(cases.size()); ++c) {
    const std::string& bytes = cases[c].second;
    m.setUtf8(1, c, bytes);
    m.setUtf8(2, c, bytes);
    QString want;  // the fresh cell's text after setText(r, c, fromUtf8(bytes))
    if (const QString decoded = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        decoded != want)
      want = decoded;
    for (int r : {1, 2}) {
      EXPECT_EQ(m.text(r, c), want) << cases[c].first << " row " << r;
      EXPECT_EQ(m.text(r, c).isNull(), want.isNull()) << cases[c].first << " row " << r;
    }
  }
  m.setText(0, 0, QStringLiteral("x"));
  m.setUtf8(0, 0, std::string_view());
  EXPECT_TRUE(m.text(0, 0).isNull());
  m.setText(0, 1, QStringLiteral("x"));
  m.setUtf8(0, 1, std::string_view("", 0));
  EXPECT_EQ(m.text(0, 1), QStringLiteral(""));
  EXPECT_FALSE(m.text(0, 1).isNull());

  // Unchanged bytes tell views nothing; changed ones do.
  QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
  m.setUtf8(1, 2, cases[2].second);
  EXPECT_EQ(changed.count(), 0);
  m.setUtf8(1, 2, "別");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(m.text(1, 2), QStringLiteral("別"));
  EXPECT_EQ(m.text(2, 2), QString::fromUtf8(cases[2].second.c_str()));
}

// A store of several megabytes (mapped memory, grown by moving its pages)
// keeps every text while rows are added one by one, sorted and cut back.
TEST(GridStore, ALargeStoreKeepsItsTexts) {
  constexpr int kRows = 90000, kCols = 7;
  GridModel m;
  m.setRedraw(false);
  m.setSize(1, kCols);
  m.setFixedRows(1);
  auto textOf = [](int r, int c) { return QStringLiteral("行%1列%2").arg(r).arg(c); };
  for (int r = 1; r <= kRows; ++r) {
    m.setRows(r + 1);
    for (int c = 0; c < kCols; ++c) m.setText(r, c, textOf(r, c));
  }
  m.setRedraw(true);
  for (int r : {1, 2, 4095, 4096, 50000, kRows})
    for (int c = 0; c < kCols; ++c) ASSERT_EQ(m.text(r, c), textOf(r, c)) << r << "," << c;

  m.sortRows(0, GridModel::SortOrder::Descending, false);  // "行99..." first
  std::vector<int> order(kRows);
  for (int i = 0; i < kRows; ++i) order[i] = i + 1;
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return QString::compare(textOf(b, 0), textOf(a, 0)) < 0; });
  for (int i : {0, 1, 777, kRows / 2, kRows - 1})
    for (int c = 0; c < kCols; ++c) ASSERT_EQ(m.text(i + 1, c), textOf(order[i], c)) << i << "," << c;

  m.setRows(1001);
  m.setText(1000, 6, QStringLiteral("最後"));
  EXPECT_EQ(m.text(1000, 6), QStringLiteral("最後"));
  EXPECT_EQ(m.text(1000, 5), textOf(order[999], 5));
}

// A shown grid: a cell changed under the view (a refill, an edit typed in)
// is what the view and assistive technology read next.
TEST(GridStore, AShownGridReadsChangedCells) {
  QDialog window;
  auto* layout = new QVBoxLayout(&window);
  auto* before = new QLineEdit(&window);
  auto* g = new Grid(&window);
  layout->addWidget(before);
  layout->addWidget(g);
  g->setCols(3);
  g->setRows(4);
  g->model()->setFixedRows(1);
  g->model()->setEditable(true);
  g->setSelectRows(false);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) g->setText(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
  window.resize(400, 300);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  g->setText(2, 1, QStringLiteral("新しい値"));
  QApplication::processEvents();
  EXPECT_EQ(g->model()->index(2, 1).data(Qt::DisplayRole).toString(), QStringLiteral("新しい値"));

  // Typed in: the grid is reached by Tab, the cell edited and committed.
  g->setCurrent(3, 2);
  before->setFocus(Qt::MouseFocusReason);
  testing_support::pressKey(before, Qt::Key_Tab);
  ASSERT_EQ(testing_support::focusIn(g), g);
  testing_support::pressKey(g, Qt::Key_Return);
  testing_support::pressKey(g, Qt::Key_A, Qt::ControlModifier);
  testing_support::typeText(g, QStringLiteral("xyz"));
  testing_support::pressKey(g, Qt::Key_Return);
  EXPECT_EQ(g->text(3, 2), QStringLiteral("xyz"));
  EXPECT_EQ(g->model()->index(3, 2).data(Qt::DisplayRole).toString(), QStringLiteral("xyz"));
  // The edit went into the store beside texts shared by other cells.
  EXPECT_EQ(g->text(2, 1), QStringLiteral("新しい値"));
  EXPECT_EQ(g->text(3, 1), QStringLiteral("3-1"));
}
