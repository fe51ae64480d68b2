// The layout printer keeps no question for work that is not there: passing
// through every control of the form and of each designer page by Tab
// changes nothing a save would store, and the form closes at once.
#include "input_support.h"
#include "prnzq_support.h"

#include <QMessageBox>
#include <QTabBar>

namespace ts = testing_support;

namespace {

class PrnZQClosing : public ::testing::Test {
 protected:
  void SetUp() override { ui::setMsgBoxHandler({}); }  // the real boxes
  ts::layout_printer::PrinterFiles files;
};

TEST_F(PrnZQClosing, TabThroughEveryControlAsksNothing) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Escape");
    QPointer<frmPrnZQ> f = ts::layout_printer::openPrinter(0);
    ASSERT_TRUE(f);
    ASSERT_TRUE(ts::activate(f));
    ts::clickOn(f->Command7);  // 書式設定
    for (int page = 0; page < f->SSTab1->count(); ++page) {
      QTabBar* bar = f->SSTab1->tabBar();
      ts::clickOn(bar, bar->tabRect(page).center());
      ASSERT_EQ(f->SSTab1->currentIndex(), page);
      ts::pressKey(f, Qt::Key_Tab);
      QWidget* start = ts::focusIn(f);
      ASSERT_NE(start, nullptr);
      int n = 0;
      do {
        ts::pressKey(f, Qt::Key_Tab);
      } while (ts::focusIn(f) != start && ++n < 300);
      ASSERT_LT(n, 300) << "the focus did not come round";
    }
    EXPECT_FALSE(f->designerUnsaved());
    ts::MessageBoxAnswerer none({});
    if (closeBox)
      f->windowHandle()->close();  // the window manager's close
    else
      ts::pressKey(f, Qt::Key_Escape);
    ts::flushDeletes();
    EXPECT_TRUE(none.asked.isEmpty());
    EXPECT_TRUE(!f || f->isUnloaded());
    ts::layout_printer::closePrinter(f);
  }
}

}  // namespace
