// The tax-table lookups on a real Zei.db built from data/Zei.sql.
#include "zei_support.h"

#include <QFile>

using namespace ModuleZQ2;
using testing_support::zei::ZeiFixture;

namespace {

class ZeiLookupTest : public ZeiFixture {};

TEST_F(ZeiLookupTest, AutomobileTaxChargesTheMonthsLeftToMarch) {
  // Passenger car 1000cc to 1500cc: 34,500 a year.
  ZeiKubun.車種区分 = 1;
  ZeiKubun.排気区分 = 2;
  const std::pair<int16_t, int32_t> cases[] = {
      {3, 0},     {4, 31625},  // 11 months, a whole number of yen: not cut
      {5, 28750}, {12, 8625}, {1, 5750}, {2, 2875},
  };
  for (const auto& [month, tax] : cases) EXPECT_EQ(GetJidousyaZei(month), tax) << month;
  ZeiKubun.排気区分 = 3;  // 39,500: 32,916.67 in May is cut to hundreds, never rounded up
  EXPECT_EQ(GetJidousyaZei(5), 32900);
  ZeiKubun.自事区分 = 2;  // business use: 9,500 * 10 / 12 = 7,916.67
  EXPECT_EQ(GetJidousyaZei(5), 7900);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(ZeiLookupTest, SmallProratedAmountsWithAFraction) {
  ZeiKubun.車種区分 = 1;
  ZeiKubun.排気区分 = 2;
  auto annual = [this](int yen) {
    exec("Zei.db", "UPDATE T_自動車税 SET 自家用年額 = ? WHERE 車種区分 = 1 AND 排気区分 = 2", {yen});
  };
  annual(1000);  // February: 83.33 yen
  EXPECT_EQ(GetJidousyaZei(2), 0);
  annual(130);  // 10.83 yen
  EXPECT_EQ(GetJidousyaZei(2), 0);
  annual(1200);  // exactly 100 yen: kept as it is
  EXPECT_EQ(GetJidousyaZei(2), 100);
  EXPECT_TRUE(boxes_.calls.empty());
  annual(100);  // 8.33 yen: the cut to hundreds fails and is reported like a lookup failure
  EXPECT_EQ(GetJidousyaZei(2), 0);
  ASSERT_EQ(boxes_.calls.size(), 1u);
}

TEST_F(ZeiLookupTest, AutomobileTaxRewritesClassCodesInPlace) {
  struct Case {
    int16_t vehicle, kakyaku, haiki, sekisai;
    int32_t annual;  // annual private amount of the row selected
    int16_t haikiAfter, sekisaiAfter;
  };
  const Case cases[] = {
      {2, 1, 3, 0, 16000, 17, 0},  // dual-use: above 1500cc becomes 17
      {2, 1, 2, 5, 17800, 2, 33},  // dual-use: a load above 1t becomes 33
      {2, 0, 3, 0, 8000, 3, 0},    // no dual-use button: the load alone
      {2, -1, 3, 2, 11500, 3, 2},
      {14, 1, 3, 5, 33500, 3, 5},  // class 14 asks the class-2 rows, unrewritten
      {14, 0, 3, 5, 25500, 3, 5},
      {3, -1, 2, 5, 6000, 2, 33},  // three-wheeler: above 1t becomes 33
      {6, -1, 2, 5, 10200, 2, 8},  // trailer: 1..7 become 8
      {6, -1, 2, 12, 30600, 2, 12},
      {15, -1, 4, 7, 45000, 4, 7},  // looked up as a passenger car
      {17, -1, 2, 0, 4000, 2, 0},
      {18, -1, 2, 0, 7200, 2, 0},
  };
  for (const Case& c : cases) {
    ZeiKubun.車種区分 = c.vehicle;
    ZeiKubun.貨客区分 = c.kakyaku;
    ZeiKubun.排気区分 = c.haiki;
    ZeiKubun.積載区分 = c.sekisai;
    // April: 11 months; the expected amount follows the same proration.
    const double prorated = c.annual * 11.0 / 12;
    const int32_t expected = prorated == static_cast<int32_t>(prorated)
                                 ? static_cast<int32_t>(prorated)
                                 : static_cast<int32_t>(prorated) / 100 * 100;
    EXPECT_EQ(GetJidousyaZei(4), expected) << "class " << c.vehicle << " kakyaku " << c.kakyaku;
    EXPECT_EQ(ZeiKubun.排気区分, c.haikiAfter) << "class " << c.vehicle;
    EXPECT_EQ(ZeiKubun.積載区分, c.sekisaiAfter) << "class " << c.vehicle;
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(ZeiLookupTest, WeightTaxMergesHalfTonClassesAndPicksTheColumn) {
  struct Case {
    int16_t shinchu, vehicle, jiji, weight;
    int32_t tax;
    int16_t weightAfter;
  };
  const Case cases[] = {
      {1, 2, 1, 6, 4400, 7},  // merged for class 2: up to 0.5t charged as 0.5 to 1t
      {1, 2, 1, 8, 8800, 9},     {1, 2, 1, 10, 13200, 10},   // 2 to 2.5t stays for class 2
      {1, 14, 1, 10, 18900, 11}, {1, 15, 1, 12, 50400, 13},  // class 15: two years
      {1, 1, 1, 6, 12600, 6},                                // passenger car: not merged, two years private
      {1, 1, 1, 8, 37800, 8},    {1, 1, 2, 8, 7800, 8},      // business: one year
      {2, 1, 1, 8, 56700, 8},                                // new car: three years
      {1, 17, 1, 8, 8800, 8},                                // kei by class alone
      {2, 17, 1, 8, 13200, 8},   {2, 18, 1, 8, 8800, 8},
      {1, 3, 1, 8, 0, 8},                             // no column for these classes
      {1, 16, 1, 8, 0, 8},       {3, 1, 1, 8, 0, 8},  // nor for a family other than used and new
  };
  for (const Case& c : cases) {
    ZeiKubun.新中区分 = c.shinchu;
    ZeiKubun.車種区分 = c.vehicle;
    ZeiKubun.自事区分 = c.jiji;
    ZeiKubun.重量区分 = c.weight;
    EXPECT_EQ(GetJyuuryouZei(), c.tax) << "class " << c.vehicle << " weight " << c.weight;
    EXPECT_EQ(ZeiKubun.重量区分, c.weightAfter) << "class " << c.vehicle;
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(ZeiLookupTest, InsuranceSelectsTheRowAndTheMonthsColumn) {
  ZeiKubun.車種区分 = 1;
  EXPECT_EQ(GetJibaiseki(24), 22470);
  EXPECT_EQ(GetJibaiseki(37), 31600);
  EXPECT_EQ(GetJibaiseki(0), 0);
  EXPECT_EQ(GetJibaiseki(38), 0);
  EXPECT_EQ(GetJibaiseki(-2), 0);
  ZeiKubun.車種区分 = 2;
  ZeiKubun.自事区分 = 2;
  EXPECT_EQ(GetJibaiseki(12), 34230);
  ZeiKubun.車種区分 = 18;  // both kei classes share row 17, the private one first
  EXPECT_EQ(GetJibaiseki(24), 18980);
  ZeiKubun.車種区分 = 16;  // no condition: the first row of the table
  EXPECT_EQ(GetJibaiseki(24), 22470);
  ZeiKubun.車種区分 = 14;
  ZeiKubun.積載区分 = 5;
  EXPECT_EQ(GetJibaiseki(12), 35260);  // above 2t
  EXPECT_EQ(ZeiKubun.積載区分, 3);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(ZeiLookupTest, InsuranceRewriteCarriesIntoTheAutomobileTax) {
  ZeiKubun.車種区分 = 14;
  ZeiKubun.積載区分 = 5;
  EXPECT_EQ(GetJibaiseki(12), 35260);  // the truck row above 2t
  // Class 14 asks the class-2 truck rows with the load the insurance left: 2t to 3t.
  EXPECT_EQ(GetJidousyaZei(5), 13300);  // 16,000 * 10 / 12 = 13,333.33
}

TEST_F(ZeiLookupTest, WeightMergeStaysForLaterLookups) {
  ZeiKubun.車種区分 = 2;
  ZeiKubun.重量区分 = 6;
  EXPECT_EQ(GetJyuuryouZei(), 4400);  // the truck row of code 6
  ZeiKubun.車種区分 = 1;
  EXPECT_EQ(GetJyuuryouZei(), 25200);  // the passenger row of code 7 now
  EXPECT_EQ(ZeiKubun.重量区分, 7);
}

TEST_F(ZeiLookupTest, AFailingLookupShowsTheMessageGivesZeroAndTheNextTriesAgain) {
  ASSERT_TRUE(QFile::remove(progdir::path("Zei.db")));
  ZeiKubun.車種区分 = 1;
  EXPECT_EQ(GetJidousyaZei(5), 0);
  EXPECT_EQ(GetJyuuryouZei(), 0);
  EXPECT_EQ(GetJibaiseki(0), 0);  // no column for 0 months, the file is still read
  ASSERT_EQ(boxes_.calls.size(), 3u);
  for (const auto& call : boxes_.calls) {
    EXPECT_EQ(call.text, testing_support::zei::kDbMessage);
    EXPECT_EQ(call.icon, ui::vbCritical);
    EXPECT_EQ(call.buttons, ui::vbOKOnly);
    EXPECT_EQ(call.title, ui::appTitle());
  }
  EXPECT_EQ(boxes_.ends, 0);  // the program goes on

  dir_.createDatabase("Zei");
  EXPECT_EQ(GetJibaiseki(24), 22470);
  EXPECT_EQ(boxes_.calls.size(), 3u);
}

TEST_F(ZeiLookupTest, NullAmountsAndMissingColumnsAreFailures) {
  ZeiKubun.車種区分 = 1;
  exec("Zei.db", "UPDATE T_重量税 SET 自家用2年 = NULL");
  EXPECT_EQ(GetJyuuryouZei(), 0);
  exec("Zei.db", "ALTER TABLE T_自賠責保険 DROP COLUMN \"24\"");
  EXPECT_EQ(GetJibaiseki(24), 0);
  EXPECT_EQ(boxes_.calls.size(), 2u);
  // March reads the row but converts nothing: a Null annual amount is no failure then.
  exec("Zei.db", "UPDATE T_自動車税 SET 自家用年額 = NULL");
  EXPECT_EQ(GetJidousyaZei(3), 0);
  EXPECT_EQ(boxes_.calls.size(), 2u);
  EXPECT_EQ(GetJidousyaZei(4), 0);
  EXPECT_EQ(boxes_.calls.size(), 3u);
}

TEST_F(ZeiLookupTest, NoMatchingRowGivesZeroSilently) {
  exec("Zei.db", "DELETE FROM T_自動車税 WHERE 車種区分 = 1");
  ZeiKubun.車種区分 = 1;
  EXPECT_EQ(GetJidousyaZei(5), 0);
  EXPECT_TRUE(boxes_.calls.empty());
}

// The shipped tables hold a row for every code the lookups send, the codes
// they write themselves included, also when a rewritten code is carried into
// another class.
TEST_F(ZeiLookupTest, ShippedTablesAnswerEveryCodeTheLookupsSend) {
  const int16_t classes[] = {1, 18, 2, 17, 15, 14, 4, 5, 6, 9, 10, 3, 16, 11};
  std::vector<int16_t> haiki, sekisai;
  for (int16_t i = 1; i <= 15; ++i) haiki.push_back(i);
  haiki.push_back(17);
  for (int16_t i = 0; i <= 30; ++i) sekisai.push_back(i);
  sekisai.push_back(33);

  for (int16_t vehicle : classes) {
    const bool truckRows = vehicle == 2 || vehicle == 14;
    const std::vector<int16_t> kakyaku =
        truckRows ? std::vector<int16_t>{-1, 0, 1} : std::vector<int16_t>{-1};
    for (int16_t k : kakyaku) {
      // Only the codes that the class's statement selects by are varied.
      const bool byHaiki = vehicle == 1 || vehicle == 15 || (truckRows && k == 1);
      const bool bySekisai = truckRows || vehicle == 3 || vehicle == 6 || vehicle == 11;
      for (int16_t h : byHaiki ? haiki : std::vector<int16_t>{2})
        for (int16_t s : bySekisai ? sekisai : std::vector<int16_t>{0}) {
          ZeiKubun.車種区分 = vehicle;
          ZeiKubun.貨客区分 = k;
          ZeiKubun.排気区分 = h;
          ZeiKubun.積載区分 = s;
          const int32_t tax = GetJidousyaZei(4);
          if (vehicle == 11) continue;  // "other": 0 on purpose
          ASSERT_GT(tax, 0) << "class " << vehicle << " kakyaku " << k << " haiki " << h << " sekisai " << s;
        }
    }
  }
  for (int16_t vehicle : {1, 2, 9, 10, 14, 15, 17, 18})
    for (int16_t weight = 1; weight <= 35; ++weight)
      for (int16_t shinchu : {1, 2})
        for (int16_t jiji : {1, 2}) {
          ZeiKubun.車種区分 = vehicle;
          ZeiKubun.重量区分 = weight;
          ZeiKubun.新中区分 = shinchu;
          ZeiKubun.自事区分 = jiji;
          ASSERT_GT(GetJyuuryouZei(), 0) << "class " << vehicle << " weight " << weight;
        }
  for (int16_t vehicle : classes)
    for (int16_t s : (vehicle == 14 || vehicle == 15) ? sekisai : std::vector<int16_t>{0})
      for (int16_t jiji : {1, 2}) {
        ZeiKubun.車種区分 = vehicle;
        ZeiKubun.積載区分 = s;
        ZeiKubun.自事区分 = jiji;
        for (int32_t months : {1, 12, 37})
          ASSERT_GT(GetJibaiseki(months), 0) << "class " << vehicle << " sekisai " << s;
      }
  EXPECT_TRUE(boxes_.calls.empty());
}

}  // namespace
