// Driving the estimate sheet in tests. Uses the estimate and printing
// layers; include it from tests of the estimate layer and above.
#pragma once

#include "estimate/frmZQ.h"
#include "printing/frmPrnMenu.h"
#include "input_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace testing_support {

// Runs `press` and closes the print menu it opens with `close` (by default
// a click on its "終了"); whether one was shown. The menu is looked for
// until the press returns, so that work done before the menu opens cannot
// leave it open and the test waiting on it.
inline bool closingPrintMenu(const std::function<void()>& press,
                             const std::function<void(frmPrnMenu*)>& close = {}) {
  bool menuShown = false;
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<frmPrnMenu*>(QApplication::activeModalWidget());
    if (!menu || menuShown) return;
    menuShown = true;
    look.stop();
    if (close) close(menu);
    if (forms::FormInstance<frmPrnMenu>::exists() && menu->isVisible())
      QTest::mouseClick(menu->Command3, Qt::LeftButton);  // never left open
  });
  look.start();
  press();
  look.stop();
  QCoreApplication::processEvents();
  return menuShown;
}

// Presses the sheet's "印刷(保存)" and, once the print menu it opens is up,
// lets `answer` act on it, then closes it when it is still open; whether one
// was shown.
inline bool saveAndAnswerPrintMenu(ZQSheet* f, const std::function<void(frmPrnMenu*)>& answer) {
  return closingPrintMenu([f] { QTest::mouseClick(f->Command2, Qt::LeftButton); }, answer);
}

// The same, closing the menu at once.
inline bool saveAndClosePrintMenu(ZQSheet* f) { return saveAndAnswerPrintMenu(f, {}); }

// Enter in the staff box (given the focus by a click) moves on to the
// trade-in maker box with its page brought forward: what the user types
// next lands in a box on screen. Keys go through the window.
inline void expectStaffEnterShowsTheMakerBox(ZQSheet* f) {
  ASSERT_FALSE(f->cmbメーカー名->isVisible());  // its page lies behind another
  clickOn(f->Combo2->lineEdit());
  ASSERT_EQ(focusIn(f), f->Combo2);
  pressKey(f, Qt::Key_Return);
  EXPECT_EQ(focusIn(f), f->cmbメーカー名);
  EXPECT_TRUE(f->cmbメーカー名->isVisible());
  const QString before = f->cmbメーカー名->currentText();
  typeText(f, QStringLiteral("X"));
  EXPECT_EQ(f->cmbメーカー名->currentText().size(), before.size() + 1);
  EXPECT_TRUE(f->cmbメーカー名->currentText().contains(u'X'));
}

}  // namespace testing_support
