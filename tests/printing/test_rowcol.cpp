// "行・列の設定": opened from the list printer's "行列サイズ設定", its boxes show
// the current row's height and column's width; Enter applies a whole number
// 0 to 32767 (typed or pasted) to the current or every row or column; the
// dialog is only hidden, so its options last.
#include "printing/PrintAll.h"
#include "printing/dlgRowCol.h"
#include "printall_support.h"
#include "input_support.h"
#include "modal_support.h"

#include "platform/grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace ts = testing_support;

namespace {

class RowColTest : public ::testing::Test {
 protected:
  ts::TempProgramDir dir;
  ts::MsgBoxRecorder msgs;

  void SetUp() override {
    testing_support::printall::writeList(dir.file("hyou.vsg"), {1, 2, 3, 4, 5, 6});
    form = forms::FormInstance<PrintAll>::instance();
    form->load();
    g = form->vsF;
    for (int r = 0; r < g->rows(); ++r) g->setRowHeight(r, 300 + r);
    for (int c = 0; c < g->cols(); ++c) g->setColWidth(c, 1000 + c);
  }
  void TearDown() override {
    if (forms::FormInstance<dlgRowCol>::exists()) forms::FormInstance<dlgRowCol>::instance()->hide();
    forms::FormInstance<PrintAll>::unload();
    testing_support::flushDeletes();
  }

  // Presses "行列サイズ設定" (by `press`, a plain click on the button when
  // none is given) and runs `drive` on the dialog inside its modal showing;
  // the dialog must be closed by then (a safety net closes it).
  void withDialog(const std::function<void(dlgRowCol*)>& drive, const std::function<void()>& press = {}) {
    ts::ModalDriver dialog(ts::modalOf<dlgRowCol>, [&](dlgRowCol* d) {
      drive(d);
      if (d->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        d->hide();
      }
    });
    if (press)
      press();
    else
      form->findChild<QPushButton*>("Command8")->click();
    EXPECT_TRUE(dialog.seen()) << "no dialog came up";
  }
  // Keys as the user gives them: the box clicked, then the keys through
  // the dialog's window.
  static void focus(QLineEdit* box) {
    if (QApplication::focusWidget() != box) testing_support::clickOn(box);
  }
  static void type(QLineEdit* box, const char* text) {
    focus(box);
    testing_support::typeText(box, QString::fromUtf8(text));
  }
  static void enter(QLineEdit* box) {
    focus(box);
    testing_support::pressKey(box, Qt::Key_Return);
  }
  static void clear(QLineEdit* box) {
    focus(box);
    box->end(false);
    while (!box->text().isEmpty()) testing_support::pressKey(box, Qt::Key_Backspace);
  }

  PrintAll* form = nullptr;
  grid::Grid* g = nullptr;
};

TEST_F(RowColTest, ShowsAndSetsTheCurrentRowAndColumn) {
  g->setCurrent(5, 3);
  withDialog([&](dlgRowCol* d) {
    EXPECT_EQ(d->windowTitle(), "行・列の設定");
    EXPECT_EQ(d->Text1->text(), "305");
    EXPECT_EQ(d->Text2->text(), "1003");
    d->Option2->setChecked(true);
    d->Option4->setChecked(true);
    clear(d->Text1);
    type(d->Text1, "0");
    enter(d->Text1);
    clear(d->Text2);
    type(d->Text2, "2500");
    enter(d->Text2);
    d->findChild<QPushButton*>("Command1")->click();
  });
  EXPECT_EQ(g->model()->rowHeight(5), 0);
  EXPECT_EQ(g->model()->rowHeight(4), 304);
  EXPECT_EQ(g->model()->colWidth(3), 2500);
  EXPECT_EQ(g->model()->colWidth(2), 1002);
  EXPECT_TRUE(msgs.calls.empty());
}

// The key filter: digits that overflow 32767 beep and are refused, letters,
// the minus sign and full-width digits are refused silently.
TEST_F(RowColTest, KeyFilter) {
  g->setCurrent(2, 2);
  withDialog([&](dlgRowCol* d) {
    clear(d->Text1);
    type(d->Text1, "3276");
    EXPECT_EQ(msgs.beeps, 0);
    type(d->Text1, "8");  // 32768
    EXPECT_EQ(d->Text1->text(), "3276");
    EXPECT_EQ(msgs.beeps, 1);
    type(d->Text1, "7");
    EXPECT_EQ(d->Text1->text(), "32767");
    clear(d->Text2);
    type(d->Text2, "a-.");
    d->Text2->insert(QStringLiteral("１"));  // not a key the filter sees
    EXPECT_EQ(msgs.beeps, 1);
    EXPECT_EQ(d->Text2->text(), QStringLiteral("１"));
    d->hide();
  });
}

// Enter checks the box's text again, however it got there: only a whole
// number from 0 to 32767 changes the grid.
TEST_F(RowColTest, EnterTakesOnlyAWholeNumberInRange) {
  const struct {
    QString pasted;
    int expected;  // the current column's width afterwards
  } cases[] = {
      {"-1", 1002},    {"99999", 1002},  {QStringLiteral("１２"), 1002},
      {"", 1002},      {"12.5", 1002},   {" 12", 1002},
      {"32768", 1002}, {"32767", 32767}, {"0", 0},
      {"00120", 120},
  };
  g->setCurrent(1, 2);
  withDialog([&](dlgRowCol* d) {
    d->Option4->setChecked(true);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.pasted.toStdString());
      g->setColWidth(2, 1002);
      d->Text2->setText(c.pasted);  // as a paste leaves it
      enter(d->Text2);
      EXPECT_EQ(g->model()->colWidth(2), c.expected);
    }
    d->hide();
  });
  EXPECT_TRUE(msgs.calls.empty());
}

// "全ての列" and "全ての行" reach every column and row, the fixed ones
// included; after "閉じる" the dialog is only hidden and keeps its options.
TEST_F(RowColTest, AllRowsAndColumnsAndTheOptionsLast) {
  g->setCurrent(2, 2);
  dlgRowCol* first = nullptr;
  withDialog([&](dlgRowCol* d) {
    first = d;
    d->Option1->setChecked(true);
    d->Option3->setChecked(true);
    d->Text1->setText("400");
    enter(d->Text1);
    d->Text2->setText("1500");
    enter(d->Text2);
    d->findChild<QPushButton*>("Command1")->click();
  });
  for (int r = 0; r < g->rows(); ++r) EXPECT_EQ(g->model()->rowHeight(r), 400) << r;
  for (int c = 0; c < g->cols(); ++c) EXPECT_EQ(g->model()->colWidth(c), 1500) << c;
  ASSERT_TRUE(forms::FormInstance<dlgRowCol>::exists());
  EXPECT_FALSE(first->isVisible());

  // A new list printer: the same dialog, the options as they were left, the
  // boxes filled from the new grid.
  forms::FormInstance<PrintAll>::unload();
  testing_support::flushDeletes();
  form = forms::FormInstance<PrintAll>::instance();
  form->load();
  g = form->vsF;
  g->setCurrent(3, 4);
  g->setRowHeight(3, 333);
  withDialog([&](dlgRowCol* d) {
    EXPECT_EQ(d, first);
    EXPECT_TRUE(d->Option1->isChecked());
    EXPECT_TRUE(d->Option3->isChecked());
    EXPECT_EQ(d->Text1->text(), "333");
    // The close box hides it as well.
    d->close();
  });
  EXPECT_TRUE(forms::FormInstance<dlgRowCol>::exists());
  // Leave the options as a fresh program has them.
  first->Option2->setChecked(true);
  first->Option4->setChecked(true);
}

// Shown from a list printer on the screen, the dialog has the list printer's
// window as its owner (transient parent) for each showing and is centred on
// it; the dialog outlives the list printer, and the next list printer owns
// it in turn. Opened by clicks through the windows, closed once by Escape
// and once by a click on "閉じる".
TEST_F(RowColTest, OwnedByTheListPrinterForEachShowing) {
  dlgRowCol* first = nullptr;
  const auto showFromWindow = [&](const std::function<void(dlgRowCol*)>& drive) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    withDialog(
        [&](dlgRowCol* d) {
          EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
          ASSERT_NE(d->windowHandle(), nullptr);
          EXPECT_EQ(d->windowHandle()->transientParent(), form->windowHandle());
          EXPECT_LE((d->frameGeometry().center() - form->frameGeometry().center()).manhattanLength(), 4);
          drive(d);
        },
        [&] { ts::clickOn(form->findChild<QPushButton*>("Command8")); });
  };

  showFromWindow([&](dlgRowCol* d) {
    first = d;
    ts::clickOn(d->Option1);
    ts::clickOn(d->Option3);
    EXPECT_TRUE(d->Option1->isChecked());
    ts::pressKey(d, Qt::Key_Escape);
  });
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->isVisible());
  // Hidden, it belongs to no window.
  EXPECT_EQ(first->windowHandle()->transientParent(), nullptr);

  forms::FormInstance<PrintAll>::unload();
  testing_support::flushDeletes();
  ASSERT_TRUE(forms::FormInstance<dlgRowCol>::exists());
  form = forms::FormInstance<PrintAll>::instance();
  form->load();
  g = form->vsF;
  showFromWindow([&](dlgRowCol* d) {
    EXPECT_EQ(d, first);
    EXPECT_TRUE(d->Option1->isChecked());
    EXPECT_TRUE(d->Option3->isChecked());
    ts::clickOn(d->Command1);
  });
  // Leave the options as a fresh program has them.
  first->Option2->setChecked(true);
  first->Option4->setChecked(true);
}

// At every showing, the first and those after the list printer was closed
// and opened again, the dialog comes up in front of the list printer as the
// active window, so that the keys go to it, even where the window manager
// maps it behind the list printer and leaves that one active (as it did
// from the second showing on). The dialog is closed once by Escape and
// once by a click on "閉じる".
TEST_F(RowColTest, InFrontAndActiveAtEveryShowing) {
  // The window manager's part: once the dialog is on screen, the list
  // printer is made the active window again.
  struct MapsBehind : QObject {
    PrintAll** owner;
    explicit MapsBehind(PrintAll** o) : owner(o) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && qobject_cast<dlgRowCol*>(o)) {
        QTimer::singleShot(0, [w = QPointer<PrintAll>(*owner)] {
          if (!w) return;
          QApplication::setActiveWindow(w);
          if (w->windowHandle()) w->windowHandle()->requestActivate();
        });
      }
      return false;
    }
  } windowManager(&form);
  qApp->installEventFilter(&windowManager);
  for (int showing = 1; showing <= 3; ++showing) {
    SCOPED_TRACE(showing);
    if (showing > 1) {
      forms::FormInstance<PrintAll>::unload();
      testing_support::flushDeletes();
      form = forms::FormInstance<PrintAll>::instance();
      form->load();
      g = form->vsF;
    }
    ASSERT_TRUE(ts::activate(form));
    withDialog(
        [&](dlgRowCol* d) {
          QTest::qWait(20);  // the window manager has had its turn
          EXPECT_EQ(QApplication::activeWindow(), d);
          EXPECT_EQ(QGuiApplication::focusWindow(), d->windowHandle());
          // The keys reach it.
          if (showing == 2) {
            ts::pressKey(d, Qt::Key_Escape);
          } else {
            ts::clickOn(d->Command1);
          }
        },
        [&] { ts::clickOn(form->findChild<QPushButton*>("Command8")); });
  }
  qApp->removeEventFilter(&windowManager);
}

}  // namespace

namespace {

// A dialog loaded for the first time selects "ｶﾚﾝﾄ行" and "ｶﾚﾝﾄ列".
TEST(RowColLoad, CurrentRowAndColumnSelectedAtFirstLoad) {
  dlgRowCol d;
  d.load();
  EXPECT_TRUE(d.Option2->isChecked());
  EXPECT_TRUE(d.Option4->isChecked());
  EXPECT_FALSE(d.Option1->isChecked());
  EXPECT_FALSE(d.Option3->isChecked());
  EXPECT_EQ(d.Option1->text(), "全ての行");
  EXPECT_EQ(d.Option3->text(), "全ての列");
}

// The keyboard road of "行・列の設定": Tab from the height box lands on the
// checked choice of each group, then the width box and "閉じる"; the arrow
// keys change the choice and Tab follows it; Enter applies, Escape closes.
TEST_F(RowColTest, KeyboardRoadEntersEachGroupAtItsCheckedChoice) {
  g->setCurrent(2, 3);
  withDialog([&](dlgRowCol* d) {
    ASSERT_TRUE(testing_support::activate(d));
    testing_support::clickOn(d->Text1);
    EXPECT_EQ(testing_support::tabs(d, 4), (QList<QWidget*>{d->Option2, d->Text2, d->Option4, d->Command1}));
    EXPECT_EQ(testing_support::tabs(d, 2, true), (QList<QWidget*>{d->Option4, d->Text2}));
    testing_support::tabs(d, 1, true);
    ASSERT_EQ(QApplication::focusWidget(), d->Option2);
    testing_support::pressKey(d, Qt::Key_Left);
    EXPECT_TRUE(d->Option1->isChecked());
    testing_support::tabs(d, 1, true);
    EXPECT_EQ(testing_support::tabs(d, 1), QList<QWidget*>{d->Option1});
    testing_support::tabs(d, 1, true);
    ASSERT_EQ(QApplication::focusWidget(), d->Text1);
    d->Text1->selectAll();
    testing_support::typeText(d, "400");
    testing_support::pressKey(d, Qt::Key_Return);
    for (int r = 1; r < g->rows(); ++r) EXPECT_EQ(g->model()->rowHeight(r), 400) << r;
    d->Option2->setChecked(true);  // as the other tests expect it
    testing_support::pressKey(d, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
  });
}

}  // namespace
