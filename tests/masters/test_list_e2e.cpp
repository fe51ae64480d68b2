// From the list to the stored-estimate sheet and back: F4 after a sort
// opens the estimate shown at the selected row in the real sheet, which is
// changed through its widgets and saved; the database holds the change.
#include "estimate/test_sheet_events_support.h"
#include "masters/frmZQ一覧表.h"
#include "core/frmZQ見積Menu.h"
#include "printing/frmPrnMenu.h"

#include <QTimer>

using namespace sheet_test;

namespace {

class ListToSheet : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    writeStoredEstimate(zq_, QStringLiteral("会場Ａ"), dir_.file("ZQ1234000056.Jpg"));
    db::Database d(zq_);
    d.exec("INSERT INTO \"ZQ見積\" (\"ID\", \"車名\") VALUES (8, '車名Ｂ')");
  }
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    forms::FormInstance<frmZQ一覧表>::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms::FormInstance<frmZQ見積Menu>::unload();
    SheetFixture::TearDown();
  }
};

TEST_F(ListToSheet, F4AfterASortOpensTheShownEstimateWhichIsChangedAndSaved) {
  frmZQ一覧表* list = forms::FormInstance<frmZQ一覧表>::instance();
  list->showModeless();
  QApplication::setActiveWindow(list);
  ASSERT_TRUE(QTest::qWaitForWindowActive(list));
  ASSERT_EQ(list->FGrid->text(1, 0), "8");
  ASSERT_EQ(list->FGrid->text(2, 0), "7");

  // Select estimate 7, then sort by car name: it moves to the first row.
  const QModelIndex at = list->FGrid->model()->index(2, 8);
  QTest::mouseClick(list->FGrid->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->FGrid->visualRect(at).center());
  EXPECT_EQ(list->SelID, 7);
  list->FGrid->setFocus();
  QTest::keyClick(list->FGrid, Qt::Key_F2);
  ASSERT_EQ(list->FGrid->text(1, 0), "7");
  EXPECT_EQ(list->SelRow, 1);

  bool shown = false, menuShown = false;
  QTimer::singleShot(0, [&] {
    auto* sheet = dynamic_cast<frmZQ2*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    shown = true;
    QPointer<frmZQ2> guard(sheet);
    QApplication::setActiveWindow(sheet);
    EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
    EXPECT_EQ(sheet->ACwId, 7);
    EXPECT_EQ(sheet->Text2->text(), "7");
    EXPECT_EQ(sheet->ImNM[2]->value(), 800000);
    typeInto(sheet, sheet->ImNM[2], "90000");
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<frmPrnMenu*>(QApplication::activeModalWidget());
      if (!menu) return;
      menuShown = true;
      QTest::mouseClick(menu->Command3, Qt::LeftButton);
      if (forms::FormInstance<frmPrnMenu>::exists()) menu->unload();
    });
    QTest::mouseClick(sheet->Command2, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (guard) QTest::mouseClick(guard->Command1, Qt::LeftButton);
  });
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] {
    ADD_FAILURE() << "the sheet did not close";
    forms::FormInstance<frmPrnMenu>::unload();
    forms::FormInstance<frmZQ2>::unload();
  });
  safety.start(20000);
  QTest::keyClick(list->FGrid, Qt::Key_F4);
  safety.stop();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(menuShown);
  EXPECT_FALSE(forms::FormInstance<frmZQ2>::exists());
  EXPECT_TRUE(boxes_.calls.empty());

  db::Database d(zq_);
  EXPECT_EQ(d.scalar("SELECT \"見積車輌金額\" FROM \"ZQ見積\" WHERE \"ID\" = 7").number(), 90000);
  EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM \"ZQ見積\"").number(), 2);
  EXPECT_EQ(d.scalar("SELECT \"車名\" FROM \"ZQ見積\" WHERE \"ID\" = 8").toText(), "車名Ｂ");
  // The list is not rebuilt: the change shows the next time it opens.
  EXPECT_EQ(list->FGrid->text(1, 18), "800,000");
  EXPECT_TRUE(list->isVisible());
}

}  // namespace
