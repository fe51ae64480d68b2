// The era-date conversion on years that no double holds.
#include "core/NEN000M.h"

#include <gtest/gtest.h>

namespace {

using vb::Variant;

// The inspection text of a lot page reaches the conversion as the year
// piece: a year written with an exponent too large for a double is a far
// year like any other, not an overflow error.
TEST(NenWarekiHugeYearTest, YearBeyondADoubleIsBoundedNotAnError) {
  const std::pair<const char*, const char*> cases[] = {
      {"H1e400-03-01",
       "100000198803"
       "01"},
      {"S9E99999-12-",
       "100000192512"
       "01"},
      {"T 1d999-1-5", "100000191115"},
      {"X1e400-03-01", "00301"},  // an unknown era letter is still year 0
  };
  for (const auto& [in, out] : cases) {
    Variant got;
    ASSERT_NO_THROW(got = NEN000M::puf_WarekiToSeireki(in)) << in;
    EXPECT_EQ(got, Variant(out)) << in;
  }
}

// Each era letter, capital only; the month and day pieces as they stand.
TEST(NenWarekiTest, EveryEraLetterGivesItsWesternYear) {
  const std::pair<const char*, const char*> cases[] = {
      {"R9-03-01", "20270301"},
      {"R1-05-", "20190501"},
      {"H17-03-01", "20050301"},
      {"H31-04-30", "20190430"},
      {"S63-12-", "19881201"},
      {"T1-1-5", "191215"},
      {"M45-07-01", "19120701"},
      {"M1-01-01", "18680101"},
      {"r9-03-01", "00301"},
      {"X5-03-01", "00301"},
      // "元" is the first year of its era.
      {"R元-05-01", "20190501"},
      {"H元-01-08", "19890108"},
      {"S元-12-25", "19261225"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NEN000M::puf_WarekiToSeireki(in), Variant(out)) << in;
}

}  // namespace
