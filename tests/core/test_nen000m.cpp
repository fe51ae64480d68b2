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

}  // namespace
