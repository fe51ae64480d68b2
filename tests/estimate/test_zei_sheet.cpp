// The statutory costs of the sheet: fees, deposited fees, inspection and
// insurance, automobile tax of the month, the whole recomputation and the
// displacement classes, on real databases and fixed days.
#include "zei_support.h"

#include <QFile>

using namespace ModuleZQ2;
using testing_support::zei::ZeiFixture;

namespace {

class ZeiSheetTest : public ZeiFixture {
 protected:
  void setInspection(const QString& text) { ModuleZQ::MitsumoriRec.見積.車検 = text; }
};

// ---- Inspection and insurance, on 17 May 2005 -------------------------------

TEST_F(ZeiSheetTest, InspectionTextGivesMonthsPremiumAndFlag) {
  struct Case {
    const char* text;
    int16_t flagBefore;
    int32_t months;
    bool premiumFromMonths;  // the premium is the private passenger car's for those months
    int16_t flagAfter;
  };
  const Case cases[] = {
      {"19.3", 0, 22, true, 1},  // expiry 2007/03/01
      {"19.03", 0, 22, true, 1},
      {" 19.3", 0, 22, true, 1},
      {"17.3", 0, -2, false, 1},  // expiry in the past
      {"17.5", 0, 0, false, 1},   // this month
      {"", 1, 24, true, 0},       // no date: a used private passenger car's 24 months
      {"   ", 1, 24, true, 0},
      {"17年3月", 1, 24, true, 0},  // no "."
      {".3", 1, 24, true, 1},       // an empty year part leaves the flag alone
      {".3", 0, 24, true, 0},
      {"H17.3", 0, -2, false, 1},  // "H17" names its own era, Heisei: March 2005
      {"abc.3", 0, -206, false, 1},
      {"17.3月", 0, 0, false, 1},  // the expiry text is no date: 0 months
  };
  for (const Case& c : cases) {
    setInspection(QString::fromUtf8(c.text));
    set車検有無(c.flagBefore);
    const JibaisekiResult r = SetJibaiseki();
    EXPECT_EQ(r.months, c.months) << c.text;
    EXPECT_EQ(r.premium, c.premiumFromMonths ? premium(1, 1, c.months) : 0) << c.text;
    EXPECT_EQ(車検有無(), c.flagAfter) << c.text;
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

// Inspection texts with an era mark, full-width or half-width, letter or
// name, are read in that era, "元" as its first year; a bare year of four
// digits is a western year, another bare year Heisei. On 14 December 2026.
TEST_F(ZeiSheetTest, AnEraMarkedInspectionYearIsReadInItsEra) {
  setDay(2026, 12, 14);
  struct Case {
    const char* text;
    int16_t flagBefore;
    int32_t months;
    bool premiumFromMonths;
    int16_t flagAfter;
  };
  const Case cases[] = {
      {"R9.3", 0, 3, true, 1},           // March 2027
      {"令和9.3", 0, 3, true, 1},        // the era's name
      {"Ｒ９．３", 0, 3, true, 1},       // full-width
      {"r9.3", 0, 3, true, 1},           // either case
      {" R9.03", 0, 3, true, 1},         // a blank before the mark
      {"R10.12", 0, 24, true, 1},        // December 2028
      {"ｒ１０．１２", 0, 24, true, 1},  // full-width, small letter
      {"平成30.3", 0, -105, false, 1},   // March 2018: past
      {"H30.3", 0, -105, false, 1},      // the same
      {"H17.3", 0, -261, false, 1},      // March 2005
      {"S63.12", 0, -456, false, 1},     // December 1988
      {"M45.7", 0, -1373, false, 1},     // July 1912
      {"9.8", 0, -352, false, 1},        // a bare year: Heisei 9, August 1997
      {"９．８", 0, -352, false, 1},     // the same, full-width
      {"無", 1, 24, true, 0},            // no date: a used private passenger car's 24 months
      {".5", 1, 24, true, 1},            // an empty year part: the class table, the flag left alone
      {".5", 0, 24, true, 0},            // the same
      {"R.3", 0, -105, false, 1},        // a mark without a year: Reiwa 0, 2018
      {"R元.5", 0, -91, false, 1},       // May 2019
      {"令和元.5", 0, -91, false, 1},    // the same, by the era's name
      {"Ｒ元．５", 0, -91, false, 1},    // the same, full-width
      {"元.5", 0, -451, false, 1},       // a bare first year: Heisei 1, May 1989
      {"2027.3", 0, 3, true, 1},         // a western year: March 2027
      {"２０２７．３", 0, 3, true, 1},   // the same, full-width
      {"2028.12", 0, 24, true, 1},       // December 2028
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setInspection(QString::fromUtf8(c.text));
    set車検有無(c.flagBefore);
    const JibaisekiResult r = SetJibaiseki();
    EXPECT_EQ(r.months, c.months);
    EXPECT_EQ(r.premium, c.premiumFromMonths ? premium(1, 1, c.months) : 0);
    EXPECT_GT(c.premiumFromMonths ? r.premium : 1, 0);
    EXPECT_EQ(車検有無(), c.flagAfter);
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(ZeiSheetTest, FarInspectionYearsDoNotOverflow) {
  for (const char* text : {"40000.3", "32767.12", "99999999999999999999.3", "17.99999"}) {
    setInspection(text);
    set車検有無(0);
    const JibaisekiResult r = SetJibaiseki();
    EXPECT_EQ(r.premium, 0) << text;
    EXPECT_EQ(車検有無(), 1) << text;
  }
  setInspection("40000.3");
  EXPECT_GT(SetJibaiseki().months, 37);
  // A negative year splits the era date at its minus: no date, no premium.
  setInspection("-40000.3");
  const JibaisekiResult negative = SetJibaiseki();
  EXPECT_EQ(negative.months, 0);
  EXPECT_EQ(negative.premium, 0);
  EXPECT_EQ(車検有無(), 1);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(ZeiSheetTest, MonthsWithoutADateFollowTheClass) {
  struct Case {
    int16_t shinchu, vehicle, jiji;
    int32_t months;
  };
  const Case cases[] = {
      {1, 1, 1, 24},  {1, 1, 2, 12},  {2, 1, 1, 36},  {1, 2, 1, 12},  {2, 2, 1, 12},  {1, 10, 1, 12},
      {2, 10, 1, 13}, {1, 14, 1, 12}, {1, 15, 1, 24}, {2, 15, 1, 25}, {1, 17, 1, 24}, {2, 17, 1, 36},
      {1, 18, 1, 24}, {2, 18, 1, 24}, {1, 9, 1, 0},   {1, 16, 1, 0},  {1, 3, 1, 0},   {3, 1, 1, 0},
  };
  setInspection("");
  for (const Case& c : cases) {
    resetZeiKubun();
    ZeiKubun.新中区分 = c.shinchu;
    ZeiKubun.車種区分 = c.vehicle;
    ZeiKubun.自事区分 = c.jiji;
    const JibaisekiResult r = SetJibaiseki();
    EXPECT_EQ(r.months, c.months) << "class " << c.vehicle << " family " << c.shinchu;
    if (c.months == 0)
      EXPECT_EQ(r.premium, 0);
    else
      EXPECT_GT(r.premium, 0);
  }
}

TEST_F(ZeiSheetTest, InsuranceCountsFromTheClockOfTheDay) {
  setInspection("19.3");
  setDay(2007, 2, 28);
  EXPECT_EQ(SetJibaiseki().months, 1);
  setDay(2005, 3, 31);
  EXPECT_EQ(SetJibaiseki().months, 24);
}

// ---- Automobile tax of the month --------------------------------------------

TEST_F(ZeiSheetTest, AutomobileTaxFollowsTodaysMonth) {
  const std::pair<int, int32_t> cases[] = {{3, 0}, {4, 31625}, {5, 28750}, {2, 2875}};
  for (const auto& [month, tax] : cases) {
    setDay(2005, month, 10);
    EXPECT_EQ(JidoushaZeiKeisan(), tax) << month;
    EXPECT_EQ(NEN000M::NowMonth, month);
  }
}

TEST_F(ZeiSheetTest, KeiWithAnInspectionTextSkipsTheLookup) {
  ASSERT_TRUE(QFile::remove(progdir::path("Zei.db")));  // any lookup would report
  for (int16_t vehicle : {17, 18}) {
    ZeiKubun.車種区分 = vehicle;
    setInspection("19.3");
    EXPECT_EQ(JidoushaZeiKeisan(), 0);
  }
  EXPECT_TRUE(boxes_.calls.empty());
  dir_.createDatabase("Zei");
  ZeiKubun.車種区分 = 18;
  setInspection("  ");                   // blank after trimming: the lookup is asked
  EXPECT_EQ(JidoushaZeiKeisan(), 6000);  // 7,200 * 10 / 12
}

// ---- Registration-agency fees --------------------------------------------------

TEST_F(ZeiSheetTest, FeesFillTheirBoxesAndTheWorkingStore) {
  set諸費用金額(17, 77);
  ShohiyouResult r = GetShohiyou(1, 1);
  EXPECT_TRUE(r.ok);
  const std::array<std::optional<int32_t>, 7> noTradeIn{20000, 15000, 0, 0, 10000, 5000, 0};
  EXPECT_EQ(r.ImNSyo, noTradeIn);
  EXPECT_EQ(諸費用名一覧()[1], QString("登録届出費用"));
  EXPECT_EQ(諸費用名一覧()[14], QString("(予備)"));
  EXPECT_EQ(諸費用金額一覧()[5], 10000);  // the store keeps the trade-in fee
  EXPECT_EQ(諸費用金額一覧()[15], 75000);
  EXPECT_EQ(諸費用金額一覧()[17], 77);  // not cleared

  ZeiKubun.下取有無 = 1;
  r = GetShohiyou(2, 17);  // 17 reads the 軽四輪 column
  const std::array<std::optional<int32_t>, 7> kei{20000, 10000, 8000, 5000, 8000, 3000, 8000};
  EXPECT_EQ(r.ImNSyo, kei);
  EXPECT_EQ(諸費用金額一覧()[15], 62000);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(ZeiSheetTest, FeeColumnOfEachClass) {
  const std::pair<int16_t, const char*> cases[] = {
      {1, "乗用車"},    {4, "乗用車"},    {13, "乗用車"}, {2, "小貨物"}, {3, "軽四輪"},
      {17, "軽四輪"},   {18, "軽貨物"},   {9, "バス"},    {19, "バス"},  {14, "特殊貨物"},
      {15, "特殊乗用"}, {16, "ｷｬﾝﾋﾟﾝｸﾞ"}, {11, ""},       {0, ""},       {20, ""},
  };
  for (const auto& [vehicle, word] : cases) {
    const QString w = QString::fromUtf8(word);
    EXPECT_EQ(feeColumn(1, vehicle), w.isEmpty() ? QString() : "中古車・" + w) << vehicle;
    EXPECT_EQ(feeColumn(2, vehicle), w.isEmpty() ? QString() : "新車・" + w) << vehicle;
  }
  EXPECT_TRUE(feeColumn(3, 1).isEmpty());
}

TEST_F(ZeiSheetTest, ClassesWithoutAColumnCountZero) {
  for (const auto& [shinchu, vehicle] : {std::pair<int16_t, int16_t>{1, 11}, {1, 25}, {3, 1}}) {
    const ShohiyouResult s = GetShohiyou(shinchu, vehicle);
    EXPECT_TRUE(s.ok);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(s.ImNSyo[i], 0);
    const AzukariResult a = GetAzukariHoutei(shinchu, vehicle);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.ImNHika, (std::array<int32_t, 3>{0, 0, 0}));
  }
}

TEST_F(ZeiSheetTest, FeeTablesOfOtherLengths) {
  // Five rows: boxes of rows 8 and 11 keep their values.
  exec("Tovra.db", "DELETE FROM T_諸費用 WHERE ID > 5");
  ShohiyouResult r = GetShohiyou(1, 1);
  EXPECT_TRUE(r.ok);
  const std::array<std::optional<int32_t>, 7> five{20000, 15000, 0, 0, std::nullopt, std::nullopt, 0};
  EXPECT_EQ(r.ImNSyo, five);

  // Twenty rows: rows 15 on are not read (an amount that is no number is no failure there).
  for (int id = 6; id <= 20; ++id)
    exec("Tovra.db", "INSERT INTO T_諸費用 (ID, 諸費用名, \"中古車・乗用車\") VALUES (?, 'x', ?)",
         {id, id == 15 ? vb::Variant("abc") : vb::Variant(1000)});
  r = GetShohiyou(1, 1);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(諸費用金額一覧()[15], 20000 + 15000 + 10000 + 9 * 1000);

  // Fractions round half to even.
  exec("Tovra.db", "UPDATE T_諸費用 SET \"中古車・乗用車\" = 1234.5 WHERE ID = 1");
  exec("Tovra.db", "UPDATE T_諸費用 SET \"中古車・乗用車\" = 1235.5 WHERE ID = 3");
  r = GetShohiyou(1, 1);
  EXPECT_EQ(r.ImNSyo[0], 1234);
  EXPECT_EQ(r.ImNSyo[1], 1236);
  EXPECT_TRUE(boxes_.calls.empty());

  // Empty: false, nothing written, store unchanged, no message.
  exec("Tovra.db", "DELETE FROM T_諸費用");
  r = GetShohiyou(1, 1);
  EXPECT_FALSE(r.ok);
  for (const auto& box : r.ImNSyo) EXPECT_FALSE(box.has_value());
  EXPECT_EQ(諸費用金額一覧()[1], 1234);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(ZeiSheetTest, AFeeFailureKeepsTheBoxesSetBeforeIt) {
  exec("Tovra.db", "UPDATE T_諸費用 SET 諸費用名 = 'x', \"中古車・乗用車\" = 'abc' WHERE ID = 4");
  const ShohiyouResult r = GetShohiyou(1, 1);
  EXPECT_FALSE(r.ok);
  const std::array<std::optional<int32_t>, 7> partial{20000, 15000, 0, 0, std::nullopt, std::nullopt, 0};
  EXPECT_EQ(r.ImNSyo, partial);
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, testing_support::zei::kDbMessage);
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbCritical);

  exec("Tovra.db", "UPDATE T_諸費用 SET \"中古車・乗用車\" = 2147483000 WHERE ID IN (1, 2)");
  exec("Tovra.db", "UPDATE T_諸費用 SET \"中古車・乗用車\" = 0 WHERE ID = 4");
  EXPECT_FALSE(GetShohiyou(1, 1).ok);  // running total beyond 32 bits
  EXPECT_EQ(boxes_.calls.size(), 2u);

  ASSERT_TRUE(QFile::remove(progdir::path("Tovra.db")));
  EXPECT_FALSE(GetShohiyou(1, 1).ok);
  EXPECT_EQ(boxes_.calls.size(), 3u);
}

TEST_F(ZeiSheetTest, DepositedFeesFillThreeBoxesOrNone) {
  AzukariResult a = GetAzukariHoutei(1, 1);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.ImNHika, (std::array<int32_t, 3>{500, 2600, 500}));
  a = GetAzukariHoutei(1, 18);  // 18 reads the 軽貨物 column
  EXPECT_EQ(a.ImNHika, (std::array<int32_t, 3>{0, 500, 0}));

  // Seven rows: rows 6 and 7 are not read.
  exec("Zei.db",
       "INSERT INTO T_預り法定費用 (ID, 費用名, \"中古車・乗用車\") VALUES (6, 'x', 'abc'), (7, 'y', NULL)");
  EXPECT_TRUE(GetAzukariHoutei(1, 1).ok);
  // Two rows: the fourth amount is 0.
  exec("Zei.db", "DELETE FROM T_預り法定費用 WHERE ID > 2");
  a = GetAzukariHoutei(1, 1);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.ImNHika, (std::array<int32_t, 3>{500, 2600, 0}));
  EXPECT_TRUE(boxes_.calls.empty());

  // A failure while reading writes none of the boxes.
  exec("Zei.db", "UPDATE T_預り法定費用 SET \"中古車・乗用車\" = NULL WHERE ID = 2");
  EXPECT_FALSE(GetAzukariHoutei(1, 1).ok);
  EXPECT_EQ(boxes_.calls.size(), 1u);
  exec("Zei.db", "DELETE FROM T_預り法定費用");
  EXPECT_FALSE(GetAzukariHoutei(1, 1).ok);
  EXPECT_EQ(boxes_.calls.size(), 1u);  // an empty table is no failure
}

// ---- The whole recomputation ----------------------------------------------------

TEST_F(ZeiSheetTest, RecomputationWithoutInspectionChargesTheWeightTax) {
  setInspection("");
  const HouteiHiyou h = SetHouteiHiyou();
  const std::array<std::optional<int32_t>, 7> fees{20000, 15000, 0, 0, 10000, 5000, 0};
  EXPECT_EQ(h.ImNSyo, fees);
  ASSERT_TRUE(h.ImNHika.has_value());
  EXPECT_EQ(*h.ImNHika, (std::array<int32_t, 3>{500, 2600, 500}));
  EXPECT_EQ(h.ImNZei1, 28750);  // May, 34,500 a year
  EXPECT_FALSE(h.ImNZei2Kept);
  EXPECT_EQ(h.ImNZei2, 37800);  // 1t to 1.5t, two years
  EXPECT_EQ(h.ImNZei3, 22470);  // 24 months
  EXPECT_EQ(車検有無(), 0);
}

TEST_F(ZeiSheetTest, RecomputationWithInspectionKeepsTheWeightTaxBox) {
  setInspection("19.3");
  const HouteiHiyou h = SetHouteiHiyou();
  EXPECT_TRUE(h.ImNZei2Kept);
  EXPECT_EQ(h.ImNZei3, premium(1, 1, 22));
  EXPECT_EQ(h.ImNZei1, 28750);
  EXPECT_EQ(車検有無(), 1);
}

TEST_F(ZeiSheetTest, RecomputationStepsSeeEarlierRewrites) {
  setInspection("");
  ZeiKubun.車種区分 = 14;
  ZeiKubun.積載区分 = 5;
  const HouteiHiyou h = SetHouteiHiyou();
  EXPECT_EQ(ZeiKubun.積載区分, 3);
  EXPECT_EQ(h.ImNZei3, 35260);  // 12 months above 2t
  EXPECT_EQ(h.ImNZei1, 13300);  // the load class the insurance left: 2t to 3t
}

TEST_F(ZeiSheetTest, RecomputationWithoutTheTaxDatabase) {
  ASSERT_TRUE(QFile::remove(progdir::path("Zei.db")));
  setInspection("");
  const HouteiHiyou h = SetHouteiHiyou();
  EXPECT_FALSE(h.ImNHika.has_value());
  EXPECT_EQ(h.ImNZei1, 0);
  EXPECT_EQ(h.ImNZei2, 0);
  EXPECT_EQ(h.ImNZei3, 0);
  EXPECT_EQ(h.ImNSyo[0], 20000);       // the master database still answers
  EXPECT_EQ(boxes_.calls.size(), 4u);  // each lookup reports once
}

// ---- Displacement classes ---------------------------------------------------------

TEST_F(ZeiSheetTest, DisplacementTextGivesClassesAndListPositions) {
  struct Case {
    const char* text;
    int16_t vehicle;
    int vehiclePos;
    std::optional<int16_t> haiki;
    std::optional<int> haikiPos;
  };
  const Case cases[] = {
      {"", 1, 0, 2, 1},
      {"1500cc", 1, 0, 2, 1},
      {"1501CC", 1, 0, 3, 2},
      {"660", 18, 1, 1, 0},
      {"660cc", 18, 1, 1, 0},
      {"660.5", 18, 1, 1, 0},
      {"661.5", 1, 0, 1, 0},
      {"1,500cc", 18, 1, 1, 0},
      {"2000 CC", 1, 0, 3, 2},
      {"   ", 18, 1, 1, 0},
      {"1500ccm", 1, 0, 2, 1},
      {"cc1500", 1, 0, 2, 1},
      {"2001", 1, 0, 4, 3},
      {"3500", 1, 0, 6, 5},
      {"4500", 1, 0, 8, 7},
      {"6000", 1, 0, 9, 8},
      {"10000", 1, 0, 10, 9},
      {"12000cc", 1, 0, std::nullopt, std::nullopt},
      {"40000cc", 1, 0, std::nullopt, std::nullopt},  // wide: no overflow
      {"1e30", 1, 0, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const HaikiKubun h = haikiKubunOf(QString::fromUtf8(c.text));
    EXPECT_EQ(h.車種区分, c.vehicle) << c.text;
    EXPECT_EQ(h.vehicleListPos, c.vehiclePos) << c.text;
    EXPECT_EQ(h.排気区分, c.haiki) << c.text;
    EXPECT_EQ(h.displacementListPos, c.haikiPos) << c.text;
  }
}

TEST_F(ZeiSheetTest, SetHaikiKubunWritesCodesAndPositionsListsInOrder) {
  std::vector<std::string> steps;
  auto positioner = [&steps](int list, int pos) {
    steps.push_back("list" + std::to_string(list) + "=" + std::to_string(pos) + " class " +
                    std::to_string(ZeiKubun.車種区分) + " haiki " + std::to_string(ZeiKubun.排気区分));
  };
  ModuleZQ::MitsumoriRec.見積.排気量 = "1500cc";
  ZeiKubun.排気区分 = 5;
  setInspection("19.3");
  SetHaikiKubun(positioner);
  EXPECT_EQ(車検有無(), 1);
  // The vehicle list is positioned while the old displacement class is still set.
  EXPECT_EQ(steps, (std::vector<std::string>{"list0=0 class 1 haiki 5", "list1=1 class 1 haiki 2"}));

  steps.clear();
  ModuleZQ::MitsumoriRec.見積.排気量 = "660";
  setInspection(" ");
  SetHaikiKubun(positioner);
  EXPECT_EQ(車検有無(), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"list0=1 class 18 haiki 1", "list1=0 class 18 haiki 1"}));

  steps.clear();
  ModuleZQ::MitsumoriRec.見積.排気量 = "40000cc";
  ZeiKubun.排気区分 = 7;
  SetHaikiKubun(positioner);
  EXPECT_EQ(steps, (std::vector<std::string>{"list0=0 class 1 haiki 7"}));
  EXPECT_EQ(ZeiKubun.排気区分, 7);

  ModuleZQ::MitsumoriRec.見積.排気量 = "";
  SetHaikiKubun();  // without lists
  EXPECT_EQ(ZeiKubun.車種区分, 1);
  EXPECT_EQ(ZeiKubun.排気区分, 2);
}

}  // namespace
