// Keyboard roads through the equipment editor and the estimate list: keys
// as a user gives them, through the window.
#include "input_support.h"
#include "masters/frm装備選択.h"
#include "list_support.h"
#include "masters_support.h"

#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Soubi = forms::FormInstance<frm装備選択>;

class SoubiRoad : public ::testing::Test {
 protected:
  void SetUp() override { dir.createDatabase("Tovra"); }
  void TearDown() override {
    Soubi::unload();
    testing_support::flushEvents();
  }
  testing_support::TempProgramDir dir;
  testing_support::MsgBoxRecorder boxes;
};

// Tab goes from each grid to its "更新" and on over the command panel top
// down to "終了"; a name typed into a cell and "更新" by Space is stored;
// Enter on "終了" closes.
TEST_F(SoubiRoad, TabsOverGridsAndButtonsTypesANameAndSavesIt) {
  frm装備選択* f = Soubi::instance();
  f->showModeless();
  ASSERT_TRUE(testing_support::activate(f));
  grid::Grid* g = f->vsF[0];
  const QRect cell = g->visualRect(g->model()->index(1, 1));
  QTest::mouseClick(testing_support::windowOf(f), Qt::LeftButton, {}, g->viewport()->mapTo(f, cell.center()));
  ASSERT_EQ(QApplication::focusWidget(), g);
  testing_support::typeText(f, "ABS");
  testing_support::pressKey(f, Qt::Key_Return);
  EXPECT_EQ(g->text(1, 1), "ABS");

  QList<QWidget*> road{f->Command1[0], f->vsF[1], f->Command1[1]};
  // The panel top down: insert, add, delete, cut, copy, paste, hide.
  for (int k : {0, 6, 1, 2, 3, 4, 5}) road << f->Command4[static_cast<size_t>(k)];
  road << f->Command2 << g;
  EXPECT_EQ(testing_support::tabs(f, static_cast<int>(road.size())), road);

  testing_support::tabs(f, 1);
  ASSERT_EQ(QApplication::focusWidget(), f->Command1[0]);
  testing_support::pressKey(f, Qt::Key_Space);
  {
    db::Database d(dir.file("Tovra.db"));
    EXPECT_EQ(d.scalar("SELECT \"品名\" FROM \"M_装備品\" ORDER BY rowid LIMIT 1").toText(), "ABS");
  }
  testing_support::tabs(f, 10);
  ASSERT_EQ(QApplication::focusWidget(), f->Command2);
  testing_support::pressKey(f, Qt::Key_Return);
  testing_support::flushEvents();
  EXPECT_FALSE(Soubi::exists() && Soubi::instance()->isVisible());
}

// A name typed into the first cell of the equipment list by keys: the cell
// clicked, the text typed, Enter.
void typeFirstName(frm装備選択* f, const QString& name) {
  ASSERT_TRUE(testing_support::activate(f));
  grid::Grid* g = f->vsF[0];
  const QRect cell = g->visualRect(g->model()->index(1, 1));
  QTest::mouseClick(testing_support::windowOf(f), Qt::LeftButton, {}, g->viewport()->mapTo(f, cell.center()));
  ASSERT_EQ(QApplication::focusWidget(), g);
  testing_support::typeText(f, name);
  testing_support::pressKey(f, Qt::Key_Return);
  ASSERT_EQ(g->text(1, 1), name);
}

// "更新" of the equipment list by Space, its message answered by Enter.
void saveFirstList(frm装備選択* f) {
  f->Command1[0]->setFocus(Qt::TabFocusReason);
  testing_support::MessageBoxAnswerer done({{QMessageBox::Ok, true}});  // "更新が終わりました"
  testing_support::pressKey(f, Qt::Key_Space);
  EXPECT_EQ(done.asked.size(), 1);
}

enum class Way { EndByKey, EndByMouse, CloseBox, Escape };

void closeBy(frm装備選択* f, Way way) {
  ASSERT_TRUE(testing_support::activate(f));
  switch (way) {
    case Way::EndByKey:
      f->Command2->setFocus(Qt::TabFocusReason);
      testing_support::pressKey(f, Qt::Key_Space);
      break;
    case Way::EndByMouse:
      testing_support::clickOn(f->Command2);
      break;
    case Way::CloseBox:
      f->windowHandle()->close();  // the window manager's close
      break;
    case Way::Escape:
      testing_support::pressKey(f, Qt::Key_Escape);
      break;
  }
}

// "ABS" typed and not saved: "終了" (by key and by mouse), the close box and
// Escape ask; いいえ keeps the form with the name, はい closes it and the
// list keeps what it held.
TEST_F(SoubiRoad, EveryWayOutAsksWhileATypedNameIsUnsaved) {
  const QStringList before = testing_support::masters::dumpTable(dir.file("Tovra.db"), "M_装備品");
  ui::setMsgBoxHandler({});  // the real boxes
  const struct {
    Way way;
    bool noByKey;
  } cases[] = {{Way::EndByKey, false}, {Way::EndByMouse, true}, {Way::CloseBox, true}, {Way::Escape, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.way));
    QPointer<frm装備選択> f = Soubi::instance();
    f->showModeless();
    ASSERT_TRUE(testing_support::activate(f));
    typeFirstName(f, "ABS");
    {
      testing_support::MessageBoxAnswerer answers({{QMessageBox::No, c.noByKey}});
      closeBy(f, c.way);
      ASSERT_EQ(answers.asked, QStringList{QString::fromUtf8(forms::Form::kUnsavedQuestion)});
    }
    testing_support::flushEvents();
    ASSERT_TRUE(f && !f->isUnloaded());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->vsF[0]->text(1, 1), "ABS");
    {
      testing_support::MessageBoxAnswerer answers({{QMessageBox::Yes, !c.noByKey}});
      closeBy(f, c.way);
      EXPECT_EQ(answers.asked.size(), 1);
    }
    testing_support::flushEvents();
    EXPECT_TRUE(!f || f->isUnloaded());
    EXPECT_EQ(testing_support::masters::dumpTable(dir.file("Tovra.db"), "M_装備品"), before);
  }
}

// A name still in its cell's editor counts at the close box; いいえ keeps it.
TEST_F(SoubiRoad, ANameBeingTypedCountsAtTheCloseBox) {
  ui::setMsgBoxHandler({});  // the real box
  QPointer<frm装備選択> f = Soubi::instance();
  f->showModeless();
  ASSERT_TRUE(testing_support::activate(f));
  grid::Grid* g = f->vsF[0];
  const QRect cell = g->visualRect(g->model()->index(1, 1));
  QTest::mouseClick(testing_support::windowOf(f), Qt::LeftButton, {}, g->viewport()->mapTo(f, cell.center()));
  testing_support::typeText(f, "ABS");  // no Enter: the editor is open
  ASSERT_TRUE(g->viewport()->isAncestorOf(QApplication::focusWidget()));
  {
    testing_support::MessageBoxAnswerer answers({{QMessageBox::No, false}});
    f->windowHandle()->close();
    EXPECT_EQ(answers.asked.size(), 1);
  }
  testing_support::flushEvents();
  ASSERT_TRUE(f && !f->isUnloaded());
  EXPECT_EQ(g->text(1, 1), "ABS");
}

// Nothing to lose, nothing asked: Tab through every control, a typed name
// saved by "更新", a saved name typed over and typed back.
TEST_F(SoubiRoad, NothingIsAskedWhenEveryListIsAsReadOrSaved) {
  const struct {
    const char* name;
    std::function<void(frm装備選択*)> act;
  } cases[] = {
      {"Tab through every control", [](frm装備選択* f) { testing_support::tabs(f, 26); }},
      {"saved",
       [](frm装備選択* f) {
         typeFirstName(f, "ABS");
         saveFirstList(f);
       }},
      {"saved, then a name typed back",
       [](frm装備選択* f) {
         typeFirstName(f, "ABC");
         saveFirstList(f);
         typeFirstName(f, "ABS");
         typeFirstName(f, "ABC");
       }},
  };
  ui::setMsgBoxHandler({});  // the real boxes
  for (const auto& c : cases) {
    for (const Way way : {Way::EndByKey, Way::CloseBox, Way::Escape}) {
      SCOPED_TRACE(testing::Message() << c.name << " way " << static_cast<int>(way));
      QPointer<frm装備選択> f = Soubi::instance();
      f->showModeless();
      ASSERT_TRUE(testing_support::activate(f));
      c.act(f);
      testing_support::MessageBoxAnswerer none({});
      closeBy(f, way);
      testing_support::flushEvents();
      EXPECT_TRUE(none.asked.isEmpty());
      EXPECT_TRUE(!f || f->isUnloaded());
    }
  }
}

class ListRoad : public testing_support::list::ListFixture {};
using testing_support::list::clickCell;
using testing_support::list::column;
using testing_support::list::openList;

// The list's F-keys, pressed anywhere in the window: F1 and F2 sort on the
// current column, F3 asks before deleting, F8 hands the list to the list
// printer, F10 closes; Tab leaves the grid for the F-key buttons.
TEST_F(ListRoad, FKeysSortDeleteHandOverAndClose) {
  for (int id : {3, 1, 2}) addEstimate(id, {{"車名", QStringLiteral("車%1").arg(id)}});
  int handedOver = 0;
  ListHandOff::setPrintAll([&] { ++handedOver; });
  frmZQ一覧表* f = openList();
  ASSERT_TRUE(testing_support::activate(f));
  clickCell(f, 2, 8);
  ASSERT_EQ(QApplication::focusWidget(), f->FGrid);
  EXPECT_EQ(column(f, 0), QStringList({"3", "2", "1"}));
  testing_support::pressKey(f, Qt::Key_F2);
  EXPECT_EQ(column(f, 0), QStringList({"1", "2", "3"}));
  testing_support::pressKey(f, Qt::Key_F1);
  EXPECT_EQ(column(f, 0), QStringList({"3", "2", "1"}));

  EXPECT_EQ(testing_support::tabs(f, 1), QList<QWidget*>{f->cmdFkey[0]});
  testing_support::pressKey(f, Qt::Key_F2);  // from a button as well
  EXPECT_EQ(column(f, 0), QStringList({"1", "2", "3"}));

  boxes_.answers = {ui::vbNo};
  testing_support::pressKey(f, Qt::Key_F3);
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(f->FGrid->rows(), 4);

  testing_support::pressKey(f, Qt::Key_F8);
  EXPECT_EQ(handedOver, 1);
  EXPECT_TRUE(QFile::exists(dir_.file("hyou.vsg")));

  testing_support::pressKey(f, Qt::Key_F10);
  testing_support::flushEvents();
  EXPECT_FALSE((forms::FormInstance<frmZQ一覧表>::exists()));
}

}  // namespace
