// Printing on real print queues (a print server of the test's own with
// cups-pdf queues): an estimate and the list come out on A4 even where the
// queue's own default is Letter, an estimate's job carries its name, a
// queue that refuses jobs or has gone gives "<printer> に印刷できませんでした。"
// and no file, a queue without A4 gives the paper message, a stopped queue
// holds the job, and the printer set-up of both printers offers the queues
// and prints on the one chosen.
#include "cups_support.h"
#include "input_support.h"
#include "printall_support.h"
#include "prnzq_support.h"

#include "platform/clock.h"
#include "printing/LayoutPrint.h"
#include "printing/ModulePrnter.h"
#include "printing/PrintAll.h"
#include "printing/PrintQueue.h"
#include "printing/PrinterSetup.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPageSetupDialog>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <clocale>
#include <string>

using namespace testing_support;
using LayoutPrint::Result;
using testing_support::cups::PrivateCups;

namespace {

const QString kOffice = QStringLiteral("事務所プリンタ");
const QString kOfficePdf = QStringLiteral("office_pdf");

// The first page's size of a PDF in points, as pdfinfo reads it.
QSizeF pageSizeOf(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  p.waitForFinished(30000);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression re(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
  const auto m = re.match(out);
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

void expectA4(const QString& pdf) {
  const QSizeF s = pageSizeOf(pdf);
  EXPECT_NEAR(s.width(), 595.3, 1.5) << pdf.toStdString();
  EXPECT_NEAR(s.height(), 841.9, 1.5) << pdf.toStdString();
}

class CupsPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<PrivateCups>();
    if (!server->ok()) GTEST_SKIP() << "no print server of the test's own: " << server->why().toStdString();
    clk::setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
  }
  void TearDown() override {
    forms::FormInstance<PrintAll>::unload();
    testing_support::flushDeletes();
    // The printer module forgets the queues before the server goes.
    ModulePrnter::PrnSettei = {};
    ASSERT_TRUE(ModulePrnter::selectPrinter(ModulePrnter::kPdfPrinterName));
    clk::reset();
    server.reset();
  }

  // The list printer opened on the sample list, shown and active.
  PrintAll* openList() {
    printall::writeTitle(dir.file("TITL.DAT"), "ZQ登録一覧表");
    printall::writeList(dir.file("hyou.vsg"), {3, 1, 2});
    return printall::openShownList();
  }

  // The layout printer's job of the sample estimate (number 12) on `queue`.
  LayoutPrint::PrintJob estimateJob(const QString& queue) {
    print::samplePrintData(data, 12);
    items = {print::row({"True", "40", "20", "5", "0", "", "6", "133"}),
             print::row({"True", "50", "20", "5", "0", "", "2", "43", "", "1"})};
    LayoutPrint::PrintJob job;
    job.printerName = queue;
    job.marginTop = "-3";
    job.marginLeft = "-3";
    job.title = "ZQお見積書";
    job.items = &items;
    job.data = &data;
    job.user = &user;
    return job;
  }

  std::unique_ptr<PrivateCups> server;
  TempProgramDir dir;
  grid::GridModel data;
  LayoutModel::UserItems user;
  LayoutModel::Layout items;
};

// An estimate prints on A4 whatever paper the queue defaults to, its job
// named "<title>_<number>".
TEST_F(CupsPrintTest, EstimateOnA4WhateverTheQueueDefault) {
  for (const char* paper : {"A4", "Letter"}) {
    SCOPED_TRACE(paper);
    const QString queue = QStringLiteral("estimate_%1").arg(QString::fromLatin1(paper).toLower());
    ASSERT_TRUE(server->addQueue(queue, QString::fromLatin1(paper))) << server->lastOutput().toStdString();
    const QStringList before = server->outputs();
    MsgBoxRecorder boxes;
    EXPECT_EQ(LayoutPrint::Print(estimateJob(queue)), Result::Printed);
    ASSERT_EQ(boxes.calls.size(), 1u);  // the question only
    ASSERT_TRUE(server->waitForJobs());
    QStringList out = server->outputs();
    for (const QString& old : before) out.removeAll(old);
    ASSERT_EQ(out.size(), 1);
    expectA4(out[0]);
    const auto jobs = server->jobs();
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.back().queue, queue);
    EXPECT_EQ(jobs.back().title, "ZQお見積書_00012");
  }
}

// While alive, the desktop's language is Japanese as the print server's
// library reads it (LANG, where the messages' locale is plain C).
class JapaneseDesktop {
 public:
  JapaneseDesktop()
      : lang_(qgetenv("LANG")),
        all_(qgetenv("LC_ALL")),
        messages_(qgetenv("LC_MESSAGES")),
        locale_(std::setlocale(LC_MESSAGES, nullptr)) {
    std::setlocale(LC_MESSAGES, "C");
    qputenv("LANG", "ja_JP.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
  }
  ~JapaneseDesktop() {
    cups::NoServerInstalled::restore("LANG", lang_);
    cups::NoServerInstalled::restore("LC_ALL", all_);
    cups::NoServerInstalled::restore("LC_MESSAGES", messages_);
    std::setlocale(LC_MESSAGES, locale_.c_str());
  }
  JapaneseDesktop(const JapaneseDesktop&) = delete;
  JapaneseDesktop& operator=(const JapaneseDesktop&) = delete;

 private:
  QByteArray lang_, all_, messages_;
  std::string locale_;
};

// A queue past its quota refuses the job: the message gives the server's
// own reason, in Japanese on a Japanese desktop, not its status word.
TEST_F(CupsPrintTest, QuotaRefusalNamesTheServersReason) {
  JapaneseDesktop japanese;
  ASSERT_TRUE(server->addQueue(kOfficePdf));
  // One kilobyte a day: the first job uses it up.
  ASSERT_TRUE(server->run(QStringLiteral("/usr/sbin/lpadmin"),
                          {"-p", kOfficePdf, "-o", "job-quota-period=86400", "-o", "job-k-limit=1"}))
      << server->lastOutput().toStdString();
  {
    MsgBoxRecorder boxes;
    EXPECT_EQ(LayoutPrint::Print(estimateJob(kOfficePdf)), Result::Printed);
  }
  MsgBoxRecorder boxes;
  EXPECT_EQ(LayoutPrint::Print(estimateJob(kOfficePdf)), Result::Refused);
  ASSERT_EQ(boxes.calls.size(), 2u);  // the question, then the refusal
  EXPECT_EQ(boxes.calls[1].text.split(QRegularExpression("\r?\n")),
            (QStringList{kOfficePdf + " に印刷できませんでした。",
                         "プリンターが印刷を受け付けませんでした。（クォータの制限に達しました。）"}));
  EXPECT_EQ(server->jobs().size(), 1u);
}

// The layout printer through its window: a queue that refuses jobs, and
// then one removed while the program runs (it printed there just before),
// each give the message with the cause, print nothing and keep the form
// open; the removed queue leaves the printer list.
TEST_F(CupsPrintTest, LayoutPrinterSaysWhenTheQueueRefuses) {
  ASSERT_TRUE(server->addQueue(kOffice));
  ASSERT_TRUE(server->addQueue(kOfficePdf));
  layout_printer::PrinterFiles files;
  QPointer<frmPrnZQ> f = layout_printer::openPrinter(0);
  ASSERT_TRUE(f);
  f->show();
  ASSERT_TRUE(activate(f));
  ASSERT_TRUE(f->TextPRNNM->findText(kOffice) >= 0);

  // "印刷設定" offers the queues; the one chosen goes into the printer box.
  {
    ModalDriver setup(modalOf<PrinterSetupDialog>, [&](PrinterSetupDialog* d) {
      EXPECT_GE(d->cboPrinter->findText(kOfficePdf), 0);
      for (int i = 0; i < 8 && d->cboPrinter->currentText() != kOfficePdf; ++i) pressKey(d, Qt::Key_Up);
      pressKey(d, Qt::Key_Return);
    });
    clickOn(f->Command6);
    EXPECT_TRUE(setup.seen());
  }
  EXPECT_EQ(f->TextPRNNM->currentText(), kOfficePdf);

  ASSERT_TRUE(server->reject(kOffice));
  f->TextPRNNM->setEditText(kOffice);
  {
    // The question answered by a key, the message by a click.
    MessageBoxAnswerer answers({{QMessageBox::Ok, true}, {QMessageBox::Ok, false}});
    clickOn(f->Command2);
    ASSERT_EQ(answers.asked.size(), 2);
    EXPECT_EQ(answers.asked[1].split(QRegularExpression("\r?\n")),
              (QStringList{kOffice + " に印刷できませんでした。", "プリンターが印刷を受け付けていません。"}));
  }
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(server->jobs().empty());

  // Printed there once, then removed.
  f->TextPRNNM->setEditText(kOfficePdf);
  {
    MessageBoxAnswerer answers({{QMessageBox::Ok, false}});
    clickOn(f->Command2);
    EXPECT_EQ(answers.asked.size(), 1);
  }
  ASSERT_TRUE(server->waitForJobs());
  ASSERT_EQ(server->outputs().size(), 1);
  ASSERT_TRUE(server->deleteQueue(kOfficePdf));
  {
    MessageBoxAnswerer answers({{QMessageBox::Ok, false}, {QMessageBox::Ok, true}});
    clickOn(f->Command2);
    ASSERT_EQ(answers.asked.size(), 2);
    EXPECT_EQ(answers.asked[1].split(QRegularExpression("\r?\n")),
              (QStringList{kOfficePdf + " に印刷できませんでした。", "プリンターが見つかりません。"}));
  }
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(server->outputs().size(), 1);
  EXPECT_EQ(f->TextPRNNM->findText(kOfficePdf), -1);
  EXPECT_GE(f->TextPRNNM->findText(kOffice), 0);
  // The removed queue is no longer the choice.
  EXPECT_EQ(f->TextPRNNM->currentText(), "");
  layout_printer::closePrinter(f);
}

// The layout printer's printer list is read afresh whenever it opens: a
// queue added while the form is open is offered, the list opened by a
// click on its arrow and by Alt+Down; the name in the box stays.
TEST_F(CupsPrintTest, LayoutPrinterListShowsQueuesAddedMeanwhile) {
  layout_printer::PrinterFiles files;
  QPointer<frmPrnZQ> f = layout_printer::openPrinter(0);
  ASSERT_TRUE(f);
  f->show();
  ASSERT_TRUE(activate(f));
  clickOn(f->Command7);           // 書式設定
  f->SSTab1->setCurrentIndex(2);  // 基本設定, where the printer box is
  QComboBox* list = f->TextPRNNM;
  ASSERT_TRUE(list->isVisible());
  ASSERT_EQ(list->currentText(), "PDF");
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "by key" : "by mouse");
    const QString queue = byKey ? kOffice : kOfficePdf;
    ASSERT_EQ(list->findText(queue), -1);
    ASSERT_TRUE(server->addQueue(queue));
    if (byKey) {
      clickOn(list->lineEdit());
      pressKey(list, Qt::Key_Down, Qt::AltModifier);
    } else {
      clickOn(list, QPoint(list->width() - 6, list->height() / 2));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->view()->isVisible(); }, 2000));
    EXPECT_GE(list->findText(queue), 0);
    list->hidePopup();
    EXPECT_EQ(list->currentText(), "PDF");
  }
  layout_printer::closePrinter(f);
}

// The list printer on a queue without A4: the paper message and no job.
// On a queue whose own default is Letter, 用紙設定 opens on the list's A4,
// and OK there keeps it.
TEST_F(CupsPrintTest, ListPrinterKeepsItsPaper) {
  const QString driver = server->letterOnlyDriver();
  ASSERT_FALSE(driver.isEmpty());
  ASSERT_TRUE(server->addQueue(kOfficePdf, "Letter", driver)) << server->lastOutput().toStdString();
  ASSERT_TRUE(server->addQueue(kOffice, "Letter"));
  printall::writeTitle(dir.file("TITL.DAT"), "ZQ登録一覧表");
  printall::writeList(dir.file("hyou.vsg"), {3, 1, 2});
  ModulePrnter::PrnSettei = {};
  ASSERT_TRUE(ModulePrnter::selectPrinter(kOfficePdf));
  PrintAll* f = forms::FormInstance<PrintAll>::instance();
  f->load();
  ASSERT_FALSE(f->isUnloaded());
  f->show();
  ASSERT_TRUE(activate(f));
  ASSERT_EQ(f->LabelPrinter->text(), kOfficePdf);
  {
    MessageBoxAnswerer answers({{QMessageBox::Ok, true}});
    clickOn(f->PrintBtn);
    ASSERT_EQ(answers.asked.size(), 1);
    EXPECT_EQ(answers.asked[0], ModulePrnter::kPaperMessage);
  }
  EXPECT_TRUE(server->jobs().empty());

  // The set-up: the Letter-default queue chosen, its paper set up and OK
  // pressed without a change.
  QString shown, afterPaper;
  {
    ModalDriver pageSetup(modalOf<QPageSetupDialog>,
                          [](QPageSetupDialog* d) { pressKey(d, Qt::Key_Return); });
    ModalDriver setup(modalOf<PrinterSetupDialog>, [&](PrinterSetupDialog* d) {
      d->cboPrinter->setCurrentIndex(d->cboPrinter->findText(kOffice));
      shown = d->lblPaper->text();
      clickOn(d->cmdPaper);
      afterPaper = d->lblPaper->text();
      pressKey(d, Qt::Key_Return);
    });
    clickOn(f->Command1);
    EXPECT_TRUE(setup.seen());
    EXPECT_TRUE(pageSetup.seen());
  }
  EXPECT_TRUE(shown.startsWith("A4")) << shown.toStdString();
  EXPECT_EQ(afterPaper, shown);
  EXPECT_TRUE(ModulePrnter::Printer().pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
}

// What the server says of a queue before printing: an accepting or a
// stopped queue takes jobs; a rejecting or a removed one does not, and why.
TEST_F(CupsPrintTest, QueueStateIsAskedBeforePrinting) {
  ASSERT_TRUE(server->addQueue(kOffice));
  EXPECT_EQ(PrintQueue::refusal(kOffice), std::nullopt);
  ASSERT_TRUE(server->stopQueue(kOffice));
  EXPECT_EQ(PrintQueue::refusal(kOffice), std::nullopt);
  ASSERT_TRUE(server->reject(kOffice));
  EXPECT_EQ(PrintQueue::refusal(kOffice), "プリンターが印刷を受け付けていません。");
  ASSERT_TRUE(server->deleteQueue(kOffice));
  EXPECT_EQ(PrintQueue::refusal(kOffice), "プリンターが見つかりません。");
  EXPECT_EQ(PrintQueue::refusal(QString()), "プリンターが見つかりません。");
}

// A queue that starts refusing between the check and the end of the job:
// the server's refusal of the submission is caught, and nothing is left.
TEST_F(CupsPrintTest, RefusedSubmissionIsCaught) {
  ASSERT_TRUE(server->addQueue(kOfficePdf));
  ASSERT_TRUE(ModulePrnter::selectPrinter(kOfficePdf));
  ModulePrnter::PrintDocument doc(ModulePrnter::Printer());
  QString why;
  ASSERT_TRUE(doc.begin(&why)) << why.toStdString();
  ASSERT_TRUE(server->reject(kOfficePdf));
  doc.painter().drawText(QPointF(1000, 1000), QStringLiteral("見本"));
  EXPECT_FALSE(doc.commit(&why));
  EXPECT_TRUE(doc.refused());
  EXPECT_EQ(why, kOfficePdf + " に印刷できませんでした。\r\nプリンターが印刷を受け付けていません。");
  EXPECT_TRUE(server->jobs().empty());
  EXPECT_TRUE(server->outputs().isEmpty());
}

// A queue that has no A4 paper: the paper message, and no job.
TEST_F(CupsPrintTest, QueueWithoutA4GivesThePaperMessage) {
  const QString driver = server->letterOnlyDriver();
  ASSERT_FALSE(driver.isEmpty());
  ASSERT_TRUE(server->addQueue(kOfficePdf, "Letter", driver)) << server->lastOutput().toStdString();
  MsgBoxRecorder boxes;
  EXPECT_EQ(LayoutPrint::Print(estimateJob(kOfficePdf)), Result::Failed);
  ASSERT_EQ(boxes.calls.size(), 2u);
  EXPECT_EQ(boxes.calls[1].text, ModulePrnter::kPaperMessage);
  EXPECT_TRUE(server->jobs().empty());
}

// A stopped queue that still accepts jobs holds the job: printed, no
// message, nothing on paper yet.
TEST_F(CupsPrintTest, StoppedQueueHoldsTheJob) {
  ASSERT_TRUE(server->addQueue(kOfficePdf));
  ASSERT_TRUE(server->stopQueue(kOfficePdf));
  MsgBoxRecorder boxes;
  EXPECT_EQ(LayoutPrint::Print(estimateJob(kOfficePdf)), Result::Printed);
  EXPECT_EQ(boxes.calls.size(), 1u);  // the question only
  const auto jobs = server->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(jobs[0].completed);
  EXPECT_TRUE(server->outputs().isEmpty());
}

// The list printer: "プリンター設定" offers the queues and "PDF"; the queue
// chosen by keys is shown and the list prints there on A4 although the
// queue defaults to Letter. Refused, then removed, the queue gives the
// message and no file, and the set-up no longer offers it.
TEST_F(CupsPrintTest, ListPrinterPrintsOnTheQueueChosen) {
  ASSERT_TRUE(server->addQueue(kOffice, "Letter"));
  ASSERT_TRUE(server->addQueue(kOfficePdf));
  DialogRecorder seams;
  printall::usePdfPrinter(seams, dir.file("list.pdf"));
  PrintAll* f = openList();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->LabelPrinter->text(), "PDF");

  QStringList offered;
  {
    ModalDriver setup(modalOf<PrinterSetupDialog>, [&](PrinterSetupDialog* d) {
      for (int i = 0; i < d->cboPrinter->count(); ++i) offered << d->cboPrinter->itemText(i);
      EXPECT_EQ(QApplication::focusWidget(), d->cboPrinter);
      for (int i = 0; i < 8 && d->cboPrinter->currentText() != kOffice; ++i) pressKey(d, Qt::Key_Up);
      EXPECT_EQ(d->cboPrinter->currentText(), kOffice);
      pressKey(d, Qt::Key_Return);
    });
    clickOn(f->Command1);
    EXPECT_TRUE(setup.seen());
  }
  EXPECT_TRUE(offered.contains(kOffice));
  EXPECT_TRUE(offered.contains(kOfficePdf));
  EXPECT_EQ(offered.value(offered.size() - 1), "PDF");
  EXPECT_EQ(f->LabelPrinter->text(), kOffice);

  {
    MessageBoxAnswerer none({});
    clickOn(f->PrintBtn);
  }
  EXPECT_TRUE(seams.fileCalls.empty());  // no PDF file asked for
  ASSERT_TRUE(server->waitForJobs());
  const QStringList out = server->outputs();
  ASSERT_EQ(out.size(), 1);
  expectA4(out[0]);
  const auto jobs = server->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, kOffice);
  EXPECT_EQ(jobs[0].title, "一覧表の印刷");

  ASSERT_TRUE(server->reject(kOffice));
  {
    MessageBoxAnswerer answers({{QMessageBox::Ok, true}});
    clickOn(f->PrintBtn);
    ASSERT_EQ(answers.asked.size(), 1);
    EXPECT_EQ(answers.asked[0].split(QRegularExpression("\r?\n")),
              (QStringList{kOffice + " に印刷できませんでした。", "プリンターが印刷を受け付けていません。"}));
  }
  EXPECT_EQ(server->jobs().size(), 1u);
  ASSERT_TRUE(server->deleteQueue(kOffice));
  {
    MessageBoxAnswerer answers({{QMessageBox::Ok, false}});
    clickOn(f->PrintBtn);
    ASSERT_EQ(answers.asked.size(), 1);
    EXPECT_EQ(answers.asked[0].split(QRegularExpression("\r?\n")),
              (QStringList{kOffice + " に印刷できませんでした。", "プリンターが見つかりません。"}));
  }
  EXPECT_FALSE(f->isUnloaded());
  EXPECT_EQ(server->outputs().size(), 1);

  offered.clear();
  {
    ModalDriver setup(modalOf<PrinterSetupDialog>, [&](PrinterSetupDialog* d) {
      for (int i = 0; i < d->cboPrinter->count(); ++i) offered << d->cboPrinter->itemText(i);
      pressKey(d, Qt::Key_Escape);
    });
    clickOn(f->Command1);
  }
  EXPECT_FALSE(offered.contains(kOffice));
  EXPECT_TRUE(offered.contains(kOfficePdf));
}

}  // namespace

namespace {

// A queue that leaves the system while it is the list printer's: its
// refusal says so, 印刷先 then names no printer (never "PDF" in silence),
// and 印刷実行 asks for a printer to be chosen.
TEST_F(CupsPrintTest, ListPrinterForgetsADeletedQueue) {
  ASSERT_TRUE(server->addQueue(kOfficePdf));
  ASSERT_TRUE(ModulePrnter::selectPrinter(kOfficePdf));
  DialogRecorder seams(dir.file("list.pdf"));
  PrintAll* f = openList();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->LabelPrinter->text(), kOfficePdf);
  ASSERT_TRUE(server->deleteQueue(kOfficePdf));
  MsgBoxRecorder boxes;
  clickOn(f->PrintBtn);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, kOfficePdf + " に印刷できませんでした。\r\nプリンターが見つかりません。");
  EXPECT_EQ(f->LabelPrinter->text(), "");
  boxes.calls.clear();
  clickOn(f->PrintBtn);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, "プリンターが選択されていません。\r\nプリンターを選択、設定してください。");
  EXPECT_TRUE(seams.fileCalls.empty());
  EXPECT_TRUE(server->jobs().empty());
}

}  // namespace
