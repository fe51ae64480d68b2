// The estimate list through its real form on a real ZQD97.db: what it shows
// and how, sorting on the current column, the selection following its
// estimate, the delete and its confirmation, the keys, and the database
// that is empty, missing or damaged.
#include "list_support.h"

#include "platform/twips.h"

#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <tuple>

using namespace testing_support;
using namespace testing_support::list;

namespace {

QString confirmation(int id) {
  return QString::number(id) +
         QStringLiteral(
             " 番のデータを削除します。\r\n削除した場合復帰できませんが、よろしいですか？"
             "\r\n削除する場合は「はい」を、処理を取り消しの場合は「いいえ」を押してください。");
}

class ListTest : public ListFixture {
 protected:
  // Three estimates: 3 with every listed field, 2 without a customer row
  // and with Nulls, 1 with two customer rows.
  void addThree() {
    addEstimate(1, {{"車名", "車名Ｃ"}, {"見積車輌金額", 99000}, {"見積合計", 5}});
    {
      db::Database d(zq_);
      d.exec("INSERT INTO \"ZQ顧客\" (\"MID\", \"顧客名\") VALUES (1, '株式会社サンプル商会')");
      d.exec("INSERT INTO \"ZQ顧客\" (\"MID\", \"顧客名\") VALUES (1, '見本花子')");
    }
    addEstimate(2, {{"車名", "車名Ａ"}, {"見積車輌金額", vb::Variant::null()}});
    addEstimate(3,
                {{"開催日", "2005/05/17"},
                 {"第回", "1234"},
                 {"会場", "会場Ａ"},
                 {"受付終了時間", "10:30"},
                 {"出品NO", "<b>56</b>"},
                 {"メーカー", "メーカーＡ"},
                 {"車名", "車名Ｂ \"改\""},
                 {"グレード", "ＧＬ"},
                 {"排気量", "1500cc"},
                 {"年式", "12"},
                 {"評価点", "4.5"},
                 {"スタート価格", "1,500,000円"},
                 {"見積スタート価格", 1234567},
                 {"入札価格T", 0},
                 {"落札結果", "落札"},
                 {"見積車輌金額", 1000000},
                 {"見積合計", -2500}},
                QStringLiteral("見本太郎"));
  }
};

TEST_F(ListTest, ShowsEveryEstimateWithTheListsFormats) {
  addThree();
  frmZQ一覧表* f = openList();
  grid::Grid* g = f->FGrid;

  // The window and its controls.
  EXPECT_EQ(f->windowTitle(), "登録ﾃﾞｰﾀ一覧");
  EXPECT_DOUBLE_EQ(twips::geometry(g).left, 45);
  EXPECT_DOUBLE_EQ(twips::geometry(g).width, 14025);
  const QStringList captions = {
      "F1：降順ｿｰﾄ", "F2：昇順ｿｰﾄ", "F3：削除", "F4：伝票修正", "", "", "", "F8：台帳印刷", "", "F10：終了"};
  for (int i = 0; i < 10; ++i) {
    auto* b = f->findChild<QPushButton*>(QStringLiteral("cmdFkey_%1").arg(i));
    ASSERT_NE(b, nullptr) << i;
    EXPECT_EQ(b->text(), captions[i]);
    EXPECT_DOUBLE_EQ(twips::geometry(b).left, 60 + 1410 * i);
  }

  // Layout: 23 columns, one header row, widths in twips, column 20 hidden.
  ASSERT_EQ(g->cols(), 23);
  EXPECT_EQ(g->model()->fixedRows(), 1);
  const auto& cols = ZQ一覧表::columns();
  for (int c = 0; c <= 20; ++c) {
    EXPECT_EQ(g->text(0, c), QString::fromUtf8(cols[c].header)) << c;
    EXPECT_EQ(g->model()->colWidth(c), cols[c].width) << c;
    EXPECT_EQ(g->isColumnHidden(c), c == 20) << c;
  }
  EXPECT_EQ(g->text(0, 21), "");
  EXPECT_EQ(g->model()->colWidth(22), -1);
  EXPECT_EQ(g->text(0, 11), "年式");
  EXPECT_EQ(g->text(0, 20), "伝票ID");

  // One row per customer row, highest number first; 2 has no customer.
  EXPECT_EQ(column(f, 0), QStringList({"3", "2", "1", "1"}));
  EXPECT_EQ(column(f, 20), column(f, 0));
  EXPECT_EQ(column(f, 5)[1], "");
  QStringList names = {column(f, 5)[2], column(f, 5)[3]};
  names.sort();
  EXPECT_EQ(names, QStringList({"株式会社サンプル商会", "見本花子"}));

  // Estimate 3 in every column.
  const QStringList row3 = {"3",
                            "2005/05/17",
                            "1234",
                            "会場Ａ",
                            "10:30",
                            "見本太郎",
                            "<b>56</b>",
                            "メーカーＡ",
                            "車名Ｂ \"改\"",
                            "ＧＬ",
                            "1500cc",
                            "平成12",
                            "4.5",
                            "",
                            "1,500,000円",
                            "1,234,567",
                            "0",
                            "落札",
                            "1,000,000",
                            "-2,500",
                            "3",
                            "",
                            ""};
  for (int c = 0; c < 23; ++c) EXPECT_EQ(g->text(1, c), row3[c]) << c;
  // Nulls leave their cells empty: no "平成" without a year.
  for (int c : {1, 2, 3, 4, 11, 12, 14, 15, 16, 17, 18, 19}) EXPECT_EQ(g->text(2, c), "") << c;
  EXPECT_EQ(g->text(3, 18), "99,000");
  // Markup stays text.
  EXPECT_EQ(g->model()->index(1, 6).data().toString(), "<b>56</b>");
  EXPECT_TRUE(boxes_.calls.empty());
}

// Many estimates whose listed values repeat in some columns and not in
// others, stored as texts and whole numbers: every cell reads as the
// value's own text, formatted amount or year with its era, through the grid
// and through its model's data.
TEST_F(ListTest, ManyRowsOfMixedValuesReadAsTheirFormats) {
  constexpr int kN = 12000;  // more distinct values than a column keeps
  {
    db::Database d(zq_);
    d.exec(QStringLiteral(
               "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
               "INSERT INTO \"ZQ見積\" (\"ID\", \"第回\", \"車名\", \"年式\", \"見積車輌金額\", "
               "\"見積合計\", \"入札価格T\", \"見積スタート価格\") "
               "SELECT n, n % 7, '車' || (n % 10), CASE WHEN n % 2 THEN '' || (n % 30) ELSE 'H15年' END, "
               "(n % 50) * 1000, n * 7 - 30000, "
               "n * 3, CASE WHEN n % 3 THEN NULL ELSE n * 1000 END FROM s")
               .arg(kN));
  }
  frmZQ一覧表* f = openList();
  grid::Grid* g = f->FGrid;
  ASSERT_EQ(g->rows(), kN + 1);
  const QString amount = QStringLiteral("###,###,##0");
  for (int r = 1; r <= kN; ++r) {
    const int n = kN + 1 - r;  // highest number first
    const QString expect[][2] = {
        {QString::number(0), QString::number(n)},
        {QString::number(2), QString::number(n % 7)},
        {QString::number(8), QStringLiteral("車%1").arg(n % 10)},
        {QString::number(11), n % 2 ? QStringLiteral("平成%1").arg(n % 30) : QStringLiteral("H15年")},
        {QString::number(18), vb::Format(vb::Variant((n % 50) * 1000.0), amount)},
        {QString::number(19), vb::Format(vb::Variant(n * 7.0 - 30000), amount)},
        {QString::number(16), vb::Format(vb::Variant(n * 3.0), amount)},
        {QString::number(15), n % 3 ? QString() : vb::Format(vb::Variant(n * 1000.0), amount)},
        {QString::number(20), QString::number(n)},
    };
    for (const auto& e : expect) {
      const int c = e[0].toInt();
      ASSERT_EQ(g->text(r, c), e[1]) << "row " << r << " column " << c;
      ASSERT_EQ(g->model()->index(r, c).data().toString(), e[1]) << "row " << r << " column " << c;
    }
  }
  EXPECT_EQ(g->text(kN, 19), "-29,993");
  EXPECT_EQ(g->text(1, 16), "36,000");
  EXPECT_EQ(g->text(1, 15), "12,000,000");
  EXPECT_TRUE(boxes_.calls.empty());
}

// Equal neighbours, and equal values with a NULL or another storage
// between them (a text and a blob of the same bytes): each cell reads as its
// own value, formatted or with its era, through the grid and the model.
TEST_F(ListTest, RepeatedValuesBetweenNullsAndBlobsKeepTheirOwnText) {
  {
    db::Database d(zq_);
    d.exec(
        QStringLiteral("INSERT INTO \"ZQ見積\" (\"ID\", \"見積合計\", \"車名\", \"年式\") VALUES "
                       "(1, 1000, '1000', '15'), (2, NULL, X'31303030', '15'), (3, 1000, NULL, NULL), "
                       "(4, 2000, '1000', 'H15年'), (5, 2000, 'ｶﾞ', '15'), (6, -2000, 'ｶﾞ', '15')"));
  }
  frmZQ一覧表* f = openList();
  grid::Grid* g = f->FGrid;
  ASSERT_EQ(g->rows(), 7);
  // Rows from the highest number down: {見積合計, 車名, 年式}.
  const QString expect[][3] = {
      {"-2,000", "ｶﾞ", "平成15"}, {"2,000", "ｶﾞ", "平成15"}, {"2,000", "1000", "H15年"},
      {"1,000", "", ""},          {"", "1000", "平成15"},    {"1,000", "1000", "平成15"},
  };
  const int cols[] = {19, 8, 11};
  for (int r = 1; r <= 6; ++r) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(g->text(r, cols[i]), expect[r - 1][i]) << r << "," << cols[i];
      EXPECT_EQ(g->model()->index(r, cols[i]).data().toString(), expect[r - 1][i]) << r;
    }
  }
}

// The model year column: "平成" before a bare year (not before a western
// year of four digits); a year that names its era already, as a captured
// lot page stores it, keeps its one era and fits the column.
TEST_F(ListTest, ModelYearShowsItsEraOnce) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"12", "平成12"},
      {"H15年", "H15年"},
      {"Ｈ15年", "Ｈ15年"},
      {"平成15年", "平成15年"},
      {"R2", "R2"},
      {"令和2年", "令和2年"},
      {"昭和63年", "昭和63年"},
      {"Hybrid", "平成Hybrid"},
      // A bare year of four digits is a western year.
      {"2015", "2015"},
      {"2015年", "2015年"},
      {"２０１５年", "２０１５年"},
      {"元年", "平成元年"},
  };
  int id = 0;
  for (const auto& c : cases) addEstimate(++id, {{"年式", QString::fromUtf8(c.stored)}});
  frmZQ一覧表* f = openList();
  const QStringList shown = column(f, 11);
  ASSERT_EQ(shown.size(), id);
  for (int i = 0; i < id; ++i) {
    // Highest number first.
    EXPECT_EQ(shown[id - 1 - i], QString::fromUtf8(cases[i].shown)) << cases[i].stored;
  }
  // "H15年" is read whole in its column of 1000 twips.
  const QFontMetrics fm(f->FGrid->font());
  EXPECT_LT(fm.horizontalAdvance(shown[id - 2]), twips::toPx(ZQ一覧表::columns()[11].width) - 4);
}

// Numbers and amounts stand at the right of their cells, texts at the left.
TEST_F(ListTest, NumbersStandRightTextsLeft) {
  addThree();
  frmZQ一覧表* f = openList();
  grid::Grid* g = f->FGrid;
  // Where the ink of a cell lies: its first and last dark column, from the
  // cell's left edge.
  const auto ink = [&](int row, int col) {
    const QModelIndex i = g->model()->index(row, col);
    g->scrollTo(i);
    const QRect r = g->visualRect(i);
    const QImage img = g->viewport()->grab().toImage();
    int first = -1, last = -1;
    for (int x = r.left() + 1; x < r.right() - 1; ++x)
      for (int y = r.top() + 1; y < r.bottom() - 1; ++y)
        if (qGray(img.pixel(x, y)) < 110) {
          if (first < 0) first = x - r.left();
          last = x - r.left();
          break;
        }
    return std::make_tuple(first, last, r.width());
  };
  const struct {
    int col;
    bool right;
  } cases[] = {{0, true}, {8, false}, {15, true}, {18, true}, {19, true}, {1, false}, {14, false}};
  for (const auto& c : cases) {
    const auto [first, last, width] = ink(1, c.col);
    SCOPED_TRACE(g->text(1, c.col).toStdString());
    ASSERT_GE(first, 0);
    if (c.right) {
      EXPECT_GT(first, width / 4);
      EXPECT_GT(last, width - 12);
    } else {
      EXPECT_LT(first, 10);
    }
  }
}

TEST_F(ListTest, SortsOnTheCurrentColumnNumbersAsNumbers) {
  addThree();
  addEstimate(4, {{"車名", "車名Ｄ"}, {"見積車輌金額", 150000}});
  frmZQ一覧表* f = openList();

  // Right after opening: the hidden number column, descending, the opening order.
  press(f, Qt::Key_F1);
  EXPECT_EQ(column(f, 0), QStringList({"4", "3", "2", "1", "1"}));
  press(f, Qt::Key_F2);
  EXPECT_EQ(column(f, 0), QStringList({"1", "1", "2", "3", "4"}));

  // After a click into the car-name column, by car name.
  clickCell(f, 1, 8);
  press(f, Qt::Key_F2);
  EXPECT_EQ(column(f, 8), QStringList({"車名Ａ", "車名Ｂ \"改\"", "車名Ｃ", "車名Ｃ", "車名Ｄ"}));
  QTest::mouseClick(f->cmdFkey[0], Qt::LeftButton);
  EXPECT_EQ(column(f, 8), QStringList({"車名Ｄ", "車名Ｃ", "車名Ｃ", "車名Ｂ \"改\"", "車名Ａ"}));

  // The formatted amounts sort as numbers (text order would put 99,000 last).
  clickCell(f, 1, 18);
  QTest::mouseClick(f->cmdFkey[1], Qt::LeftButton);
  EXPECT_EQ(column(f, 18), QStringList({"99,000", "99,000", "150,000", "1,000,000", ""}));
  // The header row never moves.
  EXPECT_EQ(f->FGrid->text(0, 18), "見積車輌金額");
  EXPECT_TRUE(boxes_.calls.empty());
}

// The selected estimate is followed through a sort: the confirmation names
// its number (not the row where it now stands), and the delete removes that
// estimate from the seven tables and no other.
TEST_F(ListTest, SortThenDeleteRemovesTheEstimateShownAtTheSelectedRow) {
  addThree();
  frmZQ一覧表* f = openList();
  clickCell(f, 1, 8);  // estimate 3, 車名Ｂ
  EXPECT_EQ(f->SelRow, 1);
  EXPECT_EQ(f->SelID, 3);
  press(f, Qt::Key_F2);  // by car name: Ａ(2), Ｂ(3), Ｃ(1), Ｃ(1)
  EXPECT_EQ(column(f, 0), QStringList({"2", "3", "1", "1"}));
  EXPECT_EQ(f->SelRow, 2);
  EXPECT_EQ(f->SelID, 3);

  // No: nothing changes.
  boxes_.answers = {ui::vbNo};
  press(f, Qt::Key_F3);
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, confirmation(3));
  EXPECT_EQ(boxes_.calls[0].buttons + boxes_.calls[0].icon, ui::vbYesNo + ui::vbExclamation);
  for (const QString& t : deletedTables()) EXPECT_EQ(rowsOf(t, 3), 1) << t.toStdString();
  EXPECT_EQ(column(f, 0), QStringList({"2", "3", "1", "1"}));

  // Yes: estimate 3 goes from the seven tables; D画像 stays.
  boxes_.answers = {ui::vbYes};
  QTest::mouseClick(f->cmdFkey[2], Qt::LeftButton);
  ASSERT_EQ(boxes_.calls.size(), 2u);
  EXPECT_EQ(boxes_.calls[1].text, confirmation(3));
  for (const QString& t : deletedTables()) {
    EXPECT_EQ(rowsOf(t, 3), 0) << t.toStdString();
    EXPECT_EQ(rowsOf(t, 2), t == "ZQ顧客" ? 0 : 1) << t.toStdString();
  }
  EXPECT_EQ(rowsOf("ZQ顧客", 1), 2);
  EXPECT_EQ(rowsOf("D画像", 3), 1);
  // Rebuilt in number order, the sort gone, nothing selected.
  EXPECT_EQ(column(f, 0), QStringList({"2", "1", "1"}));
  EXPECT_EQ(f->SelID, 0);
  press(f, Qt::Key_F3);
  ASSERT_EQ(boxes_.calls.size(), 3u);
  EXPECT_EQ(boxes_.calls[2].text, "データが選択されていません！");
  EXPECT_EQ(boxes_.calls[2].icon, ui::vbCritical);
  // After the rebuild the sort is on the number column again.
  press(f, Qt::Key_F2);
  EXPECT_EQ(column(f, 0), QStringList({"1", "1", "2"}));
}

// A delete that fails midway (refused by a trigger, or a database locked by
// a second copy of the program) leaves every table as it was, says so, and
// keeps the list and the selection.
TEST_F(ListTest, AFailedDeleteLeavesEveryTableAsItWas) {
  addThree();
  struct Case {
    const char* name;
    bool lock;
    const char* cause;  // the message's second line
  };
  for (const Case& tc : {Case{"refused midway", false, "データベースに書き込めない値があります。"},
                         Case{"locked", true, "データベースがほかで使用中です。"}}) {
    SCOPED_TRACE(tc.name);
    std::unique_ptr<db::Database> other;
    if (tc.lock) {
      other = std::make_unique<db::Database>(zq_);
      other->begin();
    } else {
      db::Database d(zq_);
      d.exec(
          "CREATE TRIGGER fail_soubi BEFORE DELETE ON \"D装備\" "
          "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    }
    frmZQ一覧表* f = openList();
    clickCell(f, 1, 3);
    boxes_.calls.clear();
    boxes_.answers = {ui::vbYes};
    press(f, Qt::Key_F3);
    ASSERT_EQ(boxes_.calls.size(), 2u);
    // In Japanese, by cause: neither the engine's English text nor the
    // database's path.
    EXPECT_EQ(boxes_.calls[1].text,
              QStringLiteral("データの削除に失敗しました。データは削除されていません！(pf_伝票Del Err)\r\n") +
                  QString::fromUtf8(tc.cause));
    EXPECT_FALSE(boxes_.calls[1].text.contains(dir_.path()));
    other.reset();
    for (const QString& t : deletedTables()) EXPECT_EQ(rowsOf(t, 3), 1) << t.toStdString();
    EXPECT_EQ(column(f, 0), QStringList({"3", "2", "1", "1"}));
    EXPECT_EQ(f->SelID, 3);
    if (!tc.lock) {
      db::Database d(zq_);
      d.exec("DROP TRIGGER fail_soubi");
    }
    forms::FormInstance<frmZQ一覧表>::unload();
    testing_support::flushEvents();
    forms::FormInstance<frmZQ見積Menu>::unload();
    testing_support::flushEvents();
  }
}

// Clicks and the Up and Down keys select; the header row and an empty row
// select nothing.
TEST_F(ListTest, ClicksAndArrowKeysKeepTheSelection) {
  addThree();
  frmZQ一覧表* f = openList();
  EXPECT_EQ(f->SelID, 0);
  clickCell(f, 2, 3);
  EXPECT_EQ(f->SelRow, 2);
  EXPECT_EQ(f->SelID, 2);
  press(f, Qt::Key_Down);
  EXPECT_EQ(f->SelRow, 3);
  EXPECT_EQ(f->SelID, 1);
  EXPECT_EQ(f->FGrid->row(), 3);  // the grid still moved
  press(f, Qt::Key_Down);
  press(f, Qt::Key_Down);  // at the last row: stays
  EXPECT_EQ(f->SelRow, 4);
  EXPECT_EQ(f->FGrid->row(), 4);
  press(f, Qt::Key_Up);
  press(f, Qt::Key_Up);
  press(f, Qt::Key_Up);
  EXPECT_EQ(f->SelRow, 1);
  EXPECT_EQ(f->SelID, 3);
  press(f, Qt::Key_Up);  // the header row is not selected
  EXPECT_EQ(f->SelRow, 1);
}

// The form sees every key first; a key without a command does nothing
// there and still reaches the focused control, a key whose command ran is
// the form's alone.
TEST_F(ListTest, KeysReachTheFormAndTheFocusedControl) {
  addThree();
  frmZQ一覧表* f = openList();
  struct Counter : QObject {
    int keys = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) ++keys;
      return false;
    }
  } counter;
  f->FGrid->installEventFilter(&counter);
  clickCell(f, 1, 8);
  press(f, Qt::Key_F2);
  EXPECT_EQ(column(f, 0), QStringList({"2", "3", "1", "1"}));
  for (Qt::Key k : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F9, Qt::Key_F11, Qt::Key_A}) press(f, k);
  for (int i : {4, 5, 6, 8}) QTest::mouseClick(f->cmdFkey[i], Qt::LeftButton);
  EXPECT_EQ(counter.keys, 6);  // all but F2
  EXPECT_EQ(column(f, 0), QStringList({"2", "3", "1", "1"}));
  EXPECT_TRUE(boxes_.calls.empty());
  EXPECT_TRUE(f->isVisible());

  // With a button focused, F1 still sorts.
  f->cmdFkey[4]->setFocus();
  press(f, Qt::Key_F1);
  EXPECT_EQ(column(f, 8)[0], "車名Ｃ");
  f->FGrid->removeEventFilter(&counter);
}

// An empty database and a missing or damaged one: the header and one empty
// row, nothing to select, the list printer still gets its files, F10 brings
// the menu back.
TEST_F(ListTest, EmptyMissingOrDamagedDatabaseLeavesAUsableList) {
  struct Case {
    const char* name;
    QByteArray replaceWith;  // the database file's bytes; empty keeps it
    bool remove;
    bool message;
  };
  const Case cases[] = {{"empty", {}, false, false},
                        {"missing", {}, true, true},
                        {"damaged", QByteArray(4096, 'x'), false, true}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    if (tc.remove) QFile::remove(zq_);
    if (!tc.replaceWith.isEmpty()) {
      QFile file(zq_);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(tc.replaceWith);
    }
    boxes_.calls.clear();
    frmZQ一覧表* f = openList();
    if (tc.message) {
      ASSERT_EQ(boxes_.calls.size(), 1u);
      EXPECT_EQ(boxes_.calls[0].text, "pf_伝票Set_Err");
      EXPECT_EQ(boxes_.calls[0].icon, ui::vbNoIcon);
      EXPECT_EQ(boxes_.calls[0].buttons, ui::vbOKOnly);
    } else {
      EXPECT_TRUE(boxes_.calls.empty());
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(f->FGrid->rows(), 2);
    EXPECT_EQ(f->FGrid->text(0, 0), "伝票番号");
    for (int c = 0; c < 23; ++c) EXPECT_EQ(f->FGrid->text(1, c), "") << c;

    boxes_.calls.clear();
    clickCell(f, 1, 0);
    press(f, Qt::Key_Down);
    EXPECT_EQ(f->SelID, 0);
    press(f, Qt::Key_F3);
    press(f, Qt::Key_F4);
    ASSERT_EQ(boxes_.calls.size(), 2u);
    for (const auto& c : boxes_.calls) EXPECT_EQ(c.text, "データが選択されていません！");

    int printed = 0;
    ListHandOff::setPrintAll([&] {
      ++printed;
      grid::GridModel back;
      grid::loadGrid(back, dir_.file("hyou.vsg"));
      EXPECT_EQ(back.rows(), 2);
      EXPECT_EQ(back.cols(), 23);
    });
    press(f, Qt::Key_F8);
    EXPECT_EQ(printed, 1);

    press(f, Qt::Key_F10);
    testing_support::flushEvents();
    EXPECT_FALSE(forms::FormInstance<frmZQ一覧表>::exists());
    ASSERT_TRUE(forms::FormInstance<frmZQ見積Menu>::exists());
    EXPECT_TRUE(forms::FormInstance<frmZQ見積Menu>::instance()->isVisible());
    forms::FormInstance<frmZQ見積Menu>::unload();
    testing_support::flushEvents();
  }
}

// F8: TITL.DAT and hyou.vsg are written first, in the order the list shows,
// then the list printer is shown modally; the list stays as it was.
TEST_F(ListTest, PrintWritesTheHandOffFilesThenShowsTheListPrinterModally) {
  addThree();
  frmZQ一覧表* f = openList();
  clickCell(f, 1, 8);
  press(f, Qt::Key_F2);

  int calls = 0;
  bool listClosedMeanwhile = false;
  ListHandOff::setPrintAll([&] {
    ++calls;
    QFile t(dir_.file("TITL.DAT"));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("\"ZQ\x93\x6F\x98\x5E\x88\xEA\x97\x97\x95\x5C\"\r\n"));
    grid::GridModel back;
    grid::loadGrid(back, dir_.file("hyou.vsg"));
    ASSERT_EQ(back.cols(), 23);
    ASSERT_EQ(back.rows(), 5);
    EXPECT_EQ(back.fixedRows(), 1);
    EXPECT_TRUE(back.colHidden(20));
    EXPECT_EQ(back.text(0, 5), "見積先氏名");
    for (int r = 1; r < 5; ++r) {
      EXPECT_EQ(back.text(r, 20), f->FGrid->text(r, 20));
      EXPECT_EQ(back.text(r, 13), "");
      EXPECT_EQ(back.text(r, 21), "");
    }
    EXPECT_EQ(back.text(1, 20), "2");  // the sorted order
    for (int c = 0; c < 23; ++c) EXPECT_EQ(back.colWidth(c), f->FGrid->model()->colWidth(c));
    // Shown modally: the command waits here until the printer closes.
    QDialog printer;
    printer.setModal(true);
    testing_support::ModalDriver accept([&](QWidget* m) {
      EXPECT_EQ(m, &printer);
      printer.accept();
    });
    printer.exec();
    EXPECT_TRUE(accept.seen());
    listClosedMeanwhile = !forms::FormInstance<frmZQ一覧表>::exists();
  });
  QTest::mouseClick(f->cmdFkey[7], Qt::LeftButton);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(listClosedMeanwhile);
  EXPECT_EQ(column(f, 0), QStringList({"2", "3", "1", "1"}));
  EXPECT_TRUE(boxes_.calls.empty());

  // A folder in the way of hyou.vsg: the message, and no list printer.
  ASSERT_TRUE(QFile::remove(dir_.file("hyou.vsg")));
  ASSERT_TRUE(QDir(dir_.path()).mkdir("hyou.vsg"));
  press(f, Qt::Key_F8);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_TRUE(boxes_.calls[0].text.startsWith("一覧表印刷用のファイルを書き込めませんでした！"));
}

}  // namespace
