// A print server that does not answer, or is not there, never holds the
// program: both printers open and print to "PDF" without one; printing on
// a system printer and the printer set-up answer within five seconds with
// the server's message while the window goes on painting; the busy window's
// 中止 ends the wait.
#include "cups_support.h"
#include "input_support.h"
#include "modal_support.h"
#include "printall_support.h"
#include "prnzq_support.h"

#include "platform/clock.h"
#include "printing/ModulePrnter.h"
#include "printing/PrintAll.h"
#include "printing/PrintServer.h"
#include "printing/PrinterSetup.h"

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace testing_support;
using testing_support::cups::PrivateCups;

namespace {

// One question's time, and a little.
constexpr qint64 kAnswerMs = PrintServer::kRequestMs + 1500;
const QString kOffice = QStringLiteral("office_pdf");

enum class Fault { Hangs, Down };
QString messageOf(Fault f) { return f == Fault::Hangs ? PrintServer::kNoAnswer : PrintServer::kNoConnection; }
std::string faultName(const ::testing::TestParamInfo<Fault>& i) {
  return i.param == Fault::Hangs ? "Hangs" : "Down";
}

// The program pointed at a print server that accepts and never answers, or
// at an address where none listens (no cupsd at all).
class FaultyServer {
 public:
  explicit FaultyServer(Fault f) {
    quint16 port = PrivateCups::unusedPort();
    if (f == Fault::Hangs) {
      EXPECT_GE(PrivateCups::hungListener(0, &port), 0);
    }
    const QByteArray address = "127.0.0.1:" + QByteArray::number(port);
    qputenv("CUPS_SERVER", address);
    cupsSetServer(address.constData());
  }
  ~FaultyServer() {
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
  }
};

// Asks a window to repaint every 100 ms and counts the paints it gets.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* w) : w_(w) {
    w->installEventFilter(this);
    QObject::connect(&timer_, &QTimer::timeout, [w] { w->update(); });
    timer_.start(100);
  }
  int paints = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == w_ && e->type() == QEvent::Paint) ++paints;
    return false;
  }

 private:
  QWidget* w_;
  QTimer timer_;
};

// Records each message with the time it came.
struct TimedMessages {
  QElapsedTimer clock;
  QStringList texts;
  std::vector<qint64> at;
  TimedMessages() {
    clock.start();
    ui::setMsgBoxHandler([this](const ui::MsgBoxCall& c) {
      texts << c.text;
      at.push_back(clock.elapsed());
      return static_cast<int>(ui::vbOK);
    });
  }
  ~TimedMessages() { ui::setMsgBoxHandler({}); }
};

// A printer's set-up command: its window and its button.
struct SetupCommand {
  QWidget* form;
  QPushButton* button;
};

// Answers the busy window: 中止 by a mouse click, or Escape by a key.
ModalDriver abortBusyWindow(bool byKey, bool* seen) {
  return ModalDriver([byKey, seen](QWidget* w) {
    if (w->objectName() != QLatin1String("frmPrintServerWait")) return;
    *seen = true;
    auto* stop = w->findChild<QPushButton*>(QStringLiteral("cmdAbort"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), "中止");
    if (byKey)
      pressKey(w, Qt::Key_Escape);
    else
      clickOn(stop);
  });
}

class PrintServerTest : public ::testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    clk::setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    printall::writeTitle(files.dir.file("TITL.DAT"), "ZQ登録一覧表");
    printall::writeList(files.dir.file("hyou.vsg"), {3, 1, 2});
  }
  void TearDown() override {
    forms::FormInstance<PrintAll>::unload();
    flushDeletes();
    clk::reset();
  }
  PrintAll* openList() {
    PrintAll* f = forms::FormInstance<PrintAll>::instance();
    f->load();
    return f->isUnloaded() ? nullptr : f;
  }

  layout_printer::PrinterFiles files;
};

// Without a print server that answers, both printers open and print to
// "PDF". Where the server hangs, the first question's busy window (of the
// list printer's opening, or of the layout printer's when the list printer
// has its printer already) is ended by Escape; the rest wait their time.
TEST_P(PrintServerTest, PdfNeedsNoPrintServer) {
  FaultyServer server(GetParam());
  MsgBoxRecorder boxes;
  DialogRecorder seams(files.dir.file("list.pdf"));

  bool busySeen = false;
  QElapsedTimer clock;
  clock.start();
  ModalDriver stop = abortBusyWindow(true, &busySeen);
  PrintAll* list = openList();
  ASSERT_NE(list, nullptr);
  EXPECT_LT(clock.elapsed(), kAnswerMs);
  EXPECT_EQ(list->LabelPrinter->text(), "PDF");
  list->show();
  ASSERT_TRUE(activate(list));
  clock.restart();
  clickOn(list->PrintBtn);
  EXPECT_LT(clock.elapsed(), kAnswerMs);
  EXPECT_TRUE(QFile::exists(files.dir.file("list.pdf")));
  EXPECT_TRUE(boxes.calls.empty());
  forms::FormInstance<PrintAll>::unload();
  flushDeletes();

  clock.restart();
  QPointer<frmPrnZQ> f = layout_printer::openPrinter(0);
  ASSERT_TRUE(f);
  EXPECT_LT(clock.elapsed(), kAnswerMs);
  EXPECT_EQ(busySeen, GetParam() == Fault::Hangs);
  EXPECT_EQ(f->TextPRNNM->currentText(), "PDF");
  EXPECT_GE(f->TextPRNNM->findText("PDF"), 0);
  f->show();
  ASSERT_TRUE(activate(f));
  seams.filePath = files.dir.file("estimate.pdf");
  clock.restart();
  clickOn(f->Command2);
  EXPECT_LT(clock.elapsed(), kAnswerMs);
  ASSERT_EQ(boxes.calls.size(), 1u);  // the question only
  EXPECT_TRUE(QFile::exists(files.dir.file("estimate.pdf")));
  layout_printer::closePrinter(f);
}

// A system printer chosen in both printers while the server answered; then
// the server hangs or goes. 印刷実行 of either ends within five seconds with
// the server's message and makes no job, the window painting while it
// waits; プリンターの設定 of either says the same and offers "PDF". Where it
// hangs, 中止 (a click) ends a wait at once.
TEST_P(PrintServerTest, SystemPrinterAnswersWithTheServerMessage) {
  auto cups = std::make_unique<PrivateCups>();
  if (!cups->ok()) GTEST_SKIP() << "no print server of the test's own: " << cups->why().toStdString();
  ASSERT_TRUE(cups->addQueue(kOffice));
  ModulePrnter::PrnSettei = {};
  ASSERT_TRUE(ModulePrnter::selectPrinter(kOffice));
  DialogRecorder seams(files.dir.file("list.pdf"));
  PrintAll* list = openList();
  ASSERT_NE(list, nullptr);
  list->show();
  ASSERT_EQ(list->LabelPrinter->text(), kOffice);
  QPointer<frmPrnZQ> layout = layout_printer::openPrinter(0);
  ASSERT_TRUE(layout);
  layout->TextPRNNM->setEditText(kOffice);
  layout->show();

  if (GetParam() == Fault::Hangs)
    ASSERT_TRUE(cups->hang());
  else
    cups->goAway();
  const QString refused = kOffice + " に印刷できませんでした。\r\n" + messageOf(GetParam());
  ASSERT_TRUE(activate(list));
  if (GetParam() == Fault::Hangs) {
    TimedMessages messages;
    bool busySeen = false;
    ModalDriver stop = abortBusyWindow(false, &busySeen);
    clickOn(list->PrintBtn);
    EXPECT_TRUE(busySeen);
    EXPECT_LT(messages.clock.elapsed(), PrintServer::kRequestMs);
  }
  {
    TimedMessages messages;
    PaintWatch watch(list);
    clickOn(list->PrintBtn);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], refused);
    EXPECT_LT(messages.at[0], kAnswerMs);
    if (GetParam() == Fault::Hangs) {
      EXPECT_GE(watch.paints, 5);
    }
  }
  ASSERT_TRUE(activate(layout));
  {
    TimedMessages messages;
    clickOn(layout->Command2);
    ASSERT_EQ(messages.texts.size(), 2);  // the question, then the message
    EXPECT_EQ(messages.texts[1], refused);
    EXPECT_LT(messages.at[1], kAnswerMs);
  }
  EXPECT_TRUE(seams.fileCalls.empty());
  EXPECT_TRUE(cups->outputs().isEmpty());

  // The set-up of each: the message, then "PDF" alone; cancelled.
  const SetupCommand setups[] = {{list, list->Command1}, {layout, layout->Command6}};
  for (const SetupCommand& s : setups) {
    SCOPED_TRACE(s.button->text().toStdString());
    ASSERT_TRUE(activate(s.form));
    QStringList offered;
    TimedMessages messages;
    {
      ModalDriver setup(modalOf<PrinterSetupDialog>, [&](PrinterSetupDialog* d) {
        for (int i = 0; i < d->cboPrinter->count(); ++i) offered << d->cboPrinter->itemText(i);
        pressKey(d, Qt::Key_Escape);
      });
      clickOn(s.button);
      EXPECT_TRUE(setup.seen());
    }
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], messageOf(GetParam()));
    EXPECT_LT(messages.at[0], kAnswerMs);
    EXPECT_EQ(offered, QStringList{"PDF"});
  }
  // Cancelled: the printers stay.
  EXPECT_EQ(list->LabelPrinter->text(), kOffice);
  EXPECT_EQ(layout->TextPRNNM->currentText(), kOffice);
  layout_printer::closePrinter(layout);
}

// The machine's own print server installed (a cupsd.conf in its
// configuration folder) but stopped: printing on a system printer and the
// set-up of both printers give the server's message. The same without the
// cupsd.conf: a machine without a print server, where nothing is said and
// "PDF" prints.
TEST_F(PrintServerTest, InstalledButStoppedServerIsTheServers) {
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "installed" : "not installed");
    cups::StoppedServer server(installed);
    DialogRecorder seams(files.dir.file("estimate.pdf"), true);
    QPointer<frmPrnZQ> layout = layout_printer::openPrinter(0);
    ASSERT_TRUE(layout);
    layout->show();
    ASSERT_TRUE(activate(layout));
    {
      TimedMessages messages;
      layout->TextPRNNM->setEditText(kOffice);
      clickOn(layout->Command2);
      ASSERT_EQ(messages.texts.size(), 2);  // the question, then the message
      EXPECT_EQ(messages.texts[1], kOffice + " に印刷できませんでした。\r\n" +
                                       (installed ? PrintServer::kNoConnection
                                                  : QStringLiteral("プリンターが見つかりません。")));
    }
    {
      TimedMessages messages;
      layout->TextPRNNM->setEditText("PDF");
      clickOn(layout->Command2);
      EXPECT_EQ(messages.texts.size(), 1);  // the question alone
      EXPECT_TRUE(QFile::exists(files.dir.file("estimate.pdf")));
      QFile::remove(files.dir.file("estimate.pdf"));
    }
    PrintAll* list = openList();
    ASSERT_NE(list, nullptr);
    list->show();
    const SetupCommand setups[] = {{list, list->Command1}, {layout, layout->Command6}};
    for (const SetupCommand& s : setups) {
      SCOPED_TRACE(s.button->text().toStdString());
      ASSERT_TRUE(activate(s.form));
      TimedMessages messages;
      ModalDriver setup(modalOf<PrinterSetupDialog>,
                        [&](PrinterSetupDialog* d) { pressKey(d, Qt::Key_Escape); });
      clickOn(s.button);
      EXPECT_TRUE(setup.seen());
      EXPECT_EQ(messages.texts, installed ? QStringList{PrintServer::kNoConnection} : QStringList{});
    }
    forms::FormInstance<PrintAll>::unload();
    layout_printer::closePrinter(layout);
  }
}

INSTANTIATE_TEST_SUITE_P(Server, PrintServerTest, ::testing::Values(Fault::Hangs, Fault::Down), faultName);

}  // namespace
