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
  const char* name;
  std::vector<double> amounts;
  int32_t expected;
};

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

TEST(SheetTotalsCalc, SumsBeyond32BitsAreReportedNotWrapped) {
  EXPECT_THROW(runningSum({2147483647, 1}), AmountOverflow);
  EXPECT_THROW(runningSum({-2147483647, -2}), AmountOverflow);
  try {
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
  in.ImNSZ = {0, 0, 5000, 617.25, 0.5, 0};
  in.ImNM = {12000, 10500, 100000, 12345, 10, 0};
  in.ImNM10 = -300000;
  in.rate = 5;
  const TotalsOut o = Totals(in);
  EXPECT_EQ(o.ImNSyo9, 51000);
  EXPECT_DOUBLE_EQ(o.ImNSZ6, 2550);
  EXPECT_EQ(o.ImNZei4, 57970);
  EXPECT_EQ(o.ImNHika5, 36350);
  // 5000, 5617.25 -> 5617, 5617.5 -> 5618, + 2550 = 8168
  EXPECT_EQ(o.ImNSZ7, 8168);
  EXPECT_EQ(o.ImNM11, 12000 + 10500 + 100000 + 12345 + 10 + 51000 + 57970 + 36350 + 8168 - 300000);
}

TEST(SheetTotalsCalc, AgencyFeeTaxKeepsItsFractionAndOverflowsBeyond32Bits) {
  TotalsIn in;
  in.ImNSyo[0] = 12345;
  EXPECT_DOUBLE_EQ(Totals(in).ImNSZ6, 617.25);
  in.ImNSyo[0] = 429496730;  // x 5 leaves 32 bits
  EXPECT_THROW(Totals(in), AmountOverflow);
  in.ImNSyo[0] = 429496729;
  EXPECT_NO_THROW(Totals(in));
}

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

TEST(SheetTotalsCalc, GridTotalReadsEachCellsLeadingNumber) {
  const GridCase cases[] = {
      {"100, 200.5, 300.5: 300.5 -> 300, 600.5 -> 600", {"100", "200.5", "300.5"}, 600, 30},
      {"a thousands comma between digits is skipped", {"25,000"}, 25000, 1250},
      {"a unit after the number", {"1000円"}, 1000, 50},
      {"a unit after a grouped number", {"1,000円"}, 1000, 50},
      {"a negative grouped number", {"-1,500"}, -1500, -75},
      {"a comma between any two digits", {"1,5"}, 15, 0.75},
      {"a yen sign before the number", {"￥25,000", "¥1,000"}, 26000, 1300},
      {"a comma not between digits stops the reading", {"1,", ",5", "1,,000", "1, 000"}, 3, 0.15},
      {"groups of a larger amount", {"1,234,567"}, 1234567, 61728.35},
      {"empty cells and text count 0", {"", "abc", " 5 0 0"}, 500, 25},
      {"nine empty rows", std::vector<QString>(9), 0, 0},
      // As the input method gives them: full-width forms read half-width.
      {"full-width digits and commas", {"２５，０００", "２５０００"}, 50000, 2500},
      {"a full-width or an ideographic comma between digits", {"25，000", "25、000"}, 50000, 2500},
      {"a minus before the yen sign", {"-￥1,500", "-¥500"}, -2000, -100},
      {"a full-width minus", {"－２５，０００"}, -25000, -1250},
      {"the usual negative marks", {"▲1,500", "△500"}, -2000, -100},
      {"a full-width grouped number with its unit", {"１，０００円"}, 1000, 50},
      {"a negative mark after the number stops the reading", {"15▲", "1▲5"}, 16, 0.8},
      {"an ideographic comma not between digits stops the reading", {"1、", "、5"}, 1, 0.05},
  };
  for (const GridCase& c : cases) {
    const GridTotal g = gridSum(c.cells, 5);
    EXPECT_EQ(g.sum, c.sum) << c.name;
    EXPECT_DOUBLE_EQ(g.tax, c.tax) << c.name;
  }
  EXPECT_THROW(gridSum({"429496730"}, 5), AmountOverflow);
  EXPECT_THROW(gridSum({"1e400"}, 5), AmountOverflow);
}

// ---- Through the sheet's boxes ----------------------------------------------------

class SheetTotals : public ::testing::Test {
 protected:
  void SetUp() override {
    ModuleZQ::puf_ClearZQData();
    sheet_ = std::make_unique<frmZQ2>();
  }
  std::unique_ptr<frmZQ2> sheet_;
  MsgBoxRecorder boxes_;
};

TEST_F(SheetTotals, ATotalBeyond32BitsShowsAMessageAndKeepsTheShownTotals) {
  frmZQ2& f = *sheet_;
  f.ImNM[2]->setValue(1000);
  ASSERT_TRUE(f.GoukeiKeisan());
  ASSERT_EQ(f.ImNM[11]->value(), 1000);
  f.ImNM[0]->setValue(2000000000);
  f.ImNM[1]->setValue(2000000000);
  EXPECT_FALSE(f.GoukeiKeisan());
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_TRUE(boxes_.calls[0].text.contains("見積合計")) << boxes_.calls[0].text.toStdString();
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
  EXPECT_EQ(f.ImNM[11]->value(), 1000);
  EXPECT_EQ(ModuleZQ::MitsumoriRec.見積.支払総額, 1000);

  f.vsF[0]->setText(1, 2, "500000000");  // x 5 leaves 32 bits
  EXPECT_FALSE(f.gridGoukeiKeisan(0));
  EXPECT_EQ(boxes_.calls.size(), 2u);
  EXPECT_EQ(f.ImNM[3]->value(), 0);
}

}  // namespace
