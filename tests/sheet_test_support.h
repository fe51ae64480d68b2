// Driving the estimate sheet in tests. Uses the estimate and printing
// layers; include it from tests of the estimate layer and above.
#pragma once

#include "estimate/frmZQ.h"
#include "printing/frmPrnMenu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <functional>

namespace testing_support {

// Presses the sheet's "印刷(保存)" and, once the print menu it opens is up,
// lets `answer` act on it, then closes it when it is still open; whether one
// was shown. The menu is looked for until the press returns, so that work
// done before the menu opens cannot leave it open and the test waiting on it.
inline bool saveAndAnswerPrintMenu(ZQSheet* f, const std::function<void(frmPrnMenu*)>& answer) {
  bool menuShown = false;
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<frmPrnMenu*>(QApplication::activeModalWidget());
    if (!menu || menuShown) return;
    menuShown = true;
    look.stop();
    answer(menu);
    if (forms::FormInstance<frmPrnMenu>::exists()) QTest::mouseClick(menu->Command3, Qt::LeftButton);
  });
  look.start();
  QTest::mouseClick(f->Command2, Qt::LeftButton);
  look.stop();
  QCoreApplication::processEvents();
  return menuShown;
}

// The same, closing the menu at once.
inline bool saveAndClosePrintMenu(ZQSheet* f) {
  return saveAndAnswerPrintMenu(f, [](frmPrnMenu*) {});
}

}  // namespace testing_support
