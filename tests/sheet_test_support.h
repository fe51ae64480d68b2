// Driving the estimate sheet in tests. Uses the estimate and printing
// layers; include it from tests of the estimate layer and above.
#pragma once

#include "estimate/frmZQ.h"
#include "printing/frmPrnMenu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

namespace testing_support {

// Presses the sheet's "印刷(保存)" and closes the print menu it opens;
// whether one was shown. The menu is looked for until the press returns, so
// that work done before the menu opens cannot leave it open and the test
// waiting on it.
inline bool saveAndClosePrintMenu(frmZQ* f) {
  bool menuShown = false;
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<frmPrnMenu*>(QApplication::activeModalWidget());
    if (!menu || menuShown) return;
    menuShown = true;
    look.stop();
    QTest::mouseClick(menu->Command3, Qt::LeftButton);
  });
  look.start();
  QTest::mouseClick(f->Command2, Qt::LeftButton);
  look.stop();
  QCoreApplication::processEvents();
  return menuShown;
}

}  // namespace testing_support
