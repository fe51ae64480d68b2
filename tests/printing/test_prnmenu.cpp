// The print menu: its buttons open the layout printer for the right copy,
// one window at a time on top of the menu, and only "終了" or the close box
// ends the menu.
#include "printing/frmPrnMenu.h"
#include "printing/frmPrnZQ.h"
#include "prnzq_support.h"
#include "input_support.h"
#include "modal_support.h"
#include "test_support.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Watches the layout printer's windows as they are shown: the copy each was
// opened for (its OpMode and title), how many other layout printers are
// visible at that moment, and whether the menu is still open beneath. Each
// layout printer is closed with its "戻る" button once its loop runs.
class ShowWatch : public QObject {
 public:
  explicit ShowWatch(QPointer<frmPrnMenu> menu)
      : menu_(menu),
        close_(testing_support::modalOf<frmPrnZQ>, [](frmPrnZQ* p) { p->Command3->click(); }, {.times = 0}) {
    qApp->installEventFilter(this);
  }
  ~ShowWatch() override { qApp->removeEventFilter(this); }
  int shown = 0;
  std::vector<std::pair<int16_t, QString>> opened;
  int othersVisible = 0;
  int menuMissing = 0;
  int notModal = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      if (auto* f = qobject_cast<frmPrnZQ*>(o)) {
        ++shown;
        opened.push_back({f->OpMode, f->m_Title});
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
  testing_support::ModalDriver close_;
};

class PrnMenuTest : public ::testing::Test {
 protected:
  testing_support::layout_printer::PrinterFiles files;
  testing_support::MsgBoxRecorder boxes;
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    testing_support::flushDeletes();
  }

  // Shows the menu modally, runs `drive` once its loop is running, and
  // returns when the menu has closed (a menu that refuses to close fails
  // the test after a while, closed by the driver's safety net).
  void runMenu(const std::function<void(frmPrnMenu*)>& drive) {
    frmPrnMenu* menu = forms::FormInstance<frmPrnMenu>::instance();
    testing_support::ModalDriver driver(testing_support::modalOf<frmPrnMenu>, drive, {.timeoutMs = 10000});
    EXPECT_EQ(menu->showModal(), QDialog::Rejected);
  }
};

TEST_F(PrnMenuTest, CaptionsAndButtons) {
  frmPrnMenu* menu = forms::FormInstance<frmPrnMenu>::instance();
  EXPECT_EQ(menu->windowTitle(), "印刷");
  const std::pair<const char*, const char*> buttons[] = {{"Command1", "見積(控え)印刷"},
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
  std::vector<size_t> afterEach;
  bool stillOpen = true;
  runMenu([&](frmPrnMenu* m) {
    const std::pair<QPushButton*, const char*> clicks[] = {{m->Command2, "customer"},
                                                           {m->Command1, "office"},
                                                           {m->Command1, "office again"},
                                                           {m->Command4, "both"}};
    for (const auto& [button, what] : clicks) {
      QTest::mouseClick(button, Qt::LeftButton);
      afterEach.push_back(watch.opened.size());
      stillOpen = stillOpen && m->isVisible() && !m->isUnloaded();
    }
    QTest::mouseClick(m->Command3, Qt::LeftButton);
  });

  // Each click has returned once its layout printers were closed.
  EXPECT_EQ(afterEach, (std::vector<size_t>{1, 2, 3, 5}));
  const QString customer = QStringLiteral("ZQお見積書"), office = QStringLiteral("ZQ見積(控)");
  // Both copies: the customer copy first, then the office copy.
  EXPECT_EQ(watch.opened, (std::vector<std::pair<int16_t, QString>>{
                              {0, customer}, {1, office}, {1, office}, {0, customer}, {1, office}}));
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(watch.shown, 5);
  EXPECT_EQ(watch.othersVisible, 0);  // the office copy opens after the other has closed
  EXPECT_EQ(watch.menuMissing, 0);    // each opens on top of the open menu
  EXPECT_EQ(watch.notModal, 0);
  EXPECT_FALSE(forms::FormInstance<frmPrnMenu>::isLoaded());
}

TEST_F(PrnMenuTest, CloseBoxClosesTheMenuWithoutPrinting) {
  ShowWatch watch(forms::FormInstance<frmPrnMenu>::instance());
  runMenu([](frmPrnMenu* m) { m->close(); });
  EXPECT_EQ(watch.shown, 0);
  EXPECT_FALSE(forms::FormInstance<frmPrnMenu>::isLoaded());
}

TEST_F(PrnMenuTest, EndButtonClosesTheMenuWithoutPrinting) {
  ShowWatch watch(forms::FormInstance<frmPrnMenu>::instance());
  runMenu([](frmPrnMenu* m) { QTest::mouseClick(m->Command3, Qt::LeftButton); });
  EXPECT_EQ(watch.shown, 0);
  EXPECT_FALSE(forms::FormInstance<frmPrnMenu>::isLoaded());
}

TEST_F(PrnMenuTest, EscapeClosesTheMenuAsTheEndButtonDoes) {
  ShowWatch watch(forms::FormInstance<frmPrnMenu>::instance());
  runMenu([](frmPrnMenu* m) {
    QApplication::setActiveWindow(m);
    testing_support::pressKey(m, Qt::Key_Escape);
  });
  EXPECT_EQ(watch.shown, 0);
  EXPECT_FALSE(forms::FormInstance<frmPrnMenu>::isLoaded());
}

// A layout printer that fails while it opens: each button reports it in a
// message naming its procedure, the menu stays open, no printer window is
// left behind, and the next button works again.
TEST_F(PrnMenuTest, AFailingPrinterStopsOnlyThatButton) {
  QPointer<frmPrnMenu> watched = forms::FormInstance<frmPrnMenu>::instance();
  ShowWatch watch(watched);
  auto& show = frmPrnMenu::showPrinter();
  const auto real = show;
  show = [](frmPrnZQ*) { throw db::Error(1, "no such table: 印刷設定 in \"SELECT * FROM 印刷設定\""); };
  runMenu([&](frmPrnMenu* menu) {
    const std::pair<QPushButton*, const char*> buttons[] = {{menu->Command1, "Command1_Click"},
                                                            {menu->Command2, "Command2_Click"},
                                                            {menu->Command4, "Command4_Click"}};
    for (const auto& [button, procedure] : buttons) {
      SCOPED_TRACE(procedure);
      boxes.calls.clear();
      QTest::mouseClick(button, Qt::LeftButton);
      ASSERT_EQ(boxes.calls.size(), 1u);
      const QString text = boxes.calls[0].text;
      EXPECT_TRUE(text.contains(QStringLiteral("(ErrNo:1 %1_Err)").arg(QString::fromUtf8(procedure))))
          << text.toStdString();
      EXPECT_FALSE(text.contains("SELECT")) << text.toStdString();
      EXPECT_TRUE(menu->isVisible());
      testing_support::flushDeletes();
      for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmPrnZQ*>(w) && !static_cast<frmPrnZQ*>(w)->isUnloaded() &&
                     w != forms::FormInstance<frmPrnZQ>::instance());
    }
    frmPrnMenu::showPrinter() = real;
    QTest::mouseClick(menu->Command2, Qt::LeftButton);
    QTest::mouseClick(menu->Command3, Qt::LeftButton);
  });
  show = real;
  ASSERT_EQ(watch.opened.size(), 1u);
  EXPECT_EQ(watch.opened[0].first, 0);
}

}  // namespace

namespace {

// A copy whose layout database is missing: one message naming it, no layout
// printer, and the menu stays usable for the other copy.
TEST_F(PrnMenuTest, ACopyThatCannotOpenLeavesTheMenuUsable) {
  ASSERT_TRUE(QFile::remove(files.layoutDb(1)));
  QPointer<frmPrnMenu> menu = forms::FormInstance<frmPrnMenu>::instance();
  ShowWatch watch(menu);
  bool stillOpen = false;
  runMenu([&](frmPrnMenu* m) {
    QTest::mouseClick(m->Command1, Qt::LeftButton);
    QTest::mouseClick(m->Command2, Qt::LeftButton);
    stillOpen = m->isVisible() && !m->isUnloaded();
    QTest::mouseClick(m->Command3, Qt::LeftButton);
  });
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(boxes.calls[0].text.contains("ZQdata.db")) << boxes.calls[0].text.toStdString();
  EXPECT_EQ(watch.opened, (std::vector<std::pair<int16_t, QString>>{{0, "ZQお見積書"}}));
  EXPECT_TRUE(stillOpen);
}

// The keyboard road of the print menu: Tab over the four buttons in their
// order; Space on a print button opens its layout printer and the menu
// stays; Enter on "終了" closes it.
TEST_F(PrnMenuTest, KeyboardRoadOpensACopyBySpaceAndEndsByEnter) {
  QPointer<frmPrnMenu> menu = forms::FormInstance<frmPrnMenu>::instance();
  ShowWatch watch(menu);
  runMenu([&](frmPrnMenu* m) {
    ASSERT_TRUE(testing_support::activate(m));
    QWidget* first = QApplication::focusWidget();
    ASSERT_EQ(first, m->findChild<QPushButton*>("Command2"));
    const QList<QWidget*> road{m->findChild<QPushButton*>("Command1"), m->findChild<QPushButton*>("Command4"),
                               m->findChild<QPushButton*>("Command3"), first};
    EXPECT_EQ(testing_support::tabs(m, 4), road);
    testing_support::pressKey(m, Qt::Key_Space);  // "見積(提示)印刷"
    EXPECT_EQ(watch.shown, 1);
    ASSERT_TRUE(testing_support::activate(m));
    testing_support::tabs(m, 3);
    ASSERT_EQ(QApplication::focusWidget(), m->findChild<QPushButton*>("Command3"));
    testing_support::pressKey(m, Qt::Key_Return);
  });
  ASSERT_EQ(watch.opened.size(), 1u);
  EXPECT_EQ(watch.opened[0].first, 0);
}

}  // namespace
