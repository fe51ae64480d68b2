// Texts of a layout stay in their place: a text longer than its room is
// narrowed (then made smaller) to fit it, on paper and in the preview, with
// the shipped layouts and with a layout database whose texts have no width;
// a text that fits prints as it always did, and digit cells are untouched.
#include "printing/LayoutPrint.h"
#include "printing/LayoutRender.h"
#include "printing/ModulePrnter.h"
#include "render_support.h"

#include <QPainter>
#include <algorithm>
#include <optional>
#include <gtest/gtest.h>

using namespace testing_support;
using namespace testing_support::print;
using LayoutModel::Layout;
using LayoutRender::ItemGeometry;

namespace {

constexpr double kTolMm = 0.3;
double mm(double pt) { return pt / kPtPerMm; }

// 31 characters, all of the basic plane.
const QString kLongCustomer = QStringLiteral("株式会社見本商事東京都○○区中央営業所第一販売部長代理見本太郎");
const QString kLongCar = QStringLiteral("サンプルカーロングボディハイブリッド四輪駆動特別仕様車Ｓパッケージ");

class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kLongCustomer.size(), 31);
    dir.createDatabase("ZQdataM");
    dir.createDatabase("ZQdata");
    writeCompany(dir.createDatabase("Tovra"));
    samplePrintData(data, 12);
    user = LayoutModel::loadUserItems();
    ASSERT_TRUE(ModulePrnter::selectPrinter(ModulePrnter::kPdfPrinterName));
  }

  // The layout of a copy; `old`: as a database made before texts had
  // widths (every text's 幅 0).
  Layout layoutOf(int16_t opMode, bool old) {
    auto db = LayoutModel::LayoutDb::open(opMode);
    if (old) db->database().exec(QStringLiteral("UPDATE 印刷設定 SET 幅 = 0 WHERE Com IN (1, 5, 6)"));
    return db->loadItems();
  }

  void print(const Layout& items, const QString& pdf) {
    DialogRecorder answers(pdf, true);
    LayoutPrint::PrintJob job;
    job.printerName = "PDF";
    job.marginTop = "-3";
    job.marginLeft = "-3";
    job.title = "ZQお見積書";
    job.items = &items;
    job.data = &data;
    job.user = &user;
    ASSERT_EQ(LayoutPrint::Print(job), LayoutPrint::Result::Printed);
  }

  // The preview path on a paper-sized page (origin at the paper's corner).
  void preview(const Layout& items, const QString& pdf) {
    TwipPdf page(pdf);
    LayoutRender::PageSource src{&items, &data, 1, &user, "ZQお見積書"};
    EXPECT_TRUE(LayoutRender::pf_PreviewDraw(page.painter(), src, 1.0));
  }

  TempProgramDir dir;
  MsgBoxRecorder boxes;
  grid::GridModel data;
  LayoutModel::UserItems user;
};

// The words on the line at `topMm` from `fromMm` (inclusive) up to
// `toMm` (exclusive), left to right.
std::vector<PdfWord> lineWords(const std::vector<PdfWord>& words, double topMm, double fromMm, double toMm) {
  std::vector<PdfWord> out;
  for (const PdfWord& w : words)
    if (std::abs(mm(w.yMin) - topMm) < 1.5 && mm(w.xMin) >= fromMm - kTolMm && mm(w.xMin) < toMm)
      out.push_back(w);
  std::sort(out.begin(), out.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
  return out;
}
QString joined(const std::vector<PdfWord>& ws) {
  QString s;
  for (const PdfWord& w : ws) s += w.text;
  return s;
}

// A 31-character customer and a long car name lie whole inside their
// room: the customer from its place up to 様 (clear of it, on its line,
// at its height), the car name up to the side of the box it stands in,
// within the printable area. Both
// copies, shipped and old layouts, paper and preview; the amounts keep
// their digit cells.
TEST_F(TextFitTest, LongNamesStayWholeInsideTheirRoom) {
  data.setText(1, 133, kLongCustomer);
  data.setText(1, 171, kLongCar);
  const double printableRight = 210 - ModulePrnter::kPdfMarginMm;
  for (int16_t mode : {0, 1})
    for (bool old : {false, true})
      for (bool onPaper : {true, false}) {
        SCOPED_TRACE(::testing::Message()
                     << "copy " << mode << (old ? " old" : " shipped") << (onPaper ? " paper" : " preview"));
        const Layout items = layoutOf(mode, old);
        const QString pdf = dir.file("fit.pdf");
        onPaper ? print(items, pdf) : preview(items, pdf);
        const auto words = pdfWords(pdf);

        const auto sama = findWords(words, "様");
        ASSERT_EQ(sama.size(), 1u);
        const auto customer = lineWords(words, 30, 15, 104);
        EXPECT_EQ(joined(customer), kLongCustomer);
        ASSERT_FALSE(customer.empty());
        EXPECT_NEAR(mm(customer.front().xMin), 15, kTolMm);
        EXPECT_LE(mm(customer.back().xMax), mm(sama[0].xMin) - LayoutRender::kTextGap + kTolMm);
        // Narrowed only: as tall as 様, of the same size.
        EXPECT_NEAR(customer.front().yMin, sama[0].yMin, 0.5);
        EXPECT_NEAR(customer.front().yMax, sama[0].yMax, 0.5);

        const auto car = lineWords(words, 70, 105, 210);
        EXPECT_EQ(joined(car), kLongCar);
        ASSERT_FALSE(car.empty());
        EXPECT_NEAR(mm(car.front().xMin), 105, kTolMm);
        EXPECT_LE(mm(car.back().xMax), printableRight + kTolMm);
        // Inside the box drawn around the car's details, clear of its side.
        std::optional<double> boxRight;
        for (const LayoutModel::LayoutItem& row : items) {
          const ItemGeometry g = LayoutRender::readItem(row);
          if (g.kind == LayoutModel::kBox && g.left <= 105 && 105 < g.left + g.width && g.top <= 70 &&
              70 < g.top + g.height)
            boxRight = g.left + g.width;
        }
        ASSERT_TRUE(boxRight);
        EXPECT_LE(mm(car.back().xMax), *boxRight - LayoutRender::kTextGap + kTolMm);

        // The total in its ten cells, ending in the last one.
        const auto total = findWords(words, "1,398,545");
        ASSERT_EQ(total.size(), 1u);
        const double pt = ModulePrnter::fontPoints(4.5, 1);
        EXPECT_NEAR(mm(total[0].xMax), 66.5 + mm(10 * pt / 2), 0.5);
      }
}

// A name that fits prints where and as large as it always did: from its
// place, each character one em of its font size, as tall as 様.
TEST_F(TextFitTest, ShortNamePrintsAsBefore) {
  for (int16_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    const QString pdf = dir.file("short.pdf");
    print(layoutOf(mode, true), pdf);
    const auto words = pdfWords(pdf);
    const auto name = findWords(words, "見本太郎");
    const auto sama = findWords(words, "様");
    ASSERT_EQ(name.size(), 1u);
    ASSERT_EQ(sama.size(), 1u);
    const double pt = ModulePrnter::fontPoints(5, 1);
    EXPECT_NEAR(mm(name[0].xMin), 15, kTolMm);
    EXPECT_NEAR(name[0].xMax - name[0].xMin, 4 * pt, 0.5);
    EXPECT_NEAR(name[0].yMin, sama[0].yMin, 0.5);
    EXPECT_NEAR(name[0].yMax, sama[0].yMax, 0.5);
  }
}

// A text much longer than its room: narrowed to half width, then smaller
// both ways, never cut.
TEST(TextFit, ScalesNarrowFirstThenSmaller) {
  struct Case {
    double natural, room, across, down;
  } cases[] = {
      {100, 120, 1, 1},      // fits
      {100, 100, 1, 1},      // fits exactly
      {100, 80, 0.8, 1},     // narrowed
      {100, 50, 0.5, 1},     // half width
      {100, 25, 0.25, 0.5},  // half width and half size
      {100, 0, 1, 1},        // no room to fit into: as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.natural << " into " << c.room);
    const auto s = ModulePrnter::fitScale(c.natural, c.room);
    EXPECT_DOUBLE_EQ(s.across, c.across);
    EXPECT_DOUBLE_EQ(s.down, c.down);
  }
}

// The room of a text: its own width; else up to the nearest drawn item on
// its line (heights overlapping) to its right, a little space before it;
// else the right edge.
TEST(TextFit, RoomOfATextOnItsLine) {
  const auto at = [](double top, double left, double height, double width, int16_t kind = 0) {
    ItemGeometry g;
    g.top = top;
    g.left = left;
    g.height = height;
    g.width = width;
    g.kind = kind;
    return g;
  };
  const int16_t box = LayoutModel::kBox;
  const int16_t line = LayoutModel::kLine;
  struct Case {
    const char* name;
    std::vector<ItemGeometry> others;
    std::vector<bool> drawn;
    double width, edge, room;
  } cases[] = {
      {"own width wins", {at(30, 104, 5, 0)}, {true}, 40, 207, 40},
      {"next item on the line", {at(30, 104, 5, 0), at(30, 120, 5, 0)}, {true, true}, 0, 207, 88},
      {"item on the line, other height", {at(31, 60, 3, 0)}, {true}, 0, 207, 44},
      {"a line through the text", {at(32, 80, 0, 50)}, {true}, 0, 207, 64},
      {"item below the line", {at(35, 50, 5, 0)}, {true}, 0, 207, 192},
      {"item above the line", {at(26, 50, 4, 0)}, {true}, 0, 207, 192},
      {"item to the left", {at(30, 10, 5, 0)}, {true}, 0, 207, 192},
      {"item not drawn", {at(30, 104, 5, 0)}, {false}, 0, 207, 192},
      {"a box the text starts in", {at(20, 5, 40, 150, box)}, {true}, 0, 207, 139},
      {"a box and an item nearer", {at(20, 5, 40, 150, box), at(30, 120, 5, 0)}, {true, true}, 0, 207, 104},
      {"a box above the text", {at(10, 5, 10, 150, box)}, {true}, 0, 207, 192},
      {"a line the text starts on", {at(20, 5, 40, 150, line)}, {true}, 0, 207, 192},
      {"no edge", {}, {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ItemGeometry> placed{at(30, 15, 5, c.width)};
    std::vector<bool> drawn{true};
    placed.insert(placed.end(), c.others.begin(), c.others.end());
    drawn.insert(drawn.end(), c.drawn.begin(), c.drawn.end());
    EXPECT_DOUBLE_EQ(LayoutRender::textRoom(placed, drawn, 0, c.edge), c.room);
  }
}

}  // namespace
