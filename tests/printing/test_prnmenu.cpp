// The print menu: its buttons open the layout printer for the right copy,
// one window at a time on top of the menu, and only "終了" or the close box
// ends the menu.
#include "printing/frmPrnMenu.h"
#include "printing/frmPrnZQ.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Watches the layout printer's windows as they are shown: how many other
// layout printers are visible at that moment, and whether the menu is
// still open beneath.
class ShowWatch : public QObject {
 public:
  explicit ShowWatch(QPointer<frmPrnMenu> menu) : menu_(menu) { qApp->installEventFilter(this); }
  ~ShowWatch() override { qApp->removeEventFilter(this); }
  int shown = 0;
  int othersVisible = 0;
  int menuMissing = 0;
  int notModal = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      if (auto* f = qobject_cast<frmPrnZQ*>(o)) {
        ++shown;
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w != f && qobject_cast<frmPrnZQ*>(w) && w->isVisible()) ++othersVisible;
        if (!menu_ || !menu_->isVisible()) ++menuMissing;
        if (!f->isModal()) ++notModal;
      }
    }
    return false;
  }

 private:
  QPointer<frmPrnMenu> menu_;
};

class PrnMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { frmPrnZQ::openedModes().clear(); }
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Shows the menu modally, runs `drive` once its loop is running, and
  // returns when the menu has closed (or fails after a while).
  void runMenu(const std::function<void(frmPrnMenu*)>& drive) {
    frmPrnMenu* menu = forms::FormInstance<frmPrnMenu>::instance();
    QPointer<frmPrnMenu> guard(menu);
    QTimer::singleShot(0, menu, [menu, drive] { drive(menu); });
    // A safety net: a menu that refuses to close must not hang the test.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [guard] {
      ADD_FAILURE() << "the menu did not close";
      if (guard) guard->unload();
    });
    safety.start(10000);
    EXPECT_EQ(menu->showModal(), QDialog::Rejected);
  }
};

TEST_F(PrnMenuTest, CaptionsAndButtons) {
  frmPrnMenu* menu = forms::FormInstance<frmPrnMenu>::instance();
  EXPECT_EQ(menu->windowTitle(), "印刷");
  const std::pair<const char*, const char*> buttons[] = {
      {"Command1", "見積(控え)印刷"},
      {"Command2", "見積(提示)印刷"},
      {"Command4", "見積（提示・控え）印刷"},
      {"Command3", "終了"}};
  for (const auto& [name, caption] : buttons) {
    auto* b = menu->findChild<QPushButton*>(QString::fromUtf8(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->text(), QString::fromUtf8(caption));
  }
  frmPrnZQ printer;
  EXPECT_EQ(printer.windowTitle(), "見積/契約印刷");
}

// Each print button opens a layout printer for its copy and the menu stays;
// "終了" then closes it.
TEST_F(PrnMenuTest, ButtonsOpenTheLayoutPrinterInOrderAndTheMenuStays) {
  QPointer<frmPrnMenu> menu = forms::FormInstance<frmPrnMenu>::instance();
  ShowWatch watch(menu);
  std::vector<std::vector<int16_t>> afterEach;
  bool stillOpen = true;
  runMenu([&](frmPrnMenu* m) {
    const std::pair<QPushButton*, const char*> clicks[] = {
        {m->Command2, "customer"}, {m->Command1, "office"}, {m->Command1, "office again"},
        {m->Command4, "both"}};
    for (const auto& [button, what] : clicks) {
      QTest::mouseClick(button, Qt::LeftButton);
      afterEach.push_back(frmPrnZQ::openedModes());
      stillOpen = stillOpen && m->isVisible() && !m->isUnloaded();
    }
    QTest::mouseClick(m->Command3, Qt::LeftButton);
  });

  ASSERT_EQ(afterEach.size(), 4u);
  EXPECT_EQ(afterEach[0], (std::vector<int16_t>{0}));
  EXPECT_EQ(afterEach[1], (std::vector<int16_t>{0, 1}));
  EXPECT_EQ(afterEach[2], (std::vector<int16_t>{0, 1, 1}));
  // Both copies: the customer copy first, then the office copy.
  EXPECT_EQ(afterEach[3], (std::vector<int16_t>{0, 1, 1, 0, 1}));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(watch.shown, 5);
  EXPECT_EQ(watch.othersVisible, 0);  // the office copy opens after the other has closed
  EXPECT_EQ(watch.menuMissing, 0);    // each opens on top of the open menu
  EXPECT_EQ(watch.notModal, 0);
  EXPECT_FALSE(forms::FormInstance<frmPrnMenu>::isLoaded());
}

TEST_F(PrnMenuTest, CloseBoxClosesTheMenuWithoutPrinting) {
  runMenu([](frmPrnMenu* m) { m->close(); });
  EXPECT_TRUE(frmPrnZQ::openedModes().empty());
  EXPECT_FALSE(forms::FormInstance<frmPrnMenu>::isLoaded());
}

TEST_F(PrnMenuTest, EndButtonClosesTheMenuWithoutPrinting) {
  runMenu([](frmPrnMenu* m) { QTest::mouseClick(m->Command3, Qt::LeftButton); });
  EXPECT_TRUE(frmPrnZQ::openedModes().empty());
  EXPECT_FALSE(forms::FormInstance<frmPrnMenu>::isLoaded());
}

}  // namespace
