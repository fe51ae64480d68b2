// The eras and the dates and years written with them: a table of texts a
// Japanese user types, each read into the western date or year it names, or
// refused.
#include "platform/eras.h"
#include "platform/vb.h"

#include <QDate>
#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(Eras, ReadDatesWesternAndInTheirEra) {
  const struct {
    const char* typed;
    QDate date;
  } cases[] = {
      // Western, every separator, with and without leading zeros.
      {"2025/12/01", QDate(2025, 12, 1)},
      {"2025/12/1", QDate(2025, 12, 1)},
      {"2025.12.1", QDate(2025, 12, 1)},
      {"2025-1-5", QDate(2025, 1, 5)},
      {"2025年12月1日", QDate(2025, 12, 1)},
      {"2025年12月1", QDate(2025, 12, 1)},
      {"20251201", QDate(2025, 12, 1)},
      {"２０２５／１２／０１", QDate(2025, 12, 1)},
      {" 2025/12/01 ", QDate(2025, 12, 1)},
      // Era marks, letters of either case and names, "元" for year 1.
      {"R7/12/01", QDate(2025, 12, 1)},
      {"r7.12.1", QDate(2025, 12, 1)},
      {"Ｒ７．１２．１", QDate(2025, 12, 1)},
      {"令和7年12月1日", QDate(2025, 12, 1)},
      {"R1/05/01", QDate(2019, 5, 1)},
      {"令和1/05/01", QDate(2019, 5, 1)},
      {"R元/5/1", QDate(2019, 5, 1)},
      {"令和元年5月1日", QDate(2019, 5, 1)},
      {"H31/04/30", QDate(2019, 4, 30)},
      {"h31-4-30", QDate(2019, 4, 30)},
      {"平成31年4月30日", QDate(2019, 4, 30)},
      {"S63/12/31", QDate(1988, 12, 31)},
      {"T15/1/1", QDate(1926, 1, 1)},
      {"M45/7/29", QDate(1912, 7, 29)},
      // Beyond its era: the date it names.
      {"H31/05/01", QDate(2019, 5, 1)},
      {"H32/1/1", QDate(2020, 1, 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(eras::readDate(QString::fromUtf8(c.typed)), c.date) << c.typed;
}

TEST(Eras, RefuseTextsThatNameNoOneDay) {
  const char* refused[] = {
      "",          "   ",     "2027.3",   "R元.5",      "令和元.5",  "元.5",       "H31.4",
      "31/04/30",  "5/4/30",  "123/4/30", "2025/13/01", "2025/2/30", "2025/12/1/", "2025/12.1",
      "R0/1/1",    "R/1/1",   "R123/1/1", "あ",         "X7/1/1",    "2025年12/1", "2025-12",
      "202512011", "2025120", "元/5/1",   "R7/12/01x",
  };
  for (const char* t : refused) EXPECT_FALSE(eras::readDate(QString::fromUtf8(t)).has_value()) << t;
}

TEST(Eras, ReadAnEraYearAsItsWesternYear) {
  const struct {
    const char* typed;
    std::optional<int> year;
  } cases[] = {
      {"R元", 2019},      {"H31", 2019}, {"平成31", 2019}, {"Ｈ３１", 2019}, {"r7年", 2025},
      {" 令和 7 ", 2025}, {"S63", 1988}, {"15", {}},       {"2015", {}},     {"R", {}},
      {"R0", {}},         {"R123", {}},  {"Hybrid", {}},   {"R7x", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(eras::eraYear(QString::fromUtf8(c.typed)), c.year) << c.typed;
}

TEST(Eras, OneTableForMarksAndForTheEraDate) {
  const eras::EraMark byName = eras::eraMarkOf(QStringLiteral("令和7"));
  EXPECT_EQ(byName.letter, "R");
  EXPECT_EQ(byName.rest, "7");
  const eras::EraMark byLetter = eras::eraMarkOf(QStringLiteral("h15年"));
  EXPECT_EQ(byLetter.letter, "H");
  EXPECT_EQ(byLetter.rest, "15年");
  EXPECT_TRUE(eras::eraMarkOf(QStringLiteral("2015")).letter.isEmpty());
  for (const eras::Era& e : eras::all()) {
    // The first day of each era prints as its year 1, the day before in
    // the era before it.
    EXPECT_EQ(vb::Format(e.start, QStringLiteral("g e/mm/dd")),
              QString(QChar(e.letter)) + e.start.toString(QStringLiteral(" 1/MM/dd")));
    EXPECT_EQ(eras::byLetter(QChar(e.letter)), &e);
    EXPECT_EQ(e.start.year(), e.offset() + 1);
  }
  EXPECT_EQ(eras::byLetter(u'h'), nullptr);
}

}  // namespace
