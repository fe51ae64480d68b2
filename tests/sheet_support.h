// Driving the estimate sheet in tests. Uses the estimate and printing
// layers; include it from tests of the estimate layer and above.
#pragma once

#include "core/ModuleZQ.h"
#include "estimate/frmZQ.h"
#include "estimate/frmZQ2.h"
#include "printing/frmPrnMenu.h"
#include "printing/frmPrnZQ.h"
#include "input_support.h"
#include "modal_support.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace testing_support {

// Runs `press` and closes the print menu it opens with `close` (by default
// a click on its "終了"); whether one was shown. The menu is looked for
// until the press returns, so that work done before the menu opens cannot
// leave it open and the test waiting on it.
inline bool closingPrintMenu(const std::function<void()>& press,
                             const std::function<void(frmPrnMenu*)>& close = {}) {
  ModalDriver menu(modalOf<frmPrnMenu>, [&](frmPrnMenu* m) {
    if (close) close(m);
    if (forms::FormInstance<frmPrnMenu>::exists() && m->isVisible())
      QTest::mouseClick(m->Command3, Qt::LeftButton);  // never left open
  });
  press();
  QCoreApplication::processEvents();
  return menu.seen();
}

// Presses the sheet's "印刷(保存)" and, once the print menu it opens is up,
// lets `answer` act on it, then closes it when it is still open; whether one
// was shown.
inline bool saveAndAnswerPrintMenu(ZQSheet* f, const std::function<void(frmPrnMenu*)>& answer) {
  return closingPrintMenu([f] { QTest::mouseClick(f->Command2, Qt::LeftButton); }, answer);
}

// The same, closing the menu at once.
inline bool saveAndClosePrintMenu(ZQSheet* f) { return saveAndAnswerPrintMenu(f, {}); }

// In the print menu, "見積(提示)印刷": the layout printer it opens for the
// customer copy prints ("印刷実行") and is closed ("戻る"). The copies
// (OpMode) of the layout printers that opened, in order.
inline std::vector<int16_t> printCustomerCopy(frmPrnMenu* menu) {
  std::vector<int16_t> printed;
  ModalDriver printer(modalOf<frmPrnZQ>,
                      [&](frmPrnZQ* p) {
                        printed.push_back(p->OpMode);
                        QTest::mouseClick(p->Command2, Qt::LeftButton);
                        QTest::mouseClick(p->Command3, Qt::LeftButton);
                      },
                      {.times = 0});
  QTest::mouseClick(menu->Command2, Qt::LeftButton);
  return printed;
}

// Enter in the staff box (given the focus by a click, a key typed there)
// moves on to the trade-in maker box with its page brought forward and the
// maker shown selected, as Tab enters it: the maker typed next replaces it,
// and leaving by Tab confirms it. Keys go through the window. The sheet
// shows a maker, on a page that lies behind another; `typed` is ASCII.
inline void expectStaffEnterReplacesTheMaker(ZQSheet* f, const QString& typed) {
  const QString shown = f->cmbメーカー名->currentText();
  ASSERT_FALSE(shown.isEmpty());
  ASSERT_FALSE(f->cmbメーカー名->isVisible());
  clickOn(f->Combo2->lineEdit());
  ASSERT_EQ(focusIn(f), f->Combo2);
  pressKey(f, Qt::Key_End);
  typeText(f, QStringLiteral("1"));
  pressKey(f, Qt::Key_Return);
  EXPECT_EQ(focusIn(f), f->cmbメーカー名);
  EXPECT_TRUE(f->cmbメーカー名->isVisible());
  EXPECT_EQ(f->cmbメーカー名->lineEdit()->selectedText(), shown);
  typeText(f, typed);
  EXPECT_EQ(f->cmbメーカー名->currentText(), typed);
  pressKey(f, Qt::Key_Tab);
  EXPECT_NE(focusIn(f), f->cmbメーカー名);
  EXPECT_EQ(ModuleZQ::MitsumoriRec.下取.メーカー, typed);
}

// Counts the stored-estimate sheets that come up modally while it lives
// (opened by F4 in the list, whose release it delivers to the sheet): the
// first is handed to `drive`, each one left open is closed by "終了".
class StoredSheetCounter {
 public:
  explicit StoredSheetCounter(std::function<void(frmZQ2*)> drive = {})
      : drive_(std::move(drive)),
        driver_(modalOf<frmZQ2>,
                [this](frmZQ2* sheet) {
                  QPointer<frmZQ2> guard(sheet);
                  QTest::keyRelease(sheet->windowHandle(), Qt::Key_F4);
                  if (++count_ == 1 && drive_) drive_(sheet);
                  if (guard && !guard->isUnloaded()) clickOn(guard->Command1);
                },
                {.times = 0}) {}
  int count() const { return count_; }

 private:
  std::function<void(frmZQ2*)> drive_;
  int count_ = 0;
  ModalDriver driver_;
};

// In a stored-estimate sheet, by keys through its windows: a new vehicle
// price typed, Tab to "印刷(保存)" and Space, Escape in the print menu; then
// the sheet is closed by Tab to "終了" and Space, or by its close box.
inline void saveNewPriceAndClose(frmZQ2* sheet, const QString& price, bool closeBox) {
  QPointer<frmZQ2> guard(sheet);
  ASSERT_TRUE(activate(sheet));
  clickOn(sheet->ImNM[2]);
  ASSERT_EQ(focusIn(sheet), sheet->ImNM[2]);
  sheet->ImNM[2]->selectAll();
  pressKey(sheet, Qt::Key_Delete);
  typeText(sheet, price);
  for (int i = 0; i < 200 && focusIn(sheet) != sheet->Command2; ++i) pressKey(sheet, Qt::Key_Tab);
  ASSERT_EQ(focusIn(sheet), sheet->Command2);
  EXPECT_TRUE(closingPrintMenu([&] { pressKey(sheet, Qt::Key_Space); },
                               [](frmPrnMenu* menu) { pressKey(menu, Qt::Key_Escape); }));
  ASSERT_TRUE(guard && !guard->isUnloaded());
  ASSERT_TRUE(activate(sheet));
  if (closeBox) {
    sheet->windowHandle()->close();  // the window manager's close
  } else {
    for (int i = 0; i < 200 && focusIn(sheet) != sheet->Command1; ++i) pressKey(sheet, Qt::Key_Tab);
    ASSERT_EQ(focusIn(sheet), sheet->Command1);
    pressKey(sheet, Qt::Key_Space);
  }
  EXPECT_TRUE(!guard || guard->isUnloaded());
}

}  // namespace testing_support
