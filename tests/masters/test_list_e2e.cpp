// From the list to the stored-estimate sheet and back: F4 after a sort
// opens the estimate shown at the selected row in the real sheet, which is
// changed through its widgets and saved; the database holds the change.
#include "estimate/sheet_fixture_support.h"
#include "masters/frmZQ一覧表.h"
#include "masters/list_support.h"
#include "core/frmZQ見積Menu.h"
#include "printing/frmPrnMenu.h"
#include "sheet_support.h"

#include <QLineEdit>
#include <QMessageBox>

using namespace testing_support;
using namespace testing_support::sheet;
using testing_support::clickOn;
using testing_support::list::clickCell;
using testing_support::list::clickCellThroughWindow;
using testing_support::list::column;
using testing_support::list::highlighted;
using testing_support::list::openList;
using testing_support::list::press;
using testing_support::list::pressIntoModal;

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
    testing_support::flushDeletes();
    forms::FormInstance<frmZQ見積Menu>::unload();
    SheetFixture::TearDown();
  }
};

// F4 after a sort opens the estimate of the highlighted row; changed,
// saved and closed with the mouse, it shows its new amount at once: the
// list is read again, sorted as before, with that estimate still selected.
TEST_F(ListToSheet, F4AfterASortOpensTheShownEstimateWhichIsChangedAndSaved) {
  frmZQ一覧表* list = openList();
  ASSERT_EQ(list->FGrid->text(1, 0), "8");
  ASSERT_EQ(list->FGrid->text(2, 0), "7");

  // Select estimate 7, then sort by car name: it moves to the first row.
  clickCell(list, 2, 8);
  EXPECT_EQ(list->SelID, 7);
  press(list, Qt::Key_F2);
  ASSERT_EQ(list->FGrid->text(1, 0), "7");
  EXPECT_EQ(list->SelRow, 1);

  bool menuShown = false;
  const bool shown = pressIntoModal(list, Qt::Key_F4, [&](QWidget* m) {
    auto* sheet = dynamic_cast<frmZQ2*>(m);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->ACwId, 7);
    EXPECT_EQ(sheet->Text2->text(), "7");
    EXPECT_EQ(sheet->ImNM[2]->value(), 800000);
    typeInto(sheet, sheet->ImNM[2], "90000");
    menuShown = closingPrintMenu([&] { clickOn(sheet->Command2); },
                                 [](frmPrnMenu* menu) { clickOn(menu->Command3); });
    clickOn(sheet->Command1);
  });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(menuShown);
  EXPECT_FALSE(forms::FormInstance<frmZQ2>::exists());
  EXPECT_TRUE(boxes_.calls.empty());

  db::Database d(zq_);
  EXPECT_EQ(d.scalar("SELECT \"見積車輌金額\" FROM \"ZQ見積\" WHERE \"ID\" = 7").number(), 90000);
  EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM \"ZQ見積\"").number(), 2);
  EXPECT_EQ(d.scalar("SELECT \"車名\" FROM \"ZQ見積\" WHERE \"ID\" = 8").toText(), "車名Ｂ");
  // Read again and sorted by car name as before: 7 still first, selected,
  // with the saved amount.
  EXPECT_EQ(column(list, 0), QStringList({"7", "8"}));
  EXPECT_EQ(list->FGrid->text(1, 18), "90,000");
  EXPECT_EQ(highlighted(list), std::vector<int>({1}));
  EXPECT_EQ(list->SelRow, 1);
  EXPECT_EQ(list->SelID, 7);
  EXPECT_EQ(list->FGrid->col(), 8);
  EXPECT_TRUE(list->isVisible());

  // Closed without a save: nothing is read again (the sort of the rows on
  // screen stays, even where the database has changed meanwhile).
  d.exec("UPDATE \"ZQ見積\" SET \"見積車輌金額\" = 5 WHERE \"ID\" = 7");
  EXPECT_TRUE(
      pressIntoModal(list, Qt::Key_F4, [&](QWidget* m) { clickOn(static_cast<frmZQ2*>(m)->Command1); }));
  EXPECT_EQ(list->FGrid->text(1, 18), "90,000");
  EXPECT_EQ(list->SelID, 7);
}

// Whatever moved the highlight, F3 asks about and F4 opens the estimate of
// the highlighted row; each key's release reaches the window it opened.
TEST_F(ListToSheet, F3AndF4ActOnTheHighlightedRowWhateverMovedIt) {
  {
    db::Database d(zq_);
    d.exec("BEGIN");
    for (int id = 10; id < 70; ++id)
      d.exec(QStringLiteral("INSERT INTO \"ZQ見積\" (\"ID\", \"車名\") VALUES (?1, ?2)"),
             {vb::Variant(id), vb::Variant(QStringLiteral("車%1").arg(id))});
    d.exec("COMMIT");
  }
  ui::setMsgBoxHandler({});  // real questions, answered below
  frmZQ一覧表* list = openList();
  const int last = list->FGrid->rows() - 1;
  ASSERT_EQ(last, 62);
  const struct {
    const char* name;
    std::function<void()> move;
    int row;  // 0: anywhere below the first row and above the last
  } moves[] = {
      {"Down at opening", [&] { press(list, Qt::Key_Down); }, 1},
      {"PageDown", [&] { press(list, Qt::Key_PageDown); }, 0},
      {"End", [&] { press(list, Qt::Key_End); }, 0},
      {"Ctrl+End", [&] { press(list, Qt::Key_End, Qt::ControlModifier); }, last},
      {"PageUp", [&] { press(list, Qt::Key_PageUp); }, 0},
      {"Ctrl+Home", [&] { press(list, Qt::Key_Home, Qt::ControlModifier); }, 1},
      {"a click", [&] { clickCellThroughWindow(list, 4, 3); }, 4},
      {"Up", [&] { press(list, Qt::Key_Up); }, 3},
  };
  bool byKey = false;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    m.move();
    const int row = list->FGrid->row();
    if (m.row > 0) {
      EXPECT_EQ(row, m.row);
    } else {
      EXPECT_GT(row, 1);
      EXPECT_LT(row, last);
    }
    EXPECT_EQ(highlighted(list), std::vector<int>({row}));
    const int shownId = list->FGrid->text(row, 0).toInt();
    EXPECT_EQ(list->SelID, shownId);

    QString asked;
    byKey = !byKey;
    EXPECT_TRUE(pressIntoModal(list, Qt::Key_F3, [&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      asked = box->text();
      if (byKey)
        QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
      else
        clickOn(box->button(QMessageBox::No));
    }));
    EXPECT_TRUE(asked.startsWith(QString::number(shownId) + " 番のデータを削除します。"))
        << asked.toStdString();

    int opened = 0;
    EXPECT_TRUE(pressIntoModal(list, Qt::Key_F4, [&](QWidget* w) {
      auto* sheet = dynamic_cast<frmZQ2*>(w);
      ASSERT_NE(sheet, nullptr);
      opened = sheet->Text2->text().toInt();
      clickOn(sheet->Command1);
    }));
    EXPECT_EQ(opened, shownId);
    EXPECT_EQ(list->FGrid->row(), row);
  }
  db::Database d(zq_);
  EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM \"ZQ見積\"").number(), 62);
}

// The list's key handling on its own: F4 acts once, also when the control
// that has the focus ignores the key and the key travels up to the
// parents, while the save's reading of the list has given the focus to the
// grid on the way.
TEST_F(ListToSheet, OneF4OpensOneSheetWhenTheFocusedControlPassesTheKeyOn) {
  frmZQ一覧表* list = openList();
  clickCell(list, 2, 8);
  ASSERT_EQ(list->SelID, 7);
  // A control inside the grid, as an editor in a cell is: it ignores F4.
  auto* inside = new QLineEdit(list->FGrid->viewport());
  inside->setGeometry(0, 0, 60, 20);
  inside->show();
  clickOn(inside);
  ASSERT_EQ(focusIn(list), inside);
  {
    StoredSheetCounter sheets([](frmZQ2* sheet) {
      sheet->ImNM[2]->setValue(93000);
      EXPECT_TRUE(closingPrintMenu([&] { clickOn(sheet->Command2); }));
    });
    QTest::keyPress(list->windowHandle(), Qt::Key_F4);
    testing_support::flushEvents();
    EXPECT_EQ(sheets.count(), 1);
  }
  EXPECT_EQ(list->FGrid->text(list->FGrid->model()->findRow(0, "7", 1), 18), "93,000");
  EXPECT_EQ(focusIn(list), list->FGrid);
}

}  // namespace
