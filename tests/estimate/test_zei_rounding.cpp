// Decimal rounding and the era-date routines.
#include "core/NEN000M.h"
#include "estimate/ModuleKEISAN.h"

#include <gtest/gtest.h>

using ModuleKEISAN::puf_HasuuSyori;
using vb::Variant;

namespace {

// One call of puf_HasuuSyori and its expected result. The expected Variant is text for cut results
// and a number for results rounded up, and the table keeps that kind case by case.
struct HasuuCase {
  Variant value;
  int16_t side, position, mode;
  Variant expected;
};

// Position counts integer digits from the right. For example "12351.2" at position 2 in mode 2
// looks at the cut digits "51", which are at least half, so it gives 12400. "12349.9" cuts "49"
// and gives "12300". Mode 1 raises 36208 to 36300 even though the cut digits are only "08".
TEST(ZeiHasuuSyoriTest, CutsUpAndHalfUpOnTheDigitsOfTheText) {
  const HasuuCase cases[] = {
      {Variant("36208.3333333333"), 0, 2, 0, Variant("36200")},
      {Variant("36208.3333333333"), 0, 2, 1, Variant(36300.0)},
      {Variant("36208.3333333333"), 0, 2, 2, Variant("36200")},
      {Variant(36208.3333333333), 0, 2, 0, Variant("36200")},  // a number reads as its text
      {Variant("12351.2"), 0, 2, 2, Variant(12400.0)},
      {Variant("12349.9"), 0, 2, 2, Variant("12300")},
      {Variant("12351.2"), 0, 1, 0, Variant("12350")},
      {Variant("12351"), 0, 3, 1, Variant(13000.0)},     // up whatever is cut
      {Variant("50.5"), 0, 2, 0, Variant("00")},         // all digits cut
      {Variant("36208.35"), 1, 1, 0, Variant("36208")},  // side 1: decimals
      {Variant("36208.35"), 1, 1, 2, Variant("36208")},
      {Variant("36208.65"), 1, 1, 2, Variant(36209.0)},
  };
  for (const HasuuCase& c : cases) {
    // The streamed text names the failing case, because one loop checks every row of the table.
    EXPECT_EQ(puf_HasuuSyori(c.value, c.side, c.position, c.mode), c.expected)
        << c.value.toText().toStdString() << " side " << c.side << " pos " << c.position << " mode "
        << c.mode;
  }
}

// Mode 3, a zero value and a value with no number give an empty Variant, while side 2 gives empty
// text.
TEST(ZeiHasuuSyoriTest, ZeroOtherModesAndOtherSidesGiveNothing) {
  EXPECT_TRUE(puf_HasuuSyori(Variant(0), 0, 2, 0).isEmpty());
  EXPECT_TRUE(puf_HasuuSyori(Variant("0"), 0, 2, 0).isEmpty());
  // The text reads by its leading number, so " 0abc" counts as zero.
  EXPECT_TRUE(puf_HasuuSyori(Variant(" 0abc"), 0, 2, 0).isEmpty());  // leading number 0
  EXPECT_TRUE(puf_HasuuSyori(Variant("abc"), 0, 2, 0).isEmpty());
  EXPECT_TRUE(puf_HasuuSyori(Variant("123.4"), 0, 2, 3).isEmpty());
  EXPECT_EQ(puf_HasuuSyori(Variant("123.4"), 2, 2, 0), Variant(""));
  // A position without a unit adds nothing when rounding up.
  EXPECT_EQ(puf_HasuuSyori(Variant("12345678.1"), 0, 7, 1), Variant(10000000.0));
}

// "8.33" has one integer digit, so asking for position 2 raises vb::Error with kErrInvalidCall
// instead of returning a value.
TEST(ZeiHasuuSyoriTest, APositionBeyondTheIntegerDigitsIsAnInvalidCall) {
  try {
    puf_HasuuSyori(Variant("8.33"), 0, 2, 0);
    FAIL() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.number(), vb::kErrInvalidCall);
  }
}

// Each case pairs an era date with the text it becomes. An unknown or lower-case letter adds no
// era year, so only the month and day remain, as in "00301".
TEST(ZeiWarekiTest, EraLetterAndYearBecomeTheWesternYear) {
  const std::pair<const char*, const char*> cases[] = {
      {"H17-03-01", "20050301"},
      {"S63-12-", "19881201"},
      {"T1-1-5", "191215"},
      {"X5-03-01", "00301"},
      {"h17-03-01", "00301"},         // case-sensitive letter
      {"H-03-01", "19880301"},        // no year reads as 0
      {"H40000-03-01", "419880301"},  // wide: no overflow
      {"H99999999999999999999-03-01",
       "100000198803"
       "01"},  // bounded, still far away
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NEN000M::puf_WarekiToSeireki(in), Variant(out)) << in;
}

// Counts calendar month boundaries, not days. 2005/05 to 2007/03 gives (2007 − 2005) × 12 + (3 −
// 5) = 22, and May 31 to June 1 gives 1. An empty, zero or unreadable date gives an empty Variant.
TEST(ZeiMonthDiffTest, CountsMonthBoundariesOrGivesEmpty) {
  using NEN000M::puf_MonthDiff;
  EXPECT_EQ(puf_MonthDiff(Variant("2005/05/17"), Variant("2007/03/01")), Variant(22.0));
  EXPECT_EQ(puf_MonthDiff(Variant("2005/05/31"), Variant("2005/06/01")), Variant(1.0));
  EXPECT_EQ(puf_MonthDiff(Variant("2005/05/17"), Variant("2005/03/01")), Variant(-2.0));
  // The far year is built with the same formula, which shows that the count does not wrap.
  EXPECT_EQ(puf_MonthDiff(Variant("2005/05/17"), Variant("41988/03/01")), Variant((41988.0 - 2005) * 12 - 2));
  EXPECT_TRUE(puf_MonthDiff(Variant("2005/05/17"), Variant()).isEmpty());
  EXPECT_TRUE(puf_MonthDiff(Variant("2005/05/17"), Variant("")).isEmpty());
  EXPECT_TRUE(puf_MonthDiff(Variant("2005/05/17"), Variant("20053月01")).isEmpty());
  EXPECT_TRUE(puf_MonthDiff(Variant("2005/05/17"), Variant("20051/23/01")).isEmpty());
  EXPECT_TRUE(puf_MonthDiff(Variant("2005/05/17"), Variant(0)).isEmpty());
}

}  // namespace
