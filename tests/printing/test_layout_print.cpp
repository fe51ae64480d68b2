// The printing run: its questions and messages, the printer it prints on,
// A4 portrait whatever the preview shows, a page per print-data row with
// the title on the first only, and nothing written when it does not print.
#include "printing/LayoutPrint.h"
#include "printing/LayoutRender.h"
#include "printing/ModulePrnter.h"
#include "cups_support.h"
#include "render_support.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <gtest/gtest.h>

using namespace testing_support;
using namespace testing_support::print;
using LayoutModel::Layout;
using LayoutModel::LayoutItem;
using LayoutPrint::Result;
using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;

namespace {

class LayoutPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ModulePrnter::selectPrinter(ModulePrnter::kPdfPrinterName));
    samplePrintData(data, 12);
    items = {row({"True", "40", "20", "5", "0", "", "6", "133"}),
             row({"True", "50", "20", "5", "0", "", "2", "43", "", "1"})};
    job.printerName = "PDF";
    job.marginTop = "-3";
    job.marginLeft = "-3";
    job.title = "ZQお見積書";
    job.items = &items;
    job.data = &data;
    job.user = &user;
  }
  void TearDown() override {
    ModulePrnter::setPrinter(std::make_unique<QPrinter>());
    ASSERT_TRUE(ModulePrnter::selectPrinter(ModulePrnter::kPdfPrinterName));
  }
  QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

  TempProgramDir dir;
  MsgBoxRecorder boxes;
  grid::GridModel data;
  LayoutModel::UserItems user;
  Layout items;
  LayoutPrint::PrintJob job;
};

// Each way of not printing: its message, no save dialog where none is due,
// and no file.
TEST_F(LayoutPrintTest, NotPrinting) {
  struct Case {
    const char* name;
    QString printer;
    std::vector<int> answers;
    QString dialogAnswer;
    std::vector<QString> messages;
    int dialogs;
  };
  const std::vector<Case> cases = {
      {"no printer name",
       "",
       {},
       "x.pdf",
       {"プリンターが選択されていません。\r\nプリンターを選択、設定してください。"},
       0},
      {"cancel at the question",
       "PDF",
       {ui::vbCancel},
       "x.pdf",
       {"用紙を準備して下さい。\r\nＯＫで印刷を開始します。", "印刷を中止します。"},
       0},
      {"cancel in the save dialog", "PDF", {}, "", {"用紙を準備して下さい。\r\nＯＫで印刷を開始します。"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.calls.clear();
    boxes.answers.assign(c.answers.begin(), c.answers.end());
    testing_support::DialogRecorder answers(c.dialogAnswer.isEmpty() ? QString() : dir.file(c.dialogAnswer),
                                            true);
    job.printerName = c.printer;
    EXPECT_EQ(LayoutPrint::Print(job), Result::Cancelled);
    ASSERT_EQ(boxes.calls.size(), c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(boxes.calls[i].text, c.messages[i]);
    EXPECT_EQ(static_cast<int>(answers.fileCalls.size()), c.dialogs);
    EXPECT_TRUE(files().isEmpty());
  }
  EXPECT_EQ(boxes.calls[0].icon, ui::vbInformation);
  EXPECT_EQ(boxes.calls[0].buttons, ui::vbOKCancel);
}

// A printer name that matches no printer (here: only by letter case, or a
// printer that has left the system) prints nowhere: the message names the
// printer and the cause, no file is asked for or written. The "PDF" entry's
// save dialog proposes "<title>_<number>.pdf" in the user's documents
// folder, not the program folder.
TEST_F(LayoutPrintTest, UnmatchedPrinterPrintsNothing) {
  const QString pdf = dir.file("out.pdf");
  testing_support::DialogRecorder answers(pdf, true);
  job.printerName = "pdf";
  // A machine without a print server: the printer is not found.
  testing_support::cups::NoServerInstalled noServer;
  EXPECT_EQ(LayoutPrint::Print(job), Result::Refused);
  ASSERT_EQ(boxes.calls.size(), 2u);  // the question, then the message
  EXPECT_EQ(boxes.calls[1].text, "pdf に印刷できませんでした。\r\nプリンターが見つかりません。");
  EXPECT_EQ(boxes.calls[1].icon, ui::vbExclamation);
  EXPECT_TRUE(answers.fileCalls.empty());
  EXPECT_TRUE(files().isEmpty());

  boxes.calls.clear();
  job.printerName = "PDF";
  EXPECT_EQ(LayoutPrint::Print(job), Result::Printed);
  EXPECT_EQ(boxes.calls.size(), 1u);  // the question only
  ASSERT_EQ(answers.fileCalls.size(), 1u);
  EXPECT_EQ(answers.fileCalls[0].dir, ui::proposedSavePath("ZQお見積書_00012.pdf"));
  EXPECT_FALSE(answers.fileCalls[0].dir.startsWith(dir.path()));
  EXPECT_EQ(findWords(pdfWords(pdf), "見本太郎").size(), 1u);
  EXPECT_EQ(files(), QStringList{"out.pdf"});
}

// Every print-data row is a sheet, each with its own values; the title is
// on the first only; the preview's B5 landscape still prints on A4
// portrait; a paper left from the preview does not change that.
TEST_F(LayoutPrintTest, OneSheetPerDataRowOnA4Portrait) {
  LayoutRender::pf_YoushiSet(1, 0.7);  // preview on B5 landscape
  data.setRows(3);
  for (int c = 0; c < data.cols(); ++c) data.setText(2, c, data.text(1, c));
  data.setText(2, 133, "見本花子");
  data.setText(2, 43, "2000000");
  const QString pdf = dir.file("two.pdf");
  testing_support::DialogRecorder answers(pdf, true);
  ASSERT_EQ(LayoutPrint::Print(job), Result::Printed);
  EXPECT_EQ(pdfPageCount(pdf), 2);
  const auto words = pdfWords(pdf);
  auto on = [&](const QString& text) {
    std::vector<int> pages;
    for (const auto& w : findWords(words, text)) pages.push_back(w.page);
    return pages;
  };
  EXPECT_EQ(on("ZQお見積書"), std::vector<int>{1});
  EXPECT_EQ(on("見本太郎"), std::vector<int>{1});
  EXPECT_EQ(on("見本花子"), std::vector<int>{2});
  EXPECT_EQ(on("1,234,567"), std::vector<int>{1});
  EXPECT_EQ(on("2,000,000"), std::vector<int>{2});
  // The same place on both sheets.
  const auto a = findWords(words, "見本太郎"), b = findWords(words, "見本花子");
  EXPECT_NEAR(a[0].xMin, b[0].xMin, 0.5);
  EXPECT_NEAR(a[0].yMin, b[0].yMin, 0.5);
  EXPECT_NEAR(a[0].xMin, 20 * kPtPerMm, 1.4);
  QProcess info;
  info.start("pdfinfo", {pdf});
  info.waitForFinished(20000);
  const QString pdfInfo = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(pdfInfo.contains("595 x 842 pts (A4)")) << pdfInfo.toStdString();
  EXPECT_EQ(ModulePrnter::PrnSettei.PaperSize, ModulePrnter::kPaperA4);
  EXPECT_EQ(ModulePrnter::PrnSettei.Orientation, ModulePrnter::kPortrait);
}

// Print data with no data row prints one sheet with the title alone.
TEST_F(LayoutPrintTest, NoDataRowPrintsTheTitleAlone) {
  data.setRows(1);
  const QString pdf = dir.file("title.pdf");
  testing_support::DialogRecorder answers(pdf, true);
  ASSERT_EQ(LayoutPrint::Print(job), Result::Printed);
  EXPECT_EQ(pdfPageCount(pdf), 1);
  const auto words = pdfWords(pdf);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, "ZQお見積書");
}

// A printer that refuses A4 shows the paper message and prints nothing.
TEST_F(LayoutPrintTest, RefusedPaperPrintsNothing) {
  // The chosen entry's printer takes no paper at all.
  ModulePrnter::adoptPrinter(ModulePrnter::kPdfPrinterName, std::make_unique<NoPaperPrinter>());
  testing_support::DialogRecorder answers(dir.file("x.pdf"), true);
  job.printerName = "PDF";
  EXPECT_EQ(LayoutPrint::Print(job), Result::Failed);
  ASSERT_EQ(boxes.calls.size(), 2u);
  EXPECT_EQ(boxes.calls[1].text, ModulePrnter::kPaperMessage);
  EXPECT_TRUE(answers.fileCalls.empty());
  EXPECT_TRUE(files().isEmpty());
}

// A PDF in a folder that cannot take it: a message, nothing written.
TEST_F(LayoutPrintTest, PdfFolderThatCannotBeWritten) {
  QFile plain(dir.file("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  testing_support::DialogRecorder answers(dir.file("plain") + "/x.pdf", true);
  EXPECT_EQ(LayoutPrint::Print(job), Result::Failed);
  ASSERT_EQ(boxes.calls.size(), 2u);
  EXPECT_TRUE(boxes.calls[1].text.startsWith("印刷中にエラーが発生しました。"));
  EXPECT_EQ(files(), QStringList{"plain"});
}

// The PDF name proposed for an estimate.
TEST(LayoutPrintName, PdfNameForAnEstimate) {
  grid::GridModel g;
  samplePrintData(g, 7);
  EXPECT_EQ(LayoutPrint::pdfNameFor("ZQ見積(控)", g), "ZQ見積(控)_00007.pdf");
  EXPECT_EQ(LayoutPrint::pdfNameFor("御　見　積　書", g), "御見積書_00007.pdf");
}

}  // namespace
