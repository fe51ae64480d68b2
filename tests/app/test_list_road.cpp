// From a fresh start to a stored estimate and back, by keys sent to the
// windows: Tab and Enter on the menu's 見積一覧, Down and F4 in the list, a
// new price saved in the sheet, which then closes for good, by "終了" and by
// its close box; the list shows the saved price at once, and the next F4
// opens exactly one sheet.
#include "app/wiring.h"
#include "core/ModuleZQ.h"
#include "core/frmZQ見積Menu.h"
#include "estimate/sheet_fixture_support.h"
#include "masters/frmZQ一覧表.h"
#include "platform/clock.h"
#include "printing/frmPrnMenu.h"
#include "menu_road_support.h"
#include "sheet_support.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using Menu = forms::FormInstance<frmZQ見積Menu>;
using List = forms::FormInstance<frmZQ一覧表>;
namespace ts = testing_support;

class FreshStart : public ::testing::Test {
 protected:
  void SetUp() override {
    zq_ = dir_.createDatabase("ZQD97");
    dir_.createDatabase("Tovra");
    dir_.createDatabase("Zei");
    ts::sheet::writeStoredEstimate(zq_, ts::S("会場Ａ"), dir_.file("ZQ1234000056.Jpg"));
    app::wireForms();
    clk::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 0)));
    ModuleZQ::puf_ClearZQData();
    ModuleZQ::Main();
  }
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    forms::FormInstance<frmZQ2>::unload();
    List::unload();
    ts::flushEvents();
    Menu::unload();  // the list's closing showed it again
    ts::flushEvents();
    clk::reset();
  }

  ts::TempProgramDir dir_;
  QString zq_;
  ts::MsgBoxRecorder boxes_;
};

TEST_F(FreshStart, TheF4RoadClosesTheSheetForGoodAfterASave) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "終了");
    frmZQ一覧表* list = ts::openListFromMenu();
    ASSERT_NE(list, nullptr);
    ts::pressKey(list, Qt::Key_Down);
    ASSERT_EQ(list->SelID, 7);

    const QString price = closeBox ? "91000" : "92000";
    {
      ts::StoredSheetCounter sheets([&](frmZQ2* sheet) { ts::saveNewPriceAndClose(sheet, price, closeBox); });
      QTest::keyPress(list->windowHandle(), Qt::Key_F4);
      ts::flushEvents();
      EXPECT_EQ(sheets.count(), 1);
    }
    db::Database d(zq_);
    EXPECT_EQ(d.scalar("SELECT \"見積車輌金額\" FROM \"ZQ見積\" WHERE \"ID\" = 7").number(), price.toInt());
    EXPECT_EQ(list->FGrid->text(1, 18), QString::number(price.toInt() / 1000) + ",000");
    EXPECT_EQ(list->SelID, 7);

    // Once more: one F4, one sheet.
    {
      ts::StoredSheetCounter sheets;
      ASSERT_TRUE(ts::activate(list));
      QTest::keyPress(list->windowHandle(), Qt::Key_F4);
      ts::flushEvents();
      EXPECT_EQ(sheets.count(), 1);
    }
    EXPECT_TRUE(boxes_.calls.empty());

    // F10: the list closes and the menu comes back.
    ASSERT_TRUE(ts::activate(list));
    ts::pressKey(list, Qt::Key_F10);
    ts::flushEvents();
    EXPECT_FALSE(List::exists());
    ASSERT_TRUE(Menu::exists());
  }
}

}  // namespace
