// The renderer's rules: which rows draw, how an amount shows, the kinds,
// the picture item (only a regular file, read with a size limit, fitted
// wide) and an error that stops the drawing with one message.
#include "core/ModulePic.h"
#include "printing/LayoutPrint.h"
#include "printing/LayoutRender.h"
#include "render_support.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

using namespace LayoutRender;
using LayoutModel::Layout;
using LayoutModel::LayoutItem;
using testing_support::findWords;
using testing_support::MsgBoxRecorder;
using testing_support::pdfWords;
using testing_support::TempProgramDir;
using testing_support::print::row;

namespace {

const QString kErrorText = "エラーが発生しました！\r\n数値・コマンドを確認してください！！";

class RenderRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::print::samplePrintData(data, 12);
    user[1] = "株式会社サンプル商会";
  }
  // The preview path at zoom 1 on a PDF, which draws the whole layout
  // unless `whole` is false; returns its words.
  std::vector<testing_support::PdfWord> previewWords(const Layout& items, bool whole = true) {
    const QString pdf = dir.file("p.pdf");
    {
      testing_support::print::TwipPdf page(pdf);
      PageSource src{&items, &data, 1, &user, ""};
      EXPECT_EQ(pf_PreviewDraw(page.painter(), src, 1.0), whole);
    }
    return pdfWords(pdf);
  }
  QImage previewImage(const Layout& items) {
    PageSource src{&items, &data, 1, &user, ""};
    return LayoutRender::previewImage(src, 1.0, {11907, 16840});
  }
  QString picture(const QString& name, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString path = dir.file(name);
    EXPECT_TRUE(img.save(path, "JPG", 50));
    return path;
  }

  TempProgramDir dir;
  MsgBoxRecorder boxes;
  grid::GridModel data;
  LayoutModel::UserItems user;
};

// How NumData shows a value in the preview and on paper.
TEST(RenderRules, NumDataText) {
  struct Case {
    QString value;
    int16_t arreng;
    QString preview;
    bool previewCells;
    QString paper;
    bool paperCells;
  };
  const Case cases[] = {
      {"1234567", 1, "1,234,567", true, "1,234,567", true},
      {"1234567", 3, "1,234,567", true, "1,234,567", true},
      {"0", 1, "0", true, "", true},
      {"-1500", 1, "-1,500", true, "-1,500", true},
      {"abc", 1, "abc", false, "abc", false},
      {"1234567", 0, "1234567", false, "1234567", false},
      {"0", 0, "0", false, "", false},
      {"0.0", 0, "0.0", false, "0.0", false},
      {"", 1, "", false, "", false},
      {"123456789012", 1, "123,456,789,012", true, "123,456,789,012", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toStdString() + " / " + std::to_string(c.arreng));
    const NumText v = numDataText(c.value, c.arreng, ZeroRule::Preview);
    EXPECT_EQ(v.text, c.preview);
    EXPECT_EQ(v.cells, c.previewCells);
    const NumText p = numDataText(c.value, c.arreng, ZeroRule::Paper);
    EXPECT_EQ(p.text, c.paper);
    EXPECT_EQ(p.cells, c.paperCells);
  }
}

// Which rows draw: positions above 0, sizes not negative, and the check
// cell by the preview's or the paper's rule.
TEST(RenderRules, CheckAndPositionRules) {
  struct Case {
    LayoutItem r;
    bool preview, paper;
  };
  const Case cases[] = {
      {row({"True", "10", "10", "5", "5"}), true, true},
      {row({"False", "10", "10", "5", "5"}), false, false},
      {row({"", "10", "10", "5", "5"}), false, false},
      {row({"1", "10", "10", "5", "5"}), true, false},
      {row({"true", "10", "10", "5", "5"}), true, false},
      {row({"True", "0", "10", "5", "5"}), false, false},
      {row({"True", "10", "0", "5", "5"}), false, false},
      {row({"True", "10", "10", "-1", "5"}), false, false},
      {row({"True", "10", "10", "5", "-1"}), false, false},
      {row({"True", "10", "10", "0", "0"}), true, true},
      {row({"True", "x", "10", "5", "5"}), false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const ItemGeometry g = readItem(c.r);
    EXPECT_EQ(isDrawn(c.r, g, CheckRule::Preview), c.preview) << i;
    EXPECT_EQ(isDrawn(c.r, g, CheckRule::Paper), c.paper) << i;
  }
  // Numbers are read from the start of the cell and rounded to whole kinds
  // and items, halves to even.
  const ItemGeometry g = readItem(row({"True", "12.5mm", "3", "4", "5", "", "2.5", "6.5", "", "1.5"}));
  EXPECT_DOUBLE_EQ(g.top, 12.5);
  EXPECT_EQ(g.kind, 2);
  EXPECT_EQ(g.item, 6);
  EXPECT_EQ(g.arreng, 2);
  EXPECT_THROW(readItem(row({"True", "1", "1", "1", "1", "", "40000"})), RenderError);
}

// Kinds that are not drawn and item numbers below 1 draw nothing and are
// no error; each kind draws what it names.
TEST_F(RenderRulesTest, Kinds) {
  const Layout nothing = {
      row({"True", "10", "10", "5", "0", "k0", "0"}),
      row({"True", "10", "10", "5", "0", "k8", "8"}),
      row({"True", "10", "10", "5", "0", "kx", "x"}),
      row({"True", "10", "10", "5", "0", "", "2", "0", "", "1"}),
      row({"True", "10", "10", "5", "0", "", "5", "0"}),
      row({"True", "10", "10", "5", "0", "", "6", "-3"}),
      row({"True", "10", "10", "5", "0", "", "7", "0"}),  // column 0: no file
  };
  EXPECT_TRUE(previewWords(nothing).empty());
  EXPECT_TRUE(boxes.calls.empty());

  const Layout each = {
      row({"True", "10", "10", "5", "0", "固定", "1"}),
      row({"True", "20", "10", "5", "0", "", "2", "43", "", "1"}),
      row({"True", "30", "10", "5", "0", "", "5", "1"}),
      row({"True", "40", "10", "5", "0", "", "6", "133"}),
  };
  const auto words = previewWords(each);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(findWords(words, "固定").size(), 1u);
  EXPECT_EQ(findWords(words, "1,234,567").size(), 1u);
  EXPECT_EQ(findWords(words, "株式会社サンプル商会").size(), 1u);
  EXPECT_EQ(findWords(words, "見本太郎").size(), 1u);
}

// An item that cannot be drawn (an item number beyond the data, a company
// item beyond 11, a picture that is no picture) ends the preview with one
// message, which names a picture file it could not read on a third line;
// what came before stays, nothing after is drawn.
TEST_F(RenderRulesTest, ErrorStopsThePreview) {
  testing_support::writeFile(dir.file("junk.jpg"), "this is no picture");
  data.setText(1, 190, dir.file("junk.jpg"));
  const LayoutItem bad[] = {
      row({"True", "30", "10", "5", "0", "", "6", "999"}),
      row({"True", "30", "10", "5", "0", "", "5", "12"}),
      row({"True", "30", "10", "5", "40", "", "7", "190"}),
      row({"True", "30", "10", "5", "0", "", "99999"}),
  };
  for (size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE(i);
    boxes.calls.clear();
    const Layout items = {row({"True", "10", "10", "5", "0", "前", "1"}), bad[i],
                          row({"True", "50", "10", "5", "0", "後", "1"})};
    const auto words = previewWords(items, false);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text,
              i == 2 ? kErrorText + "\r\n画像ファイル「junk.jpg」を読めません。" : kErrorText);
    EXPECT_EQ(boxes.calls[0].icon, ui::vbExclamation);
    EXPECT_EQ(findWords(words, "前").size(), 1u);
    EXPECT_TRUE(findWords(words, "後").empty());
  }
  // The same row not ticked is not read at all.
  boxes.calls.clear();
  const Layout off = {row({"False", "30", "10", "5", "0", "", "99999"})};
  EXPECT_TRUE(previewWords(off).empty());
  EXPECT_TRUE(boxes.calls.empty());
}

// The picture item reads only an existing regular file: no name, a missing
// file, a folder or an empty file give an empty box without a message.
TEST_F(RenderRulesTest, PictureOnlyFromARegularFile) {
  QFile empty(dir.file("empty.jpg"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  ASSERT_TRUE(QDir().mkdir(dir.file("folder.jpg")));
  const QString names[] = {"", "   ", dir.file("missing.jpg"), dir.file("folder.jpg"), dir.file("empty.jpg")};
  const Layout items = {row({"True", "20", "20", "40", "60", "", "7", "190"})};
  for (const QString& n : names) {
    SCOPED_TRACE(n.toStdString());
    data.setText(1, 190, n);
    EXPECT_EQ(loadLayoutPicture(vb::Trim(n)).state, LayoutPicture::State::NoPicture);
    const QImage img = previewImage(items);
    EXPECT_EQ(img.pixelColor(50 * 567 / 150, 40 * 567 / 150), QColor(Qt::white));
  }
  EXPECT_TRUE(boxes.calls.empty());

  // A file beyond the size limit is refused without being read.
  QFile big(dir.file("big.jpg"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(kMaxPictureBytes + 1));
  big.close();
  EXPECT_EQ(loadLayoutPicture(dir.file("big.jpg")).state, LayoutPicture::State::Unreadable);
}

// A picture of 6000 x 4000 pixels (90000 x 60000 twips, beyond 16 bits) is
// fitted into its box across the whole width, centred in the height; the
// path is taken with its blanks trimmed.
TEST_F(RenderRulesTest, LargePictureFitsTheWidth) {
  data.setText(1, 190, "  " + picture("big.jpg", 6000, 4000) + " ");
  // Box 左 17, 上 62, 幅 60, 高 46 mm.
  const Layout items = {row({"True", "62", "17", "46", "60", "", "7", "190"})};
  const QImage img = previewImage(items);
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(ModulePic::PicW, 3402);  // 60 mm
  EXPECT_EQ(ModulePic::PicH, 2268);  // two thirds of it
  EXPECT_EQ(ModulePic::PicX, 964);
  EXPECT_EQ(ModulePic::PicY, 3515 + (2608 - 2268) / 2);
  auto px = [&](double xmm, double ymm) {
    return img.pixelColor(static_cast<int>(xmm * 56.7 / 15), static_cast<int>(ymm * 56.7 / 15));
  };
  EXPECT_GT(px(18, 85).red(), 200);  // left edge, middle
  EXPECT_LT(px(18, 85).green(), 80);
  EXPECT_GT(px(76, 85).red(), 200);           // right edge
  EXPECT_EQ(px(47, 63), QColor(Qt::white));   // above the fitted picture
  EXPECT_EQ(px(47, 107), QColor(Qt::white));  // below it
}

// On paper, an item that cannot be drawn ends the job: one message, no PDF
// and no temporary file, an older PDF of the same name kept.
TEST_F(RenderRulesTest, ErrorWhilePrintingLeavesNoDocument) {
  dir.createDatabase("ZQdataM");
  ASSERT_TRUE(ModulePrnter::selectPrinter(ModulePrnter::kPdfPrinterName));
  testing_support::writeFile(dir.file("junk.jpg"), "this is no picture");
  // Page 1 is fine; page 2 names a picture that cannot be read.
  data.setRows(3);
  for (int c = 0; c < data.cols(); ++c) data.setText(2, c, data.text(1, c));
  data.setText(2, 190, dir.file("junk.jpg"));
  const QString target = dir.file("out.pdf");
  testing_support::writeFile(target, "old");
  const Layout items = {row({"True", "10", "10", "5", "0", "前", "1"}),
                        row({"True", "30", "10", "40", "40", "", "7", "190"})};
  testing_support::DialogRecorder answers(target, true);
  LayoutPrint::PrintJob job;
  job.printerName = "PDF";
  job.title = "ZQお見積書";
  job.items = &items;
  job.data = &data;
  job.user = &user;
  EXPECT_EQ(LayoutPrint::Print(job), LayoutPrint::Result::Failed);
  ASSERT_EQ(boxes.calls.size(), 2u);  // the question, then the error
  EXPECT_TRUE(boxes.calls[1].text.startsWith("印刷中にエラーが発生しました。"));
  // The reason, in Japanese: the layout row and the file's name.
  EXPECT_TRUE(boxes.calls[1].text.endsWith(QString("書式の 2 行目：画像ファイル「junk.jpg」を読めません。")))
      << boxes.calls[1].text.toStdString();
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old");
  const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  for (const QString& n : left) EXPECT_FALSE(n.startsWith(".out.pdf")) << n.toStdString();
}

}  // namespace
