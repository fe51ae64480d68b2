// Closing the list printer: it stores nothing, so its edits are settled
// only once they are on paper. Edits that no completed print has taken make
// "終了" (by key and by mouse), the close box and Escape ask (いいえ the
// default); いいえ keeps the form with the edit, はい closes it. Questions
// are real message boxes, answered by key and by mouse.
#include "printing/PrintAll.h"
#include "printall_support.h"
#include "input_support.h"

#include "platform/clock.h"
#include "platform/grid.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace ts = testing_support;

namespace {

const QString kQuestion = QString::fromUtf8(forms::Form::kUnsavedQuestion);

enum class Way { EndByKey, EndByMouse, CloseBox, Escape };

class PrintAllClosing : public ::testing::Test {
 protected:
  ts::TempProgramDir dir;
  ts::MsgBoxRecorder msgs;
  ts::DialogRecorder seams;

  void SetUp() override {
    clk::setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    ts::printall::usePdfPrinter(seams, dir.file("list.pdf"));
    ts::printall::writeList(dir.file("hyou.vsg"), {3, 1, 2});
    ui::setMsgBoxHandler({});  // the real boxes
  }
  void TearDown() override {
    forms::FormInstance<PrintAll>::unload();
    ts::flushDeletes();
    clk::reset();
  }
  PrintAll* open() {
    PrintAll* f = forms::FormInstance<PrintAll>::instance();
    f->showModeless();
    EXPECT_TRUE(ts::activate(f));
    return f;
  }
  // A cell of the list typed over by keys: clicked, the text typed, Enter.
  static void typeCell(PrintAll* f, int r, int c, const QString& text) {
    grid::Grid* g = f->vsF;
    ts::clickOn(g->viewport(), g->visualRect(g->model()->index(r, c)).center());
    ASSERT_EQ(ts::focusIn(f), g);
    ts::typeText(f, text);
    ts::pressKey(f, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits the editor's text once the key is through
    ts::flushDeletes();
    ASSERT_EQ(g->text(r, c), text);
  }
  // "印刷実行" by Space.
  static void print(PrintAll* f) {
    f->PrintBtn->setFocus(Qt::TabFocusReason);
    ts::pressKey(f, Qt::Key_Space);
  }
  static void closeBy(PrintAll* f, Way way) {
    ASSERT_TRUE(ts::activate(f));
    switch (way) {
      case Way::EndByKey:
        f->Command2->setFocus(Qt::TabFocusReason);
        ts::pressKey(f, Qt::Key_Space);
        break;
      case Way::EndByMouse:
        ts::clickOn(f->Command2);
        break;
      case Way::CloseBox:
        f->windowHandle()->close();  // the window manager's close
        break;
      case Way::Escape:
        ts::pressKey(f, Qt::Key_Escape);
        break;
    }
  }
};

// An edited cell not printed: every way out asks; いいえ keeps the form and
// the edit, はい closes.
TEST_F(PrintAllClosing, EveryWayOutAsksWhileAnEditIsNotPrinted) {
  const struct {
    Way way;
    bool noByKey;
  } cases[] = {{Way::EndByKey, false}, {Way::EndByMouse, true}, {Way::CloseBox, false}, {Way::Escape, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.way));
    QPointer<PrintAll> f = open();
    ASSERT_TRUE(f && !f->isUnloaded());
    typeCell(f, 2, 8, "XYZ");
    {
      ts::MessageBoxAnswerer answers({{QMessageBox::No, c.noByKey}});
      closeBy(f, c.way);
      ASSERT_EQ(answers.asked, QStringList{kQuestion});
    }
    ts::flushDeletes();
    ASSERT_TRUE(f && !f->isUnloaded());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->vsF->text(2, 8), "XYZ");
    {
      ts::MessageBoxAnswerer answers({{QMessageBox::Yes, !c.noByKey}});
      closeBy(f, c.way);
      EXPECT_EQ(answers.asked.size(), 1);
    }
    ts::flushDeletes();
    EXPECT_TRUE(!f || f->isUnloaded());
  }
}

// A cell still in its editor counts at the close box; いいえ keeps it.
TEST_F(PrintAllClosing, ACellBeingTypedCountsAtTheCloseBox) {
  QPointer<PrintAll> f = open();
  ASSERT_TRUE(f && !f->isUnloaded());
  grid::Grid* g = f->vsF;
  ts::clickOn(g->viewport(), g->visualRect(g->model()->index(2, 8)).center());
  ts::typeText(f, "XYZ");  // no Enter: the editor is open
  ASSERT_TRUE(g->viewport()->isAncestorOf(QApplication::focusWidget()));
  {
    ts::MessageBoxAnswerer answers({{QMessageBox::No, true}});
    f->windowHandle()->close();
    EXPECT_EQ(answers.asked.size(), 1);
  }
  ts::flushDeletes();
  ASSERT_TRUE(f && !f->isUnloaded());
  EXPECT_EQ(g->text(2, 8), "XYZ");
}

// Printed edits are settled: the list closes at once; so does a list as
// loaded or only passed through by Tab. A print that did not complete (the
// file dialog cancelled) settles nothing, and an edit after a print asks
// again.
TEST_F(PrintAllClosing, ACompletedPrintSettlesTheEdits) {
  const struct {
    const char* name;
    std::function<void(PrintAll*)> act;
    bool asks;
  } cases[] = {
      {"as loaded", [](PrintAll*) {}, false},
      {"Tab through every control", [](PrintAll* f) { ts::tabs(f, 25); }, false},
      {"edited and printed",
       [](PrintAll* f) {
         typeCell(f, 2, 8, "XYZ");
         f->Command9->click();  // 列削除
         print(f);
         ASSERT_TRUE(QFile::exists(f->property("pdf").toString()));
       },
       false},
      {"edited, the print cancelled",
       [](PrintAll* f) {
         typeCell(f, 2, 8, "XYZ");
         print(f);
       },
       true},
      {"printed, then edited",
       [](PrintAll* f) {
         print(f);
         typeCell(f, 1, 8, "ABC");
       },
       true},
  };
  for (const auto& c : cases) {
    for (const Way way : {Way::EndByMouse, Way::CloseBox, Way::Escape}) {
      SCOPED_TRACE(testing::Message() << c.name << " way " << static_cast<int>(way));
      const QString pdf = dir.file(QStringLiteral("list%1.pdf").arg(static_cast<int>(way)));
      QFile::remove(pdf);
      seams.filePath = QString::fromUtf8(c.name).contains("cancelled") ? QString() : pdf;
      QPointer<PrintAll> f = open();
      ASSERT_TRUE(f && !f->isUnloaded());
      f->setProperty("pdf", pdf);
      c.act(f);
      EXPECT_EQ(f->hasUnprintedEdits(), c.asks);
      ts::MessageBoxAnswerer answers(
          c.asks ? std::vector<ts::MessageBoxAnswerer::Answer>{{QMessageBox::Yes, true}}
                 : std::vector<ts::MessageBoxAnswerer::Answer>{});
      closeBy(f, way);
      ts::flushDeletes();
      EXPECT_EQ(answers.asked.size(), c.asks ? 1 : 0);
      EXPECT_TRUE(!f || f->isUnloaded());
    }
  }
}

}  // namespace
