// Keyboard roads through the equipment editor and the estimate list: keys
// as a user gives them, through the window.
#include "input_support.h"
#include "masters/frm装備選択.h"
#include "list_support.h"

#include <QPushButton>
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
