// The printer and font helpers: conversions and their rounding, paper and
// orientation words, digit cells, the printer list, the font mapping and
// the print document that never leaves half a PDF behind.
#include "printing/Fontcom.h"
#include "printing/ModulePrnter.h"
#include "printing/PrinterSetup.h"
#include "input_support.h"
#include "render_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QPrinter>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ModulePrnter;
using testing_support::clickOn;
using testing_support::ModalDriver;
using testing_support::modalOf;
using testing_support::MsgBoxRecorder;
using testing_support::pressKey;
using testing_support::TempProgramDir;
using testing_support::print::NoPaperPrinter;

namespace {

class PrnHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(selectPrinter(kPdfPrinterName));
    PrnSettei = {};
  }
  void TearDown() override {
    // Back to a fresh "PDF" entry for the tests that follow.
    setPrinter(std::make_unique<QPrinter>());
    ASSERT_TRUE(selectPrinter(kPdfPrinterName));
    PrnSettei = {};
  }
  MsgBoxRecorder boxes;
};

TEST(PrnConversions, MillimetresTwipsPointsAndWholePointSizes) {
  EXPECT_DOUBLE_EQ(puf_MmToTwip(210), 210 * 567 / 10.0);  // A4 width
  EXPECT_DOUBLE_EQ(puf_MmToTwip(-3), -170.1);
  EXPECT_DOUBLE_EQ(puf_MmToTwip(0), 0);
  EXPECT_DOUBLE_EQ(puf_TwipToPoint(453.6), 22.68);
  EXPECT_DOUBLE_EQ(puf_TwipToPoint(453.6, 0), 22.68);
  EXPECT_DOUBLE_EQ(puf_TwipToPoint(453.6, 2), 11.34);

  struct Size {
    double mm, zoom;
    int16_t pt;
  };
  const Size sizes[] = {
      {8, 1, 23},    // 22.68 points
      {8, 0.7, 16},  // 15.876
      {5, 0.7, 10},  // 9.9225
      {4, 1, 11},    // 11.34
      {0, 1, 0},
      // Halves go to the even neighbour: 2.5 and 3.5 points.
      {2.5 * 20 * 10 / 567.0, 1, 2},
      {3.5 * 20 * 10 / 567.0, 1, 4},
  };
  for (const auto& s : sizes) EXPECT_EQ(fontPoints(s.mm, s.zoom), s.pt) << s.mm << " " << s.zoom;
  // A height whose size does not fit 16 bits is an error, not a wrapped size.
  EXPECT_THROW(fontPoints(100000, 1), vb::Error);

  // Whole twips of the list printer's margins.
  struct Margin {
    double mm;
    int32_t tw;
  };
  for (const Margin& m : {Margin{5, 284}, Margin{6, 340}, Margin{10, 567}, Margin{15, 850}, Margin{0, 0}})
    EXPECT_EQ(mmToTwipLong(m.mm), m.tw) << m.mm;
}

// Digit cells: the last character in the last cell, every character (commas
// too) one cell; a text longer than its cells keeps going to the left.
TEST(PrnConversions, DigitCells) {
  struct Case {
    QString text;   // trimmed as puf_PrintKeta trims
    int firstCell;  // 1-based cell of the first character
  };
  const Case cases[] = {
      {"1,234,567", 2},  {"12,345", 5},      {"0", 10},
      {"99,999,999", 1}, {"123,456,789", 0}, {"123,456,789,012", -4},
  };
  const double x0 = 1000, cw = 100;
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.text.size());
    EXPECT_DOUBLE_EQ(ketaCellX(x0, cw, n, 0, 1, 10), x0 + (c.firstCell - 1) * cw) << c.text.toStdString();
    EXPECT_DOUBLE_EQ(ketaCellX(x0, cw, n, n - 1, 1, 10), x0 + 9 * cw) << c.text.toStdString();
  }
  // Left alignment starts in the first cell.
  EXPECT_DOUBLE_EQ(ketaCellX(x0, cw, 3, 0, 0, 10), x0);
  EXPECT_DOUBLE_EQ(ketaCellX(x0, cw, 3, 2, 0, 10), x0 + 2 * cw);
}

// Blanks around the text are dropped and an empty text draws nothing.
TEST(PrnConversions, DigitCellsDrawTrimmedText) {
  TempProgramDir dir;
  const QString pdf = dir.file("k.pdf");
  {
    testing_support::print::TwipPdf page(pdf);
    QPainter& p = page.painter();
    puf_PrintKeta(p, {20, 20, 0, 4}, " 12,345 ", 1, 1, 10);
    puf_PrintKeta(p, {20, 40, 0, 4}, "", 1, 1, 10);
    puf_PrintKeta(p, {20, 60, 0, 4}, "   ", 1, 1, 10);
  }
  const auto words = testing_support::pdfWords(pdf);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, "12,345");
  const double cw = fontPoints(4, 1) / 2.0;  // points
  EXPECT_NEAR(words[0].xMin, 20 * testing_support::print::kPtPerMm + 4 * cw, 0.5);
}

// Paper words in any letter case; an unknown word keeps the orientation but
// the paper still changes; the further settings go out as 1.
TEST_F(PrnHelpersTest, PaperAndOrientationWords) {
  struct Case {
    bool b5;
    QString word;
    int16_t paper, orientation;
  };
  const Case cases[] = {
      {false, "tate", 9, 1}, {false, "Tate", 9, 1}, {false, "TATE", 9, 1},
      {true, "yoko", 13, 2}, {false, "YoKo", 9, 2}, {true, "", 13, 2},
      {false, "x", 9, 2},    {true, "tate", 13, 1}, {false, "縦", 9, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word.toStdString());
    ASSERT_TRUE(c.b5 ? puf_PaperB5(c.word) : puf_PaperA4(c.word));
    EXPECT_EQ(PrnSettei.PaperSize, c.paper);
    EXPECT_EQ(PrnSettei.Orientation, c.orientation);
    EXPECT_EQ(PrnSettei.ExtraSet1, 1);
    EXPECT_EQ(PrnSettei.ExtraSet2, 1);
    const QPageLayout l = Printer().pageLayout();
    EXPECT_EQ(l.pageSize().id(), c.b5 ? QPageSize::JisB5 : QPageSize::A4);
    EXPECT_EQ(l.orientation(), c.orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
  }
  EXPECT_TRUE(boxes.calls.empty());
  // The preview page follows the paper: B5 landscape, then A4 portrait.
  puf_PaperB5("yoko");
  const PreviewSize b5 = puf_PreviewSize(0.5);
  EXPECT_DOUBLE_EQ(b5.PageWidth, 14572);   // 257 mm
  EXPECT_DOUBLE_EQ(b5.PageHeight, 10319);  // 182 mm
  EXPECT_DOUBLE_EQ(b5.width, 14572 * 0.5);
  puf_PaperA4("tate");
  const PreviewSize a4 = puf_PreviewSize(1);
  EXPECT_DOUBLE_EQ(a4.width, 11907);
  EXPECT_DOUBLE_EQ(a4.height, 16840);
}

// A printer that refuses the paper: the paper message (OK, no icon) instead
// of printing silently on other paper.
TEST_F(PrnHelpersTest, RefusedPaperShowsThePaperMessage) {
  setPrinter(std::make_unique<NoPaperPrinter>());
  EXPECT_FALSE(puf_PaperA4("tate"));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, kPaperMessage);
  EXPECT_EQ(boxes.calls[0].buttons, ui::vbOKOnly);
  EXPECT_EQ(boxes.calls[0].icon, ui::vbNoIcon);
  PrnSetteiType s;
  s.PaperSize = 9;
  EXPECT_FALSE(puf_PrinterSet(s));  // silent
  EXPECT_EQ(boxes.calls.size(), 1u);
}

// The list holds the system's printers and "PDF"; a name is matched
// exactly, and no match keeps the current printer.
TEST_F(PrnHelpersTest, PrinterListAndChoice) {
  const QStringList names = printerNames();
  ASSERT_FALSE(names.isEmpty());
  EXPECT_EQ(names.back(), "PDF");
  EXPECT_EQ(names.count("PDF"), 1);
  EXPECT_TRUE(selectPrinter("PDF"));
  QPrinter* before = &Printer();
  EXPECT_FALSE(selectPrinter("pdf"));
  EXPECT_FALSE(selectPrinter("ＰＤＦ"));
  EXPECT_FALSE(selectPrinter(""));
  EXPECT_EQ(&Printer(), before);
  EXPECT_EQ(currentPrinterName(), "PDF");
  EXPECT_TRUE(isPdfPrinter());
}

// The printer set-up dialog offers the printers with the current one
// chosen; OK takes the orientation chosen in its page set-up, キャンセル
// keeps the printer as it was.
TEST_F(PrnHelpersTest, PrinterDialogTakesTheOrientation) {
  testing_support::DialogRecorder answers({}, true);
  QPageLayout::Orientation next = QPageLayout::Landscape;
  answers.printerAnswer = [&](QPrinter* p) {
    p->setPageOrientation(next);
    return true;
  };
  bool accepted = false;
  {
    ModalDriver setup(modalOf<PrinterSetupDialog>, [](PrinterSetupDialog* d) {
      EXPECT_EQ(d->windowTitle(), "プリンターの設定");
      EXPECT_EQ(d->cboPrinter->currentText(), "PDF");
      EXPECT_EQ(d->cboPrinter->itemText(d->cboPrinter->count() - 1), "PDF");
      clickOn(d->cmdPaper);
      EXPECT_EQ(d->lblPaper->text(), "A4　横");
      pressKey(d, Qt::Key_Return);  // OK, the default button
    });
    EXPECT_TRUE(puf_PrinterDialog(nullptr, &accepted));
    EXPECT_TRUE(setup.seen());
  }
  EXPECT_TRUE(accepted);
  EXPECT_EQ(answers.printerCalls, 1);
  EXPECT_EQ(PrnSettei.Orientation, kLandscape);
  EXPECT_EQ(Printer().pageLayout().orientation(), QPageLayout::Landscape);

  next = QPageLayout::Portrait;
  {
    ModalDriver setup(modalOf<PrinterSetupDialog>, [](PrinterSetupDialog* d) {
      EXPECT_EQ(d->lblPaper->text(), "A4　横");
      clickOn(d->cmdPaper);
      EXPECT_EQ(d->lblPaper->text(), "A4　縦");
      clickOn(d->cmdCancel);
    });
    EXPECT_TRUE(puf_PrinterDialog(nullptr, &accepted));
  }
  EXPECT_FALSE(accepted);
  EXPECT_EQ(PrnSettei.Orientation, kLandscape);
  EXPECT_EQ(Printer().pageLayout().orientation(), QPageLayout::Landscape);
}

// Windows font names print in the IPA fonts.
TEST(PrnFonts, WindowsNamesMapToIpaFonts) {
  Fontcom::installFontSubstitutions();
  struct Case {
    const char* win;
    const char* ipa;
  };
  const Case cases[] = {{"ＭＳ 明朝", "IPAMincho"},
                        {"ＭＳ ゴシック", "IPAGothic"},
                        {"ＭＳ Ｐ明朝", "IPAPMincho"},
                        {"ＭＳ Ｐゴシック", "IPAPGothic"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Fontcom::ipaFamilyFor(QString::fromUtf8(c.win)), c.ipa);
    EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8(c.win))).family(), c.ipa) << c.win;
  }
  EXPECT_EQ(Fontcom::ipaFamilyFor("IPAGothic"), "IPAGothic");
}

// The font dialog: a chosen font goes to the target; Cancel changes nothing.
TEST(PrnFonts, FontDialogAppliesOrCancels) {
  testing_support::DialogRecorder answers({}, true);
  QWidget target;
  target.setFont(QFont("IPAMincho", 12));
  answers.font = std::nullopt;
  EXPECT_FALSE(Fontcom::puf_FontDialog(nullptr, &target));
  EXPECT_EQ(target.font().family(), "IPAMincho");
  answers.font = QFont("IPAGothic", 15);
  EXPECT_TRUE(Fontcom::puf_FontDialog(nullptr, &target));
  EXPECT_EQ(target.font().family(), "IPAGothic");
  EXPECT_EQ(target.font().pointSize(), 15);
  Fontcom::FontInfo f;
  Fontcom::puf_GetFont(&target, f);
  EXPECT_EQ(f.Name, "IPAGothic");
  EXPECT_EQ(f.Size, 15);
}

// A PDF is written beside its target and moved into place only when the
// document is whole: an aborted document leaves no file and keeps the old
// one; a folder that cannot be written is reported.
TEST(PrnDocument, PdfIsWholeOrAbsent) {
  TempProgramDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString target = dir.file("doc.pdf");
  testing_support::writeFile(target, "old");
  {
    PrintDocument doc(printer, target);
    ASSERT_TRUE(doc.begin());
    doc.painter().drawText(QPointF(1000, 1000), "x");
    doc.abort();
  }
  {
    PrintDocument doc(printer, target);
    ASSERT_TRUE(doc.begin());
    doc.painter().drawText(QPointF(1000, 1000), "x");
  }  // not committed
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old");
  f.close();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

  {
    PrintDocument doc(printer, target);
    ASSERT_TRUE(doc.begin());
    doc.painter().drawText(QPointF(1000, 1000), "x");
    ASSERT_TRUE(doc.newPage());
    QString why;
    ASSERT_TRUE(doc.commit(&why)) << why.toStdString();
  }
  EXPECT_EQ(testing_support::pdfPageCount(target), 2);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

  // A "folder" that is a plain file cannot take the PDF, whoever runs this.
  const QString locked = dir.file("plain");
  QFile plain(locked);
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  PrintDocument doc(printer, locked + "/x.pdf");
  QString why;
  EXPECT_FALSE(doc.begin(&why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(QFile::exists(locked + "/x.pdf"));
}

// After a document, committed or dropped, the PDF printer still prints into
// a file. Qt turns a printer whose output file name is emptied into the
// system's default printer when the system has one, so a dealer's second PDF
// would go to paper; the name must never be left empty.
TEST(PrnDocument, PdfPrinterStaysAFilePrinter) {
  TempProgramDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit);
    {
      PrintDocument doc(printer, dir.file("doc.pdf"));
      ASSERT_TRUE(doc.begin());
      doc.painter().drawText(QPointF(1000, 1000), "x");
      if (commit) {
        ASSERT_TRUE(doc.commit());
      }
    }
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_FALSE(printer.outputFileName().isEmpty());
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.pdf"});
}

// A finished PDF is readable as any new file is (not private like the
// temporary file it was written to), and a replaced PDF keeps its
// permissions.
TEST(PrnDocument, PdfTakesTheUsualPermissions) {
  TempProgramDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const mode_t oldMask = ::umask(027);
  const auto print = [&](const QString& target) {
    PrintDocument doc(printer, target);
    ASSERT_TRUE(doc.begin());
    doc.painter().drawText(QPointF(1000, 1000), "x");
    ASSERT_TRUE(doc.commit());
  };
  const QString fresh = dir.file("new.pdf");
  print(fresh);
  const QFile::Permissions group =
      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
  EXPECT_EQ(QFile::permissions(fresh), group);
  const QFile::Permissions shared = group | QFile::ReadOther;
  ASSERT_TRUE(QFile::setPermissions(fresh, shared));
  print(fresh);
  EXPECT_EQ(QFile::permissions(fresh), shared);
  ::umask(oldMask);
}

// The proposed PDF name stays a plain name in the user's documents folder.
TEST(PrnDocument, PdfNameIsConfinedToTheDocumentsFolder) {
  TempProgramDir dir;
  testing_support::DialogRecorder answers(dir.file("a.pdf"), true);
  ASSERT_TRUE(askPdfFile(nullptr, "../up/ZQお見積書_00012").has_value());
  ASSERT_EQ(answers.fileCalls.size(), 1u);
  EXPECT_TRUE(answers.fileCalls[0].save);
  EXPECT_EQ(answers.fileCalls[0].dir, ui::proposedSavePath("ZQお見積書_00012.pdf"));
  // A PDF of the same name (the same estimate printed again) is replaced
  // only when the user confirms it in the dialog.
  EXPECT_TRUE(answers.fileCalls[0].confirmOverwrite);
  answers.filePath = "";
  EXPECT_FALSE(askPdfFile(nullptr, "x.pdf").has_value());
}

}  // namespace
