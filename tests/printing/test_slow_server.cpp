// A print server that answers slowly, through a proxy of the test's own in
// front of a print server of the test's own: both printers print when each
// answer comes in time however long the questions take together, give the
// server's message when one does not, and stop at once when the user says
// so (中止, Escape, closing the window) without a second wait or a job.
#include "cups_support.h"
#include "input_support.h"
#include "modal_support.h"
#include "printall_support.h"
#include "prnzq_support.h"
#include "proxy_support.h"

#include "platform/clock.h"
#include "printing/ModulePrnter.h"
#include "printing/PrintAll.h"
#include "printing/PrintServer.h"
#include "printing/PrinterSetup.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace testing_support;
using testing_support::cups::PrivateCups;
using testing_support::cups::SlowProxy;

namespace {

const QString kOffice = QStringLiteral("office_pdf");
constexpr const char* kBusyWindow = "frmPrintServerWait";

// The longest gap between two ticks of a 100 ms timer on the window's
// thread while it lives.
class TickWatch {
 public:
  TickWatch() {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { longest = std::max(longest, clock_.restart()); });
    timer_.start(100);
  }
  qint64 longest = 0;

 private:
  QElapsedTimer clock_;
  QTimer timer_;
};

// Counts the busy windows that come up; the first is answered by `stop`
// (when given) at once.
class BusyWindows {
 public:
  explicit BusyWindows(std::function<void(QWidget*)> stop = {})
      : driver_(
            [this, stop](QWidget* w) {
              if (w->objectName() != QLatin1String(kBusyWindow)) return;
              ++shown;
              if (shown == 1 && stop) {
                pressedAt.start();
                stop(w);
              } else if (shown > 1) {
                w->hide();  // a second wait: a failure the test reports
              }
            },
            ModalOptions{0, 0, 60000}) {}
  int shown = 0;
  QElapsedTimer pressedAt;  // since the first one was answered

 private:
  ModalDriver driver_;
};

class SlowServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cups = std::make_unique<PrivateCups>();
    if (!cups->ok()) GTEST_SKIP() << "no print server of the test's own: " << cups->why().toStdString();
    ASSERT_TRUE(cups->addQueue(kOffice)) << cups->lastOutput().toStdString();
    proxy = std::make_unique<SlowProxy>(cups->port(), 0);
    ASSERT_TRUE(proxy->ok());
    // The program asks through the proxy.
    qputenv("CUPS_SERVER", proxy->address());
    cupsSetServer(proxy->address().constData());
    clk::setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    printall::writeTitle(files.dir.file("TITL.DAT"), "ZQ登録一覧表");
    printall::writeList(files.dir.file("hyou.vsg"), {3, 1, 2});
    ModulePrnter::PrnSettei = {};
    ASSERT_TRUE(ModulePrnter::selectPrinter(kOffice));
  }
  void TearDown() override {
    forms::FormInstance<PrintAll>::unload();
    if (layout) layout_printer::closePrinter(layout);
    flushDeletes();
    if (proxy) proxy->setDelay(0);
    ModulePrnter::PrnSettei = {};
    if (cups && cups->ok()) {
      EXPECT_TRUE(ModulePrnter::selectPrinter(ModulePrnter::kPdfPrinterName));
    }
    clk::reset();
    proxy.reset();
    cups.reset();
  }

  // The jobs the server knows, asked of it directly.
  size_t jobCount() {
    cupsSetServer(cups->server().toLatin1().constData());
    const size_t n = cups->jobs().size();
    cupsSetServer(proxy->address().constData());
    return n;
  }

  PrintAll* openList() { return printall::openShownList(); }
  // The server answering again: the program's questions still out have
  // ended and a new one is answered.
  void settle() {
    proxy->setDelay(0);
    QString problem = QStringLiteral("?");
    QDeadlineTimer deadline(30000);
    while (!problem.isEmpty() && !deadline.hasExpired()) ModulePrnter::systemPrinterNames(&problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
  }
  frmPrnZQ* openLayout() {
    layout = layout_printer::openPrinter(0);
    if (!layout) return nullptr;
    layout->TextPRNNM->setEditText(kOffice);
    layout->show();
    EXPECT_TRUE(activate(layout));
    return layout;
  }

  std::unique_ptr<PrivateCups> cups;
  std::unique_ptr<SlowProxy> proxy;
  layout_printer::PrinterFiles files;
  QPointer<frmPrnZQ> layout;
};

// Each answer 1 s and 3.5 s late: both printers print exactly one job, the
// window's timers running throughout; 6 s late: the server's message, and
// no job.
TEST_F(SlowServerTest, EachQuestionHasItsOwnTime) {
  PrintAll* list = openList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->LabelPrinter->text(), kOffice);
  ASSERT_NE(openLayout(), nullptr);
  DialogRecorder seams(files.dir.file("unused.pdf"));
  struct Case {
    int delayMs;
    bool prints;
  } cases[] = {{1000, true}, {3500, true}, {6000, false}};
  for (const Case& c : cases) {
    struct Printer {
      const char* name;
      QWidget* form;
      QPushButton* button;
    } printers[] = {{"list", list, list->PrintBtn}, {"layout", layout, layout->Command2}};
    for (const Printer& p : printers) {
      SCOPED_TRACE(::testing::Message() << p.name << ", answers " << c.delayMs << " ms late");
      proxy->setDelay(0);
      const size_t before = jobCount();
      proxy->setDelay(c.delayMs);
      ASSERT_TRUE(activate(p.form));
      MsgBoxRecorder boxes;
      TickWatch ticks;
      clickOn(p.button);
      EXPECT_LT(ticks.longest, 500);
      QStringList texts;
      for (const auto& call : boxes.calls) texts << call.text;
      // The layout printer asks for the paper first.
      if (p.form == layout && !texts.isEmpty()) texts.removeFirst();
      proxy->setDelay(0);
      if (c.prints) {
        EXPECT_TRUE(texts.isEmpty()) << texts.join(" / ").toStdString();
        QDeadlineTimer deadline(30000);
        while (jobCount() < before + 1 && !deadline.hasExpired()) QTest::qWait(50);
        EXPECT_EQ(jobCount(), before + 1);
      } else {
        EXPECT_EQ(texts, QStringList{kOffice + " に印刷できませんでした。\r\n" + PrintServer::kNoAnswer});
        EXPECT_EQ(jobCount(), before);
      }
    }
  }
}

// The printer chosen for each printer (the list printer's current printer,
// the printer named in the layout) stays chosen when the print server is
// down on opening: shown as it is, said once, and 印刷実行 gives the
// server's message and makes no job. With the server running nothing is
// said and one job comes; "PDF" needs no server and is opened without a word.
TEST_F(SlowServerTest, ChosenPrinterStaysChosenWhenTheServerIsDown) {
  const QString paperQuestion = QStringLiteral("用紙を準備して下さい。");
  DialogRecorder seams(files.dir.file("unused.pdf"));
  struct Case {
    bool layoutPrinter;
    bool pdf;
    bool serverDown;
  } cases[] = {{false, false, true}, {false, false, false}, {false, true, true},
               {true, false, true},  {true, false, false},  {true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.layoutPrinter ? "layout printer" : "list printer") << ", "
                                      << (c.pdf ? "PDF" : "a queue") << ", server "
                                      << (c.serverDown ? "down" : "running"));
    const QString chosen = c.pdf ? ModulePrnter::kPdfPrinterName : kOffice;
    // The layout printer prints on its layout's printer; the program's
    // current printer is "PDF" then, as on a machine whose server was down
    // from the start.
    runSqlScript(files.layoutDb(0), QStringLiteral("UPDATE DATA基本 SET PrnNM = '%1';").arg(chosen));
    ASSERT_TRUE(ModulePrnter::selectPrinter(c.layoutPrinter ? ModulePrnter::kPdfPrinterName : chosen));
    const size_t before = jobCount();
    {
      std::unique_ptr<cups::StoppedServer> down;
      if (c.serverDown) down = std::make_unique<cups::StoppedServer>();
      MsgBoxRecorder boxes;
      QWidget* form = nullptr;
      QPushButton* print = nullptr;
      QString shown;
      if (c.layoutPrinter) {
        layout = layout_printer::openPrinter(0);
        ASSERT_TRUE(layout);
        layout->show();
        ASSERT_TRUE(activate(layout));
        form = layout;
        print = layout->Command2;
        shown = layout->TextPRNNM->currentText();
      } else {
        PrintAll* list = openList();
        ASSERT_NE(list, nullptr);
        form = list;
        print = list->PrintBtn;
        shown = list->LabelPrinter->text();
      }
      EXPECT_EQ(shown, chosen);
      QStringList opening;
      for (const auto& call : boxes.calls) opening << call.text;
      if (c.serverDown && !c.pdf)
        EXPECT_EQ(opening, QStringList{PrintServer::kNoConnection});
      else
        EXPECT_TRUE(opening.isEmpty()) << opening.join(" / ").toStdString();
      if (!c.pdf) {
        boxes.calls.clear();
        ASSERT_TRUE(activate(form));
        clickOn(print);
        QStringList texts;
        for (const auto& call : boxes.calls)
          if (!call.text.startsWith(paperQuestion)) texts << call.text;
        if (c.serverDown)
          EXPECT_EQ(texts, QStringList{kOffice + " に印刷できませんでした。\r\n" + PrintServer::kNoConnection});
        else
          EXPECT_TRUE(texts.isEmpty()) << texts.join(" / ").toStdString();
      }
      forms::FormInstance<PrintAll>::unload();
      if (layout) layout_printer::closePrinter(layout);
      flushDeletes();
    }
    const size_t expected = before + (c.serverDown || c.pdf ? 0 : 1);
    QDeadlineTimer deadline(30000);
    while (jobCount() < expected && !deadline.hasExpired()) QTest::qWait(50);
    EXPECT_EQ(jobCount(), expected);
  }
}

}  // namespace

namespace {

enum class Stop { Click, Escape, Close };
enum class Command { Print, Setup, Paper, Open };
const char* nameOf(Stop s) { return s == Stop::Click ? "中止" : s == Stop::Escape ? "Escape" : "close"; }
const char* nameOf(Command c) {
  switch (c) {
    case Command::Print:
      return "印刷実行";
    case Command::Setup:
      return "set-up";
    case Command::Paper:
      return "用紙設定";
    default:
      return "opening";
  }
}

// Ends a busy window's wait as the user does: 中止 clicked, Escape, or the
// request to close `target`'s window.
std::function<void(QWidget*)> stopper(Stop how, const std::function<QWidget*()>& target) {
  return [how, target](QWidget* busy) {
    switch (how) {
      case Stop::Click:
        clickOn(busy->findChild<QPushButton*>(QStringLiteral("cmdAbort")));
        break;
      case Stop::Escape:
        pressKey(busy, Qt::Key_Escape);
        break;
      case Stop::Close:
        windowOf(target())->close();
        break;
    }
  };
}

class StopTest : public SlowServerTest {
 protected:
  // Runs `command` of the printer (`form` opens it, `setupButton` and
  // `printButton` of it) against a server that never answers, ended by
  // `how`: the wait ends within 2 s of the press, no second busy window
  // comes, nothing is said and no job is made, then or after the server
  // comes back; a closed window closes.
  void expectStops(Command command, Stop how, const std::function<QWidget*()>& open,
                   const std::function<QPushButton*(QWidget*)>& setupButton,
                   const std::function<QPushButton*(QWidget*)>& printButton) {
    SCOPED_TRACE(::testing::Message() << nameOf(command) << " ended by " << nameOf(how));
    settle();
    const size_t before = jobCount();
    MsgBoxRecorder boxes;
    DialogRecorder seams(files.dir.file("unused.pdf"));
    QPointer<QWidget> form;
    if (command != Command::Open) {
      form = open();
      ASSERT_TRUE(form);
    }
    QPointer<QWidget> setup;
    const auto target = [&]() -> QWidget* { return command == Command::Paper ? setup.data() : form.data(); };
    int setupsSeen = 0;
    {
      std::unique_ptr<BusyWindows> busy;
      if (command != Command::Paper) {
        proxy->setDelay(SlowProxy::kNever);
        busy = std::make_unique<BusyWindows>(stopper(how, target));
      }
      ModalDriver setupDialog(modalOf<PrinterSetupDialog>, [&](PrinterSetupDialog* d) {
        ++setupsSeen;
        if (command != Command::Paper) {
          pressKey(d, Qt::Key_Escape);
          return;
        }
        setup = d;
        proxy->setDelay(SlowProxy::kNever);
        busy = std::make_unique<BusyWindows>(stopper(how, target));
        clickOn(d->cmdPaper);
        EXPECT_EQ(busy->shown, 1);
        EXPECT_LT(busy->pressedAt.elapsed(), 2000);
        EXPECT_EQ(seams.printerCalls, 0);  // no page set-up
        if (d->isVisible()) pressKey(d, Qt::Key_Escape);
      });
      switch (command) {
        case Command::Open:
          form = open();
          EXPECT_TRUE(form);
          break;
        case Command::Print:
          clickOn(printButton(form));
          break;
        default:
          clickOn(setupButton(form));
          break;
      }
      if (command != Command::Paper) {
        EXPECT_EQ(busy->shown, 1);
        EXPECT_LT(busy->pressedAt.elapsed(), 2000);
      }
      EXPECT_EQ(setupsSeen, command == Command::Paper ? 1 : 0);
    }
    // The layout printer asks for the paper before it prints.
    QStringList texts;
    for (const auto& call : boxes.calls)
      if (!call.text.startsWith(QStringLiteral("用紙を準備して下さい。"))) texts << call.text;
    EXPECT_TRUE(texts.isEmpty()) << texts.join(" / ").toStdString();
    if (how == Stop::Close && command != Command::Paper) {
      QDeadlineTimer deadline(10000);
      while (form && form->isVisible() && !deadline.hasExpired()) QTest::qWait(20);
      EXPECT_TRUE(!form || !form->isVisible());
    }
    // The server back: the program's questions still out have ended, and
    // the jobs are counted after them.
    settle();
    EXPECT_EQ(jobCount(), before);
    forms::FormInstance<PrintAll>::unload();
    if (layout) layout_printer::closePrinter(layout);
    flushDeletes();
  }
};

TEST_F(StopTest, ListPrinterStopsAtOnce) {
  const auto open = [this]() -> QWidget* { return openList(); };
  const auto setup = [](QWidget* f) { return static_cast<PrintAll*>(f)->Command1; };
  const auto print = [](QWidget* f) { return static_cast<PrintAll*>(f)->PrintBtn; };
  for (Command c : {Command::Print, Command::Setup, Command::Paper})
    for (Stop s : {Stop::Click, Stop::Escape, Stop::Close}) expectStops(c, s, open, setup, print);
}

TEST_F(StopTest, LayoutPrinterStopsAtOnce) {
  const auto open = [this]() -> QWidget* { return openLayout(); };
  const auto setup = [](QWidget* f) { return static_cast<frmPrnZQ*>(f)->Command6; };
  const auto print = [](QWidget* f) { return static_cast<frmPrnZQ*>(f)->Command2; };
  for (Command c : {Command::Print, Command::Setup, Command::Paper, Command::Open})
    for (Stop s : {Stop::Click, Stop::Escape, Stop::Close}) {
      if (c == Command::Open && s == Stop::Close) continue;  // no window shown yet
      expectStops(c, s, open, setup, print);
    }
}

// 中止 on a slow server, then 印刷実行 again at once: one job, and no word
// of the server.
TEST_F(StopTest, PrintAgainAfterStopPrintsOnce) {
  PrintAll* list = openList();
  ASSERT_NE(list, nullptr);
  DialogRecorder seams(files.dir.file("unused.pdf"));
  const size_t before = jobCount();
  proxy->setDelay(1000);
  MsgBoxRecorder boxes;
  {
    BusyWindows busy(stopper(Stop::Click, {}));
    clickOn(list->PrintBtn);
    EXPECT_EQ(busy.shown, 1);
  }
  clickOn(list->PrintBtn);
  EXPECT_TRUE(boxes.calls.empty());
  proxy->setDelay(0);
  QDeadlineTimer deadline(30000);
  while (jobCount() < before + 1 && !deadline.hasExpired()) QTest::qWait(50);
  settle();
  EXPECT_EQ(jobCount(), before + 1);
}

}  // namespace

namespace {

// The job handed to the server gets no answer in time, or 中止 ends the
// wait for it: the message says the job may have reached the server, and
// nothing is sent again.
TEST_F(SlowServerTest, UnansweredJobMayHaveReachedTheServer) {
  PrintAll* list = openList();
  ASSERT_NE(list, nullptr);
  for (const bool stopped : {true, false}) {
    SCOPED_TRACE(stopped ? "中止" : "no answer");
    const size_t before = jobCount();
    proxy->holdJobs(true);
    MsgBoxRecorder boxes;
    {
      // 中止 once the job is on its way (a question before it may show a
      // busy window of its own on a busy machine).
      const int held = proxy->jobsHeld();
      int stops = 0;
      ModalDriver busy(
          [&](QWidget* w) {
            if (!stopped || w->objectName() != QLatin1String(kBusyWindow) || proxy->jobsHeld() == held)
              return;
            ++stops;
            clickOn(w->findChild<QPushButton*>(QStringLiteral("cmdAbort")));
          },
          ModalOptions{0, 0, 60000});
      clickOn(list->PrintBtn);
      EXPECT_EQ(stops, stopped ? 1 : 0);
    }
    proxy->holdJobs(false);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text.split(QRegularExpression("\r?\n")),
              (QStringList{kOffice + " に印刷できませんでした。",
                           stopped ? QStringLiteral("印刷を中止しました。") : PrintServer::kNoAnswer,
                           "印刷データはプリントサーバーに届いている場合があります。"}));
    settle();
    EXPECT_LE(jobCount(), before + 1);  // never sent twice
  }
}

}  // namespace
