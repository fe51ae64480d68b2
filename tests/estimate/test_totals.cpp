// The sheet's totals: the arithmetic on its own, table-driven, and a total
// beyond 32 bits through the real boxes of the stored-estimate sheet. The
// grid totals, line taxes and trade-in balance as the user types them are
// tested once through the widgets in test_sheet_events.cpp.
#include "core/ModuleZQ.h"
#include "estimate/ZQSheetCalc.h"
#include "estimate/frmZQ2.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ZQSheetCalc;
using testing_support::MsgBoxRecorder;

namespace {

// ---- Running sums ------------------------------------------------------------

struct SumCase {
  // The case name is streamed with each failed expectation, so a failing row can be told apart
  // from the others in the table.
  const char* name;
  std::vector<double> amounts;
  // The expected sum is an int32_t, so every row must stay within 32 bits; larger sums are checked
  // by the overflow test below.
  int32_t expected;
};

// Rounding happens after each addition, not once at the end, so a sum can depend on earlier
// rounding: {2.5, 2.5} first gives 2 (2.5 to even), then 2 + 2.5 = 4.5 rounds to 4 rather than 5.
TEST(SheetTotalsCalc, RunningSumsRoundHalvesToEvenAfterEveryAddition) {
  const SumCase cases[] = {
      {"empty", {}, 0},
      {"1.5 then 0.5: 2, then 2.5 gives 2", {1.5, 0.5}, 2},
      {"2.5 and 2.5: 2, then 4.5 gives 4", {2.5, 2.5}, 4},
      {"0.5 and 0.5 give 0", {0.5, 0.5}, 0},
      {"617.25 alone", {617.25}, 617},
      {"negative halves", {-2.5, -1.5}, -4},
      {"a negative balance lowers the sum", {1000, -300}, 700},
      {"the largest 32-bit sum", {2147483000, 647}, 2147483647},
  };
  for (const SumCase& c : cases) EXPECT_EQ(runningSum(c.amounts), c.expected) << c.name;
}

// Both ends of the 32-bit range are checked: 2147483647 + 1 lies just above INT32_MAX, and
// -2147483647 - 2 = -2147483649 lies just below INT32_MIN.
TEST(SheetTotalsCalc, SumsBeyond32BitsAreReportedNotWrapped) {
  EXPECT_THROW(runningSum({2147483647, 1}), AmountOverflow);
  EXPECT_THROW(runningSum({-2147483647, -2}), AmountOverflow);
  try {
    // The second argument names the total being summed; AmountOverflow carries that name back
    // through total(), and the sheet's message box shows it. FAIL() catches the case where nothing
    // is thrown.
    runningSum({2e9, 2e9}, "見積合計");
    FAIL();
  } catch (const AmountOverflow& e) {
    EXPECT_EQ(e.total(), "見積合計");
  }
}

// ---- Totals ------------------------------------------------------------------

TEST(SheetTotalsCalc, EveryTotalFromItsLines) {
  TotalsIn in;
  in.ImNSyo = {20000, 15000, 0, 0, 10000, 5000, 0, 1000, 0};  // 51000
  in.ImNZei = {1000, 34500, 0, 22470};                        // 57970
  in.ImNHika = {1800, 550, 0, 30000, 4000};                   // 36350
  // These lines mix fractions on purpose, to show the rounding after each addition in ImNSZ7.
  in.ImNSZ = {0, 0, 5000, 617.25, 0.5, 0};
  in.ImNM = {12000, 10500, 100000, 12345, 10, 0};
  // ImNM10 is a single signed amount rather than a list; a negative value lowers the grand total.
  in.ImNM10 = -300000;
  in.rate = 5;
  const TotalsOut o = Totals(in);
  EXPECT_EQ(o.ImNSyo9, 51000);
  // ImNSZ6 is the tax on the ImNSyo sum at the given rate, 51000 × 5 / 100 = 2550, and is kept as
  // a double.
  EXPECT_DOUBLE_EQ(o.ImNSZ6, 2550);
  EXPECT_EQ(o.ImNZei4, 57970);
  EXPECT_EQ(o.ImNHika5, 36350);
  // 5000, 5617.25 -> 5617, 5617.5 -> 5618, + 2550 = 8168
  EXPECT_EQ(o.ImNSZ7, 8168);
  // The grand total adds the six ImNM lines, the four computed totals and ImNM10.
  EXPECT_EQ(o.ImNM11, 12000 + 10500 + 100000 + 12345 + 10 + 51000 + 57970 + 36350 + 8168 - 300000);
}

// in.rate is left at its default; the 617.25 expected here (12345 × 5 / 100) only holds if that
// default is 5 percent.
TEST(SheetTotalsCalc, AgencyFeeTaxKeepsItsFractionAndOverflowsBeyond32Bits) {
  TotalsIn in;
  in.ImNSyo[0] = 12345;
  EXPECT_DOUBLE_EQ(Totals(in).ImNSZ6, 617.25);
  // 429496730 × 5 = 2147483650 lies just past INT32_MAX, while 429496729 × 5 = 2147483645 below
  // still fits.
  in.ImNSyo[0] = 429496730;  // x 5 leaves 32 bits
  EXPECT_THROW(Totals(in), AmountOverflow);
  in.ImNSyo[0] = 429496729;
  EXPECT_NO_THROW(Totals(in));
}

// lineTax keeps the fraction and the sign, so a negative amount gives a negative tax.
TEST(SheetTotalsCalc, LineTaxKeepsItsFractionWithoutA32BitLimit) {
  EXPECT_DOUBLE_EQ(lineTax(100000, 5), 5000);
  EXPECT_DOUBLE_EQ(lineTax(12345, 5), 617.25);
  EXPECT_DOUBLE_EQ(lineTax(999999999, 5), 49999999.95);
  EXPECT_DOUBLE_EQ(lineTax(-10, 5), -0.5);
}

struct GridCase {
  const char* name;
  std::vector<QString> cells;
  int32_t sum;
  double tax;
};

// The tax is taken from the rounded sum, not cell by cell: 600 gives 30, and the cell "1,5" reads
// as 15, which gives 0.75.
TEST(SheetTotalsCalc, GridTotalCountsEachCellThatReadsAsOneAmount) {
  const GridCase cases[] = {
      {"100, 200.5, 300.5: 300.5 -> 300, 600.5 -> 600", {"100", "200.5", "300.5"}, 600, 30},
      {"a thousands comma between digits is skipped", {"25,000"}, 25000, 1250},
      {"a unit after the number", {"1000円"}, 1000, 50},
      {"a unit after a grouped number", {"1,000円"}, 1000, 50},
      {"a negative grouped number", {"-1,500"}, -1500, -75},
      {"a comma between any two digits", {"1,5"}, 15, 0.75},
      {"a yen sign before the number", {"￥25,000", "¥1,000"}, 26000, 1300},
      {"a comma not between digits: not one amount, not counted", {"1,", ",5", "1,,000", "1, 000"}, 0, 0},
      {"groups of a larger amount", {"1,234,567"}, 1234567, 61728.35},
      {"empty cells and words count 0", {"", "abc", "サービス", "ー", "-"}, 0, 0},
      {"digits apart are not one amount", {" 5 0 0", "1500 2000", "15-00", "1,5OO", "500", "1e3"}, 500, 25},
      {"nine empty rows", std::vector<QString>(9), 0, 0},
      // As the input method gives them: full-width forms read half-width.
      {"full-width digits and commas", {"２５，０００", "２５０００"}, 50000, 2500},
      {"a full-width or an ideographic comma between digits", {"25，000", "25、000"}, 50000, 2500},
      {"a minus before the yen sign", {"-￥1,500", "-¥500"}, -2000, -100},
      {"a full-width minus", {"－２５，０００"}, -25000, -1250},
      {"the usual negative marks", {"▲1,500", "△500"}, -2000, -100},
      {"a full-width grouped number with its unit", {"１，０００円"}, 1000, 50},
      {"a negative mark after the first digit: not one amount", {"15▲", "1▲5", "1ー5", "15ー"}, 0, 0},
      {"an ideographic comma not between digits: not one amount", {"1、", "、5", "7"}, 7, 0.35},
      // The minus key with the input method on, and the minus signs of
      // other input methods and of pasted documents.
      {"long-vowel marks before the first digit", {"ー１，５００", "ー２５０", "１，０００"}, -750, -37.5},
      {"minus signs U+2212, U+2010, U+2015", {"−1,500", "‐1500", "―500"}, -3500, -175},
      {"a half-width long-vowel mark", {"ｰ300"}, -300, -15},
      {"a minus after the yen sign", {"￥-3,000", "￥ー3,000", "¥−1,000"}, -7000, -350},
      {"blanks around the marks and a unit", {" ▲ 1,500 円 ", "　－￥　2,000　"}, -3500, -175},
  };
  // Each row is summed at a 5 percent rate; sum and tax are both checked, and the row's name is
  // attached to each failure.
  for (const GridCase& c : cases) {
    const GridTotal g = gridSum(c.cells, 5);
    EXPECT_EQ(g.sum, c.sum) << c.name;
    EXPECT_DOUBLE_EQ(g.tax, c.tax) << c.name;
  }
  // The tax is held to 32 bits as Totals is: 429496730 × 5 overflows. 400 nines go past the range
  // of a double, which gridAmount reports as TooLarge.
  EXPECT_THROW(gridSum({"429496730"}, 5), AmountOverflow);
  EXPECT_THROW(gridSum({QString(400, u'9')}, 5), AmountOverflow);
}

// How one cell reads: an amount, no digit (0 without a word), digits that
// are not one amount (not counted), or beyond any number.
TEST(SheetTotalsCalc, ACellReadsAsOneAmountOrAsNone) {
  using R = CellAmount::Reading;
  // value is a double, so fractions such as 200.5 are kept; every reading other than Amount
  // carries 0.
  const struct {
    const char* text;
    R reading;
    double value;
  } cases[] = {
      {"ー１，５００", R::Amount, -1500},
      {"−1,500", R::Amount, -1500},
      {"‐1500", R::Amount, -1500},
      {"▲1,500", R::Amount, -1500},
      {"-￥1,500", R::Amount, -1500},
      {"￥ー1,500", R::Amount, -1500},
      {"+1,500", R::Amount, 1500},
      {"1,000円", R::Amount, 1000},
      {"200.5", R::Amount, 200.5},
      {"", R::NoDigit, 0},
      {"サービス", R::NoDigit, 0},
      {"込み", R::NoDigit, 0},
      {"ー", R::NoDigit, 0},
      {"-", R::NoDigit, 0},
      {"1,5OO", R::NotOneAmount, 0},
      {"1500 2000", R::NotOneAmount, 0},
      {"15-00", R::NotOneAmount, 0},
      {"ーー1500", R::NotOneAmount, 0},
      {"約1000", R::NotOneAmount, 0},
      {"1000円込み", R::NotOneAmount, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The literals are UTF-8 bytes, so they are converted explicitly before full-width and marked
    // forms are read.
    const CellAmount a = gridAmount(QString::fromUtf8(c.text));
    EXPECT_EQ(a.reading, c.reading);
    EXPECT_EQ(a.value, c.value);
  }
  EXPECT_EQ(gridAmount(QString(400, u'9')).reading, R::TooLarge);
  // gridAmountToLong maps NoDigit to 0 but returns an empty optional for a NotOneAmount cell or
  // for a value beyond 32 bits, such as 3000000000.
  EXPECT_EQ(gridAmountToLong("ー２５０"), -250);
  EXPECT_EQ(gridAmountToLong("込み"), 0);
  EXPECT_FALSE(gridAmountToLong("1,5OO").has_value());
  EXPECT_FALSE(gridAmountToLong("3000000000").has_value());
}

// The trade-in's model year: an era year as its western year, a bare one,
// two or four digits as typed, empty as 0, anything else refused.
TEST(SheetTotalsCalc, AModelYearReadsItsEraOrStaysAsTyped) {
  // An empty optional means refused; a successful reading is an int16_t, either a western year or
  // a year exactly as typed.
  const struct {
    const char* text;
    std::optional<int16_t> year;
  } cases[] = {
      {"R元", 2019},        {"H31", 2019}, {"平成31", 2019}, {"Ｒ７", 2025}, {"r7年", 2025},
      {"S63", 1988},        {"15", 15},    {"5", 5},         {"15年", 15},   {"2015", 2015},
      {"２０１５年", 2015}, {"", 0},       {" ", 0},         {"abc", {}},    {"123", {}},
      {"40000", {}},        {"R元x", {}},  {"H", {}},        {"15.3", {}},   {"-5", {}},
  };
  // Only one- or two-digit bare years and four-digit years pass; "123", "40000", a fraction, a
  // sign or trailing text are all refused.
  for (const auto& c : cases) EXPECT_EQ(modelYear(QString::fromUtf8(c.text)), c.year) << c.text;
}

// ---- Through the sheet's boxes ----------------------------------------------------

class SheetTotals : public ::testing::Test {
 protected:
  // The module data is cleared before the sheet is built, so every test starts from an empty
  // estimate record and a new sheet.
  void SetUp() override {
    ModuleZQ::puf_ClearZQData();
    sheet_ = std::make_unique<frmZQ2>();
  }
  std::unique_ptr<frmZQ2> sheet_;
  // The recorder keeps each message-box call in calls, with its text and icon, so the expectations
  // can inspect what the user would see.
  MsgBoxRecorder boxes_;
};

TEST_F(SheetTotals, ATotalBeyond32BitsShowsAMessageAndKeepsTheShownTotals) {
  frmZQ2& f = *sheet_;
  f.ImNM[2]->setValue(1000);
  // The first computation succeeds and sets the shown grand total to 1000, so the later overflow
  // can be seen to leave it alone.
  ASSERT_TRUE(f.GoukeiKeisan());
  ASSERT_EQ(f.ImNM[11]->value(), 1000);
  f.ImNM[0]->setValue(2000000000);
  f.ImNM[1]->setValue(2000000000);
  // 2000000000 + 2000000000 goes past 32 bits: GoukeiKeisan returns false and shows exactly one
  // exclamation box naming the total.
  EXPECT_FALSE(f.GoukeiKeisan());
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_TRUE(boxes_.calls[0].text.contains("見積合計")) << boxes_.calls[0].text.toStdString();
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
  EXPECT_EQ(f.ImNM[11]->value(), 1000);
  // The stored record keeps the last good total as well, not only the box on the sheet.
  EXPECT_EQ(ModuleZQ::MitsumoriRec.見積.支払総額, 1000);

  // 500000000 × 5 = 2500000000 goes past 32 bits, so the grid computation fails with a second box
  // and ImNM[3] keeps its earlier 0.
  f.vsF[0]->setText(1, 2, "500000000");  // x 5 leaves 32 bits
  EXPECT_FALSE(f.gridGoukeiKeisan(0));
  EXPECT_EQ(boxes_.calls.size(), 2u);
  EXPECT_EQ(f.ImNM[3]->value(), 0);
}

}  // namespace
