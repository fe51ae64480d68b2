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
// whether one was shown.
inline bool saveAndClosePrintMenu(frmZQ* f) {
  bool menuShown = false;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<frmPrnMenu*>(QApplication::activeModalWidget());
    if (!menu) return;
    menuShown = true;
    QTest::mouseClick(menu->Command3, Qt::LeftButton);
  });
  QTest::mouseClick(f->Command2, Qt::LeftButton);
  QCoreApplication::processEvents();
  return menuShown;
}

}  // namespace testing_support
