// The equipment and option name editor driven through the real form on a
// real Tovra.db.
#include "masters/frm装備選択.h"
#include "masters_support.h"
#include "platform/database.h"
#include "input_support.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Soubi = forms::FormInstance<frm装備選択>;
using testing_support::masters::dumpTable;
namespace ts = testing_support;

class SoubiTest : public ::testing::Test {
 protected:
  void SetUp() override { dbPath = dir.createDatabase("Tovra"); }
  void TearDown() override {
    Soubi::unload();
    testing_support::flushEvents();
  }
  void exec(const QString& sql) {
    db::Database d(dbPath);
    d.exec(sql);
  }
  frm装備選択* open() {
    frm装備選択* f = Soubi::instance();
    f->showModeless();  // the menu shows it modally; the form is the same
    return Soubi::exists() ? f : nullptr;
  }
  // The grid's texts of one column from row 1 on.
  static QStringList column(grid::Grid* g, int c) {
    QStringList out;
    for (int r = 1; r < g->rows(); ++r) out << g->text(r, c);
    return out;
  }
  static void fill(grid::Grid* g, const QStringList& names) {
    g->setRows(static_cast<int>(names.size()) + 1);
    for (int r = 1; r <= names.size(); ++r) {
      g->setText(r, 0, QString::number(r));
      g->setText(r, 1, names[r - 1]);
    }
  }
  // Gives a grid the focus, as a click into it would.
  static void focus(grid::Grid* g) {
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(g, &in);
  }
  static void select(grid::Grid* g, int r1, int r2) {
    g->setCurrent(r1, 1);
    g->selectionModel()->select(QItemSelection(g->model()->index(r1, 1), g->model()->index(r2, 1)),
                                QItemSelectionModel::ClearAndSelect);
  }
  void click(frm装備選択* f, int command) { QTest::mouseClick(f->Command4[command], Qt::LeftButton); }
  QStringList stored(const QString& table) {
    db::Database d(dbPath);
    db::Statement st = d.prepare("SELECT ID, quote(\"品名\") FROM \"" + table + "\" ORDER BY rowid");
    QStringList out;
    while (st.step()) out << st.value(0).toText() + ":" + st.value(1).toText();
    return out;
  }

  testing_support::TempProgramDir dir;
  testing_support::MsgBoxRecorder boxes;
  QString dbPath;
};

TEST_F(SoubiTest, EmptyTablesShowTheHeadingAndOneUnnumberedRow) {
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "装備・付属品・仕様の設定");
  const char* headings[2] = {"装備品名", "付属・オプション名"};
  const char* frames[2] = {"標準装備・付属品", "仕様・オプション"};
  for (int i = 0; i < 2; ++i) {
    grid::Grid* g = f->vsF[i];
    EXPECT_EQ(g->objectName(), QStringLiteral("vsF_%1").arg(i));
    ASSERT_EQ(g->rows(), 2);
    ASSERT_EQ(g->cols(), 2);
    EXPECT_EQ(g->text(0, 0), "No");
    EXPECT_EQ(g->text(0, 1), headings[i]);
    EXPECT_EQ(g->text(1, 0), "");
    EXPECT_EQ(g->text(1, 1), "");
    EXPECT_EQ(f->ImFrame3D1[i]->caption(), frames[i]);
    EXPECT_EQ(f->Command1[i]->text(), "更新");
  }
  EXPECT_TRUE(f->Label1->text().startsWith("＊注意：すでに在庫車両等のデータで"));
  EXPECT_TRUE(f->SSPanel2->isVisible());
  const char* captions[7] = {"行挿入",   "行削除",         "切り取り", "コピー",
                             "貼りつけ", "メニューを消す", "行追加"};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(f->Command4[k]->text(), captions[k]);
  click(f, 5);
  EXPECT_FALSE(f->SSPanel2->isVisible());
  EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(SoubiTest, FrameTitlesShowAboveTheGridsAndTabWalksThePanelTopDown) {
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  for (int i = 0; i < 2; ++i) {
    // Where the title's text is drawn inside its frame: not under the grid.
    QLabel* l = f->ImFrame3D1[i]->captionLabel();
    const QRect text = QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                           l->fontMetrics().size(0, l->text()), l->contentsRect());
    const QRect drawn(l->mapTo(f->ImFrame3D1[i], text.topLeft()), text.size());
    EXPECT_FALSE(drawn.intersects(f->vsF[i]->geometry())) << i;
    EXPECT_TRUE(f->ImFrame3D1[i]->contentsRect().contains(drawn)) << i;
  }
  // The panel's buttons by their place on screen, top first.
  std::vector<QPushButton*> byTop(f->Command4.begin(), f->Command4.end());
  std::sort(byTop.begin(), byTop.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  for (size_t k = 0; k + 1 < byTop.size(); ++k) {
    QWidget* next = byTop[k]->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, byTop[k + 1]) << byTop[k]->text().toStdString();
  }
}

TEST_F(SoubiTest, LoadSkipsNullNamesAndNumbersByPosition) {
  exec("INSERT INTO \"M_装備品\" VALUES (4, ' エアコン '), (1, 'ナビ'), (2, NULL), (9, '')");
  exec("INSERT INTO \"M_ｵﾌﾟｼｮﾝ\" VALUES (2, 'サンルーフ'), (1, NULL), (3, '')");
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  EXPECT_EQ(column(f->vsF[0], 0), QStringList({"1", "2", "3"}));
  EXPECT_EQ(column(f->vsF[0], 1), QStringList({"ナビ", "エアコン", ""}));
  // Options in stored order.
  EXPECT_EQ(column(f->vsF[1], 0), QStringList({"1", "2"}));
  EXPECT_EQ(column(f->vsF[1], 1), QStringList({"サンルーフ", ""}));
}

TEST_F(SoubiTest, SavingEquipmentLeavesGapsAndOptionsKeepEmptyRows) {
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  fill(f->vsF[0], {"ナビ", " ETC ", "", "ＡＢＳ", "", "   "});
  QTest::mouseClick(f->Command1[0], Qt::LeftButton);
  // Rows 3 and 5 are empty; a name of blanks is not empty and stores "".
  EXPECT_EQ(stored("M_装備品"), QStringList({"1:'ナビ'", "2:'ETC'", "4:'ＡＢＳ'", "6:''"}));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, "更新が終わりました");
  EXPECT_EQ(boxes.calls[0].icon, ui::vbInformation);

  fill(f->vsF[1], {"サンルーフ", "", "'; DROP TABLE \"M_ｵﾌﾟｼｮﾝ\"; --"});
  QTest::mouseClick(f->Command1[1], Qt::LeftButton);
  EXPECT_EQ(stored("M_ｵﾌﾟｼｮﾝ"),
            QStringList({"1:'サンルーフ'", "2:''", "3:'''; DROP TABLE \"M_ｵﾌﾟｼｮﾝ\"; --'"}));
  EXPECT_EQ(boxes.calls.size(), 2u);
  // The equipment list was not touched by the option save.
  EXPECT_EQ(stored("M_装備品").size(), 4);

  // Opened again: the gaps close up, the empty option row comes back numbered.
  Soubi::unload();
  testing_support::flushEvents();
  f = open();
  ASSERT_TRUE(f);
  EXPECT_EQ(column(f->vsF[0], 0), QStringList({"1", "2", "3", "4"}));
  EXPECT_EQ(column(f->vsF[0], 1), QStringList({"ナビ", "ETC", "ＡＢＳ", ""}));
  EXPECT_EQ(column(f->vsF[1], 0), QStringList({"1", "2", "3"}));
  EXPECT_EQ(column(f->vsF[1], 1).at(1), "");
  // The blank name came back empty, so this save drops it.
  QTest::mouseClick(f->Command1[0], Qt::LeftButton);
  EXPECT_EQ(stored("M_装備品"), QStringList({"1:'ナビ'", "2:'ETC'", "3:'ＡＢＳ'"}));
}

TEST_F(SoubiTest, AFailureInTheMiddleOfASaveLeavesTheTableAsItWas) {
  exec("INSERT INTO \"M_装備品\" VALUES (1, '旧一'), (2, '旧二'), (3, '旧三')");
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  const QStringList before = dumpTable(dbPath, "M_装備品");
  fill(f->vsF[0], {"新一", "新二", "新三", "新四"});

  // The third insert is refused; then another program holds the file locked.
  exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON \"M_装備品\" WHEN NEW.ID = 3 "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  for (bool locked : {false, true}) {
    boxes.calls.clear();
    {
      std::unique_ptr<testing_support::masters::Locker> lock;
      if (locked) lock = std::make_unique<testing_support::masters::Locker>(dbPath);
      QTest::mouseClick(f->Command1[0], Qt::LeftButton);
    }
    EXPECT_EQ(dumpTable(dbPath, "M_装備品"), before) << locked;
    ASSERT_EQ(boxes.calls.size(), 1u) << locked;
    EXPECT_TRUE(boxes.calls[0].text.contains("P_Add装備品_Err")) << boxes.calls[0].text.toStdString();
    EXPECT_NE(boxes.calls[0].text, "更新が終わりました");
    // The edits stay in the grid.
    EXPECT_EQ(column(f->vsF[0], 1), QStringList({"新一", "新二", "新三", "新四"}));
  }
}

TEST_F(SoubiTest, CopyAndCutPutTheSelectionOnTheClipboard) {
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  grid::Grid* g = f->vsF[1];
  fill(g, {"一", "二", "三"});
  focus(g);
  EXPECT_EQ(f->CurGrid, 1);
  EXPECT_TRUE(f->ime[0].isOpen());
  EXPECT_TRUE(f->ime[1].isOpen());

  select(g, 1, 2);
  click(f, 3);  // コピー
  EXPECT_EQ(QApplication::clipboard()->text(), "一\r\n二\r\n");
  EXPECT_EQ(column(g, 1), QStringList({"一", "二", "三"}));

  select(g, 2, 3);
  click(f, 2);  // 切り取り
  EXPECT_EQ(QApplication::clipboard()->text(), "二\r三\r");
  EXPECT_EQ(column(g, 1), QStringList({"一", "", ""}));
  // The other grid was not touched.
  EXPECT_EQ(f->vsF[0]->rows(), 2);
}

// A paste fills the selected range and nothing else: a name's row is its
// stored identifier, so the rows below a selection never change.
TEST_F(SoubiTest, PasteFillsTheSelectedRangeOnly) {
  const struct {
    const char* name;
    const char* clip;
    int row1, row2;  // the selection
    QStringList names;
  } cases[] = {
      // One cell: the first field of the first line, nothing below.
      {"one cell, several lines", "甲\t余り\r\n乙\r丙\n丁\r\n戊\r\n", 2, 2, {"一", "甲", "三", "四"}},
      {"one cell, one line", "甲", 3, 3, {"一", "二", "甲", "四"}},
      {"one cell, fields", "甲\t乙\t丙", 1, 1, {"甲", "二", "三", "四"}},
      {"the last row", "甲\r\n乙\r\n", 4, 4, {"一", "二", "三", "甲"}},
      // Several rows: as many lines as rows.
      {"two rows, three lines", "Ａ\r\nＢ\r\nＣ\r\n", 1, 2, {"Ａ", "Ｂ", "三", "四"}},
      {"three rows, two lines", "Ａ\nＢ", 2, 4, {"一", "Ａ", "Ｂ", "四"}},
      {"as cut gives it", "Ａ\tx\rＢ\rＣ\r", 1, 3, {"Ａ", "Ｂ", "Ｃ", "四"}},
  };
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  grid::Grid* g = f->vsF[0];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fill(g, {"一", "二", "三", "四"});
    focus(g);
    QApplication::clipboard()->setText(QString::fromUtf8(c.clip));
    select(g, c.row1, c.row2);
    click(f, 4);  // 貼りつけ
    EXPECT_EQ(column(g, 1), c.names);
    EXPECT_EQ(column(g, 0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(g->rows(), 5);
  }
}

TEST_F(SoubiTest, RowInsertDeleteAndAppend) {
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  grid::Grid* g = f->vsF[0];
  fill(g, {"一", "二", "三", "四"});
  focus(g);

  select(g, 2, 4);
  click(f, 0);  // 行挿入
  EXPECT_EQ(column(g, 1), QStringList({"一", "", "", "", "二", "三", "四"}));
  EXPECT_EQ(column(g, 0), QStringList({"1", "2", "3", "4", "5", "6", "7"}));

  // No: nothing changes. Yes: the rows go, the numbers stay as they were.
  select(g, 2, 4);
  boxes.answers = {ui::vbNo};
  click(f, 1);  // 行削除
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, "削除してもよろしいですか！？");
  EXPECT_EQ(boxes.calls[0].buttons, ui::vbYesNo);
  EXPECT_EQ(boxes.calls[0].icon, ui::vbExclamation);
  EXPECT_EQ(g->rows(), 8);
  select(g, 2, 4);
  boxes.answers = {ui::vbYes};
  click(f, 1);
  EXPECT_EQ(column(g, 1), QStringList({"一", "二", "三", "四"}));
  EXPECT_EQ(column(g, 0), QStringList({"1", "5", "6", "7"}));

  click(f, 6);  // 行追加
  EXPECT_EQ(column(g, 0), QStringList({"1", "2", "3", "4", "5"}));
  EXPECT_EQ(g->text(5, 1), "");
}

TEST_F(SoubiTest, TheDownKeyOnTheLastRowAppendsARow) {
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  grid::Grid* g = f->vsF[0];
  fill(g, {"一", "二"});
  ASSERT_TRUE(testing_support::activate(f));
  const QRect cell = g->visualRect(g->model()->index(1, 1));
  QTest::mouseClick(testing_support::windowOf(f), Qt::LeftButton, {}, g->viewport()->mapTo(f, cell.center()));
  ASSERT_EQ(QApplication::focusWidget(), g);
  ASSERT_EQ(g->row(), 1);
  testing_support::pressKey(f, Qt::Key_Down);
  EXPECT_EQ(g->rows(), 3);  // not on the last row: nothing appended
  ASSERT_EQ(g->row(), 2);
  testing_support::pressKey(f, Qt::Key_Down);
  EXPECT_EQ(g->rows(), 4);
  EXPECT_EQ(column(g, 0), QStringList({"1", "2", "3"}));
  EXPECT_EQ(g->row(), 3);  // and the grid moved down onto it
}

// By keyboard and mouse through the window: the grid clicked stays the one
// the commands act on while Tab passes the other grid on the way to the
// panel; a key in a grid makes it the current one, and the Down key appends
// to the grid that got it.
TEST_F(SoubiTest, TheGridWorkedInIsTheCurrentOneNotTheGridTabPasses) {
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  fill(f->vsF[0], {"一", "二"});
  fill(f->vsF[1], {"甲"});
  grid::Grid* g0 = f->vsF[0];
  ts::clickOn(g0->viewport(), g0->visualRect(g0->model()->index(2, 1)).center());
  ASSERT_EQ(ts::focusIn(f), g0);
  EXPECT_EQ(f->CurGrid, 0);
  bool passed = false;
  int presses = 0;
  while (ts::focusIn(f) != f->Command4[0] && presses < 20) {
    ts::pressKey(f, Qt::Key_Tab);
    passed = passed || ts::focusIn(f) == f->vsF[1];
    ++presses;
  }
  ASSERT_EQ(ts::focusIn(f), f->Command4[0]);
  EXPECT_TRUE(passed);
  EXPECT_EQ(f->CurGrid, 0);
  ts::pressKey(f, Qt::Key_Space);  // 行挿入
  EXPECT_EQ(column(g0, 1), QStringList({"一", "", "二"}));
  EXPECT_EQ(column(f->vsF[1], 1), QStringList({"甲"}));

  // Back into the option grid by Shift+Tab; Down on its last row.
  while (ts::focusIn(f) != f->vsF[1] && presses < 60) {
    ts::pressKey(f, Qt::Key_Tab, Qt::ShiftModifier);
    ++presses;
  }
  ASSERT_EQ(ts::focusIn(f), f->vsF[1]);
  EXPECT_EQ(f->CurGrid, 0);
  f->vsF[1]->setCurrent(1, 1);
  ts::pressKey(f, Qt::Key_Down);
  EXPECT_EQ(f->CurGrid, 1);
  EXPECT_EQ(column(f->vsF[1], 0), QStringList({"1", "2"}));
  EXPECT_EQ(g0->rows(), 4);
  EXPECT_TRUE(boxes.calls.empty());
}

// Escape closes at once while both lists are as read or saved; with an
// unsaved edit it asks first: No (by Escape) keeps the form, Yes (by a
// click) closes it. A saved list is no unsaved work.
TEST_F(SoubiTest, EscapeClosesOrAsksWhileAListIsUnsaved) {
  struct Case {
    const char* name;
    bool edit, save;
  };
  for (const Case c :
       {Case{"as read", false, false}, Case{"edited", true, false}, Case{"edited and saved", true, true}}) {
    SCOPED_TRACE(c.name);
    frm装備選択* f = open();
    ASSERT_TRUE(f);
    QPointer<frm装備選択> guard(f);
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    if (c.edit) fill(f->vsF[1], {"甲", "乙"});
    ui::setMsgBoxHandler([](const ui::MsgBoxCall&) { return ui::vbOK; });  // "更新が終わりました"
    if (c.save) QTest::mouseClick(f->Command1[1], Qt::LeftButton);
    ui::setMsgBoxHandler({});  // the real box
    ts::MessageBoxAnswerer answers({{QMessageBox::No, true}, {QMessageBox::Yes, false}});
    const bool asks = c.edit && !c.save;
    if (asks) {
      ts::pressKey(f, Qt::Key_Escape);
      ASSERT_EQ(answers.asked.size(), 1);
      EXPECT_EQ(answers.asked[0], QString::fromUtf8(forms::Form::kUnsavedQuestion));
      EXPECT_TRUE(guard && !guard->isUnloaded());
    }
    ts::pressKey(f, Qt::Key_Escape);
    EXPECT_EQ(answers.asked.size(), asks ? 2 : 0);
    EXPECT_TRUE(!guard || guard->isUnloaded());
    testing_support::flushEvents();
  }
}

// Escape and then Enter never discards an unsaved list: the question's
// default button is いいえ.
TEST_F(SoubiTest, EscapeThenEnterKeepsAnUnsavedList) {
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  QPointer<frm装備選択> guard(f);
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  fill(f->vsF[0], {"甲"});
  ui::setMsgBoxHandler({});  // the real box
  bool noIsDefault = false;
  ts::ModalDriver box(ts::modalOf<QMessageBox>, [&](QMessageBox* b) {
    noIsDefault = b->defaultButton() == b->button(QMessageBox::No);
    ts::pressKey(b, Qt::Key_Return);
  });
  ts::pressKey(f, Qt::Key_Escape);
  ASSERT_TRUE(box.seen());
  EXPECT_TRUE(noIsDefault);
  ASSERT_TRUE(guard && !guard->isUnloaded());
  EXPECT_EQ(f->vsF[0]->text(1, 1), "甲");
}

// A cell's editor is read by the column it edits.
TEST_F(SoubiTest, ACellsEditorIsNamedByItsColumn) {
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  for (grid::Grid* g : f->vsF) {
    fill(g, {"甲"});
    const QModelIndex cell = g->model()->index(1, 1);
    ts::clickOn(g->viewport(), g->visualRect(cell).center());
    ts::pressKey(f, Qt::Key_Return);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && g->viewport()->isAncestorOf(editor));
    EXPECT_FALSE(g->text(0, 1).isEmpty());
    EXPECT_EQ(ts::nameOf(editor), g->text(0, 1));
    ts::pressKey(f, Qt::Key_Escape);
  }
}

TEST_F(SoubiTest, CommandsOnAGridWithoutRowsDoNothing) {
  frm装備選択* f = open();
  ASSERT_TRUE(f);
  grid::Grid* g = f->vsF[0];
  fill(g, {"一"});
  focus(g);
  select(g, 1, 1);
  boxes.answers = {ui::vbYes};
  click(f, 1);
  ASSERT_EQ(g->rows(), 1);
  QApplication::clipboard()->setText("残り");
  for (int k : {0, 1, 2, 3, 4}) click(f, k);
  EXPECT_EQ(g->rows(), 1);
  EXPECT_EQ(QApplication::clipboard()->text(), "残り");
  EXPECT_EQ(boxes.calls.size(), 1u);  // only the first delete asked
}

TEST_F(SoubiTest, AMissingTableSaysSoAndTheFormDoesNotOpen) {
  exec("DROP TABLE \"M_ｵﾌﾟｼｮﾝ\"");
  EXPECT_EQ(open(), nullptr);
  testing_support::flushEvents();
  EXPECT_FALSE(Soubi::exists());
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(boxes.calls[0].text.contains("P_Setオプション_Err"));
}

}  // namespace
