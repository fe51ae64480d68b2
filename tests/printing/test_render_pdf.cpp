// The shipped layouts printed to PDF and read back: every summary item at
// its layout position, in the IPA fonts, without overlapping; the preview
// path drawn on paper agrees with the print path, and the differences
// between the two are those of the preview and paper rules.
#include "printing/LayoutPrint.h"
#include "printing/LayoutRender.h"
#include "printing/ModulePrnter.h"
#include "render_support.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

using namespace testing_support;
using namespace testing_support::print;
using LayoutModel::Layout;
using LayoutModel::LayoutItem;
using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;

namespace {

constexpr double kTolMm = 0.5;

class RenderPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.createDatabase("ZQdataM");
    dir.createDatabase("ZQdata");
    writeCompany(dir.createDatabase("Tovra"));
    samplePrintData(data, 12);
    user = LayoutModel::loadUserItems();
    ASSERT_TRUE(ModulePrnter::selectPrinter(ModulePrnter::kPdfPrinterName));
  }

  Layout layoutOf(int16_t opMode) { return LayoutModel::LayoutDb::open(opMode)->loadItems(); }

  // Prints through the print path into `pdf`.
  LayoutPrint::Result print(const Layout& items, const QString& pdf, const QString& title,
                            const QString& top = "-3", const QString& left = "-3", int16_t noTitle = 0) {
    testing_support::DialogRecorder answers(pdf, true);
    LayoutPrint::PrintJob job;
    job.printerName = "PDF";
    job.marginTop = top;
    job.marginLeft = left;
    job.noTitle = noTitle;
    job.title = title;
    job.items = &items;
    job.data = &data;
    job.user = &user;
    return LayoutPrint::Print(job);
  }

  // Draws the preview path at zoom 1 on a PDF page (origin at the paper's
  // corner, as the preview page).
  void previewToPdf(const Layout& items, const QString& pdf, const QString& title) {
    TwipPdf page(pdf);
    LayoutRender::PageSource src{&items, &data, 1, &user, title};
    EXPECT_TRUE(LayoutRender::pf_PreviewDraw(page.painter(), src, 1.0));
  }

  TempProgramDir dir;
  MsgBoxRecorder boxes;
  grid::GridModel data;
  LayoutModel::UserItems user;
};

// The row of a kind and item number.
const LayoutItem* rowOf(const Layout& items, int kind, int item) {
  for (const auto& r : items)
    if (vb::Val(r.cell(LayoutModel::kColKind)) == kind && vb::Val(r.cell(LayoutModel::kColItem)) == item)
      return &r;
  return nullptr;
}

double mm(double pt) { return pt / kPtPerMm; }

// Both shipped layouts print the sample estimate: the title, the estimate
// number, the customer, the car name, every summary amount (its digit cells
// one word on one baseline, ending in the last cell) and the company name,
// each where the layout puts it, in an IPA font.
TEST_F(RenderPdfTest, ShippedLayoutsPrintEveryItemAtItsPosition) {
  // The lot's picture prints in the car's box.
  QImage lot(400, 300, QImage::Format_RGB32);
  lot.fill(Qt::blue);
  ASSERT_TRUE(lot.save(dir.file("lot.jpg"), "JPG"));
  data.setText(1, 190, dir.file("lot.jpg"));
  for (int16_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    const Layout items = layoutOf(mode);
    const QString title = mode == 0 ? "ZQお見積書" : "ZQ見積(控)";
    const QString pdf = dir.file(QString("copy%1.pdf").arg(mode));
    ASSERT_EQ(print(items, pdf, title), LayoutPrint::Result::Printed);
    const auto words = pdfWords(pdf);
    ASSERT_EQ(pdfPageCount(pdf), 1);

    const auto t = findWords(words, title);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(mm(t[0].xMin), LayoutRender::kTitleX, kTolMm);
    EXPECT_NEAR(mm(t[0].yMin), LayoutRender::kTitleY, kTolMm);

    for (const auto& e : sampleItems()) {
      SCOPED_TRACE(e.text.toStdString());
      const LayoutItem* row = rowOf(items, e.kind, e.item);
      ASSERT_NE(row, nullptr);
      const double left = vb::Val(row->cell(LayoutModel::kColLeft));
      const double top = vb::Val(row->cell(LayoutModel::kColTop));
      const auto found = findWords(words, e.text);
      ASSERT_GE(found.size(), 1u);
      const PdfWord& w = found[0];
      EXPECT_NEAR(mm(w.yMin), top, kTolMm);
      if (e.kind == 2) {
        // Ten cells, each as wide as "9" (half the font size in the IPA
        // fonts): the amount ends at the tenth.
        const double pt = ModulePrnter::fontPoints(vb::Val(row->cell(LayoutModel::kColHeight)), 1);
        EXPECT_NEAR(mm(w.xMax), left + mm(10 * pt / 2), kTolMm);
      } else {
        EXPECT_NEAR(mm(w.xMin), left, kTolMm);
      }
    }
    QProcess images;
    images.start("pdfimages", {"-list", pdf});
    images.waitForFinished(20000);
    const QStringList lines =
        QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();  // two header lines, one image
    EXPECT_TRUE(lines[2].contains(" 400   300 ")) << lines[2].toStdString();

    const QString fonts = pdfFonts(pdf);
    EXPECT_TRUE(fonts.contains("IPA")) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains("DejaVu")) << fonts.toStdString();
  }
}

// Every word of both shipped layouts lies on the paper, and no two words
// overlap: the layouts print legibly.
TEST_F(RenderPdfTest, ShippedLayoutsPrintWithoutOverlaps) {
  for (int16_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    const QString pdf = dir.file("o.pdf");
    ASSERT_EQ(print(layoutOf(mode), pdf, "ZQお見積書"), LayoutPrint::Result::Printed);
    const auto words = pdfWords(pdf);
    ASSERT_GT(words.size(), 60u);
    for (size_t i = 0; i < words.size(); ++i) {
      const auto& a = words[i];
      EXPECT_GE(a.xMin, 0);
      EXPECT_LE(a.xMax, 595.3) << a.text.toStdString();
      EXPECT_LE(a.yMax, 841.9) << a.text.toStdString();
      for (size_t j = i + 1; j < words.size(); ++j) {
        const auto& b = words[j];
        const bool overlap =
            a.xMin < b.xMax - 0.5 && b.xMin < a.xMax - 0.5 && a.yMin < b.yMax - 0.5 && b.yMin < a.yMax - 0.5;
        EXPECT_FALSE(overlap) << a.text.toStdString() << " / " << b.text.toStdString();
      }
    }
  }
}

// With no zero amount, every check "True" and margins -3, the preview path
// drawn on paper and the print path give the same words at the same places.
TEST_F(RenderPdfTest, PreviewAndPaperAgree) {
  // No zero amount anywhere in the sample's numbers.
  for (int n = 1; n < data.cols(); ++n)
    if (data.text(1, n) == "0") data.setText(1, n, "1");
  for (int16_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    const Layout items = layoutOf(mode);
    for (const auto& r : items) ASSERT_EQ(r.cell(LayoutModel::kColCheck), "True");
    const QString paper = dir.file("paper.pdf"), preview = dir.file("preview.pdf");
    ASSERT_EQ(print(items, paper, "ZQお見積書"), LayoutPrint::Result::Printed);
    previewToPdf(items, preview, "ZQお見積書");
    auto a = pdfWords(paper), b = pdfWords(preview);
    ASSERT_EQ(a.size(), b.size());
    auto order = [](const PdfWord& x, const PdfWord& y) {
      return std::tie(x.yMin, x.xMin) < std::tie(y.yMin, y.xMin);
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    for (size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(a[i].text.toStdString());
      EXPECT_EQ(a[i].text, b[i].text);
      EXPECT_NEAR(mm(a[i].xMin), mm(b[i].xMin), kTolMm);
      EXPECT_NEAR(mm(a[i].yMin), mm(b[i].yMin), kTolMm);
    }
  }
}

// What the preview and the paper do differently, one row each: the title
// (always in the preview; on paper only when not switched off), the margins
// (the preview ignores them), the check rule (any text but "False" or empty
// draws in the preview; only "True" on paper) and the zero rule (the preview
// shows a zero amount as 0; paper prints nothing for it, nor for a "0" text).
TEST_F(RenderPdfTest, PreviewAndPaperDiffer) {
  struct Case {
    const char* name;
    QString check;
    QString value;  // data item 43's value
    QString arreng;
    QString top, left;  // paper margins
    int16_t noTitle;
    bool titleOnPaper;
    QString previewText;  // what the item shows in the preview ("" none)
    QString paperText;    // and on paper
  };
  const std::vector<Case> cases = {
      {"title switched off", "True", "1234567", "1", "0", "0", 1, false, "1,234,567", "1,234,567"},
      {"margins", "True", "1234567", "1", "5", "-7", 0, true, "1,234,567", "1,234,567"},
      {"check text 1", "1", "1234567", "1", "0", "0", 0, true, "1,234,567", ""},
      {"check False", "False", "1234567", "1", "0", "0", 0, true, "", ""},
      {"check empty", "", "1234567", "1", "0", "0", 0, true, "", ""},
      {"zero in cells", "True", "0", "1", "0", "0", 0, true, "0", ""},
      {"zero text", "True", "0", "0", "0", "0", 0, true, "0", ""},
      {"zero with decimals", "True", "0.0", "0", "0", "0", 0, true, "0.0", "0.0"},
      {"no number", "True", "abc", "1", "0", "0", 0, true, "abc", "abc"},
      {"digits as text", "True", "1234567", "0", "0", "0", 0, true, "1234567", "1234567"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    data.setText(1, 43, c.value);
    LayoutItem row;
    row.cells = {c.check, "40", "30", "5", "30", "", "2", "43", "", c.arreng};
    const Layout items = {row};
    const QString paper = dir.file("paper.pdf"), preview = dir.file("preview.pdf");
    ASSERT_EQ(print(items, paper, "ZQお見積書", c.top, c.left, c.noTitle), LayoutPrint::Result::Printed);
    previewToPdf(items, preview, "ZQお見積書");
    const auto pw = pdfWords(paper), vw = pdfWords(preview);

    EXPECT_EQ(findWords(vw, "ZQお見積書").size(), 1u);
    const auto pt = findWords(pw, "ZQお見積書");
    ASSERT_EQ(pt.size(), c.titleOnPaper ? 1u : 0u);
    const double top = vb::Val(c.top) + 3, left = vb::Val(c.left) + 3;  // PDF printable area
    if (c.titleOnPaper) {
      EXPECT_NEAR(mm(pt[0].xMin), 70 + left, kTolMm);
      EXPECT_NEAR(mm(pt[0].yMin), 13 + top, kTolMm);
    }
    const auto pv = findWords(vw, c.previewText);
    const auto pp = findWords(pw, c.paperText);
    if (c.previewText.isEmpty()) {
      EXPECT_EQ(vw.size(), 1u);  // the title alone
    } else {
      ASSERT_EQ(pv.size(), 1u);
      EXPECT_NEAR(mm(pv[0].yMin), 40, kTolMm);
    }
    if (c.paperText.isEmpty()) {
      EXPECT_EQ(pw.size(), c.titleOnPaper ? 1u : 0u);
    } else {
      ASSERT_EQ(pp.size(), 1u);
      EXPECT_NEAR(mm(pp[0].yMin), 40 + top, kTolMm);
      if (!pv.empty()) {
        EXPECT_NEAR(mm(pp[0].xMin) - mm(pv[0].xMin), left, kTolMm);
      }
    }
  }
}

// An amount too long for its ten cells prints in full, ending in the last
// cell; the cells are one word.
TEST_F(RenderPdfTest, LongAmountPrintsInFull) {
  data.setText(1, 43, "123456789012");
  LayoutItem row;
  row.cells = {"True", "40", "60", "4", "30", "", "2", "43", "", "1"};
  const QString pdf = dir.file("long.pdf");
  ASSERT_EQ(print({row}, pdf, "T", "0", "0", 1), LayoutPrint::Result::Printed);
  const auto w = findWords(pdfWords(pdf), "123,456,789,012");
  ASSERT_EQ(w.size(), 1u);
  const double pt = ModulePrnter::fontPoints(4, 1);
  EXPECT_NEAR(mm(w[0].xMax), 3 + 60 + mm(10 * pt / 2), kTolMm);
  EXPECT_NEAR(mm(w[0].xMin), 3 + 60 - mm(5 * pt / 2), kTolMm);
}

// At zoom 0.7 a text at 上 10, 左 20 with height 5 lands at 0.7 of its place
// in 10-point type.
TEST_F(RenderPdfTest, ZoomScalesPositionsAndWholePointSizes) {
  data.setText(1, 133, "ABC");
  LayoutItem row;
  row.cells = {"True", "10", "20", "5", "0", "", "6", "133", "", "0"};
  const Layout items = {row};
  const QString pdf = dir.file("zoom.pdf");
  {
    TwipPdf page(pdf);
    QPainter& p = page.painter();
    LayoutRender::PageSource src{&items, &data, 1, &user, ""};
    LayoutRender::RenderParams prm = LayoutRender::RenderParams::preview(0.7);
    prm.drawTitle = false;
    LayoutRender::drawPage(p, src, prm);
  }
  const auto w = findWords(pdfWords(pdf), "ABC");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NEAR(w[0].xMin, 793.8 / 20, 0.5);  // twips to points
  EXPECT_NEAR(w[0].yMin, 396.9 / 20, 0.5);
  EXPECT_EQ(ModulePrnter::fontPoints(5, 0.7), 10);
  // IPA Latin letters are half an em wide: three of them at 10 points.
  EXPECT_NEAR(w[0].xMax - w[0].xMin, 15, 0.5);
}

}  // namespace
