// Basic runtime: Val, IsNumeric, whole-number conversions, Format,
// trimming and date parts.
#include "platform/vb.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using testing_support::S;
using vb::Variant;

namespace {

// Runs f and returns the runtime error number it raised, or 0.
template <typename F>
int errorOf(F&& f) {
  // Only the runtime's own error is caught; any other exception leaves errorOf and fails the test
  // through gtest.
  try {
    f();
  } catch (const vb::Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace

// ------------------------------------------------------------------ Val

TEST(VbVal, ReadsTheNumberATextBeginsWith) {
  struct Case {
    const char* text;
    double expected;
  };
  // Val skips spaces, tabs and line feeds, even inside a number ("1 2 3" gives 123, "1\n2" gives
  // 12), but stops at a carriage return or any other character. So "1,500" gives 1, "12abc34"
  // gives 12, and a leading backslash gives 0. D works as an exponent letter like E. An exponent
  // letter with no digits after it is ignored. Too small a value, like 1e-400, becomes 0 instead
  // of an error.
  const std::vector<Case> cases = {
      {"", 0},
      {"abc", 0},
      {"123", 123},
      {"1 2 3", 123},
      {"  \t\n42", 42},
      {"\r42", 0},  // a carriage return is not skipped
      {"1\r2", 1},
      {"1\r\n2", 1},
      {"1\n2", 12},
      {"1e\r2", 1},
      {"4\t2", 42},
      {"1,500", 1},
      {"1000円", 1000},
      {"14年", 14},
      {"-3", -3},
      {"+7", 7},
      {"- 5", -5},
      {"-", 0},
      {"+", 0},
      {".5", 0.5},
      {"-.25", -0.25},
      {"1.5.3", 1.5},
      {".", 0},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"2.5e-1", 0.25},
      {"1D2", 100},
      {"1d-2", 0.01},
      {"1e", 1},
      {"1e+", 1},
      {"1e-x", 1},
      {"1 e 2", 100},
      {"12abc34", 12},
      {"\\1200", 0},
      {"１２３", 0},  // full-width digits are not digits
      {"12３", 12},
      {"&H1F", 31},
      {"&h1f", 31},
      {"&O17", 15},
      {"&o8", 0},
      {"&HFFFF", -1},
      {"&H10000", 65536},
      {"&", 0},
      {"&X1", 0},
      {"1e-400", 0},
      {"0."
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000001",
       0},
  };
  // EXPECT_DOUBLE_EQ allows a few units of rounding, so 0.01 and 0.25 compare equal despite binary
  // fractions.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(vb::Val(S(c.text)), c.expected) << c.text;
}

TEST(VbVal, OutOfRangeIsOverflow) {
  // Too large a value raises Overflow rather than returning infinity; 400 nines lie beyond the
  // largest double.
  EXPECT_EQ(errorOf([] { vb::Val("1e400"); }), vb::kErrOverflow);
  EXPECT_EQ(errorOf([] { vb::Val("&H100000000"); }), vb::kErrOverflow);
  EXPECT_EQ(errorOf([] { vb::Val(QString(400, u'9')); }), vb::kErrOverflow);
}

TEST(VbVal, BadInputNeitherCrashesNorHangs) {
  // The 100000-character inputs check that Val returns at all. A NUL ends the number, so "12",
  // NUL, "3" gives 12.
  EXPECT_EQ(vb::Val(QString(3, QChar(0))), 0);
  EXPECT_EQ(vb::Val(QString("12") + QChar(0) + "3"), 12);
  EXPECT_EQ(vb::Val(QString(100000, u' ')), 0);
  EXPECT_EQ(vb::Val(QString(100000, u'x')), 0);
  EXPECT_EQ(vb::Val(QString(100000, u'0') + "7"), 7);
  EXPECT_EQ(vb::Val(QString(100000, u'1').replace(0, 1, u'x')), 0);
  QString surrogates;
  surrogates += QChar(0xD800);
  surrogates += "5";
  surrogates += QChar(0xDC00);
  // A lone surrogate before the 5 stops the read, giving 0; one after it comes once 5 is already
  // read, giving 5.
  EXPECT_EQ(vb::Val(surrogates), 0);
  EXPECT_EQ(vb::Val(QString("5") + QChar(0xDC00)), 5);
}

// ------------------------------------------------------------ IsNumeric

TEST(VbIsNumeric, AcceptsOnlyTheNumberForm) {
  struct Case {
    const char* text;
    bool numeric;
    double value;
  };
  const std::vector<Case> cases = {
      {"0", true, 0},       {"1200", true, 1200},    {"1,200", true, 1200},   {"1,234,567", true, 1234567},
      {" -5 ", true, -5},   {"+5", true, 5},         {"1.5e3", true, 1500},   {"1.5E-1", true, 0.15},
      {"2D2", true, 200},   {"\\1,200", true, 1200}, {"￥1,200", true, 1200}, {"-\\500", true, -500},
      {"5.", true, 5},      {".5", true, 0.5},       {"0012", true, 12},      {"", false, 0},
      {"   ", false, 0},    {".", false, 0},         {"-", false, 0},         {"\\", false, 0},
      {"12a", false, 0},    {"a12", false, 0},       {"1e", false, 0},        {"1e+", false, 0},
      {",100", false, 0},   {"100,", false, 0},      {"1,,0", false, 0},      {"1.2.3", false, 0},
      {"1 2", false, 0},    {"\t5", false, 0},       {"5\n", false, 0},       {"１２", false, 0},
      {"1000円", false, 0}, {"&H1F", false, 0},      {"1e400", false, 0},     {"- 5", false, 0},
  };
  for (const auto& c : cases) {
    const auto n = vb::parseNumeric(S(c.text));
    EXPECT_EQ(n.has_value(), c.numeric) << c.text;
    EXPECT_EQ(vb::IsNumeric(S(c.text)), c.numeric) << c.text;
    // The value is read only where a number was parsed and expected, so a wrong answer on
    // has_value never reads an empty optional.
    if (n && c.numeric) {
      EXPECT_DOUBLE_EQ(*n, c.value) << c.text;
    }
  }
}

TEST(VbIsNumeric, VariantsAndBadInput) {
  // An empty Variant counts as numeric (it reads as 0 below); Null does not.
  EXPECT_TRUE(vb::IsNumeric(Variant()));
  EXPECT_TRUE(vb::IsNumeric(Variant(3.5)));
  EXPECT_FALSE(vb::IsNumeric(Variant::null()));
  EXPECT_TRUE(vb::IsNumeric(Variant("12")));
  EXPECT_FALSE(vb::IsNumeric(Variant("x")));
  EXPECT_FALSE(vb::IsNumeric(QString(5, QChar(0))));
  EXPECT_FALSE(vb::IsNumeric(QString("1") + QChar(0)));
  EXPECT_FALSE(vb::IsNumeric(QString(100000, u'1') + "x"));
  // A 100000-digit number overflows a double and fails, while the same length of spaces around a
  // single digit passes.
  EXPECT_FALSE(vb::IsNumeric(QString(100000, u'9')));  // beyond any number
  EXPECT_TRUE(vb::IsNumeric(QString(100000, u' ') + "1" + QString(100000, u' ')));
  EXPECT_FALSE(vb::IsNumeric(QString(QChar(0xD800))));
}

// ------------------------------------------------------------- Variant

TEST(VbVariant, TextAndNumberForms) {
  // Both empty and Null give empty text. As numbers they differ: empty gives 0, while Null, and
  // empty text, raise Type mismatch.
  EXPECT_EQ(Variant().toText(), "");
  EXPECT_EQ(Variant::null().toText(), "");
  EXPECT_EQ(Variant(1200).toText(), "1200");
  EXPECT_EQ(Variant(0.5).toText(), "0.5");
  EXPECT_EQ(Variant(-3).toText(), "-3");
  EXPECT_EQ(Variant("abc").toText(), "abc");

  EXPECT_EQ(Variant().toNumber(), 0);
  EXPECT_EQ(Variant(2.5).toNumber(), 2.5);
  EXPECT_EQ(Variant("1,200").toNumber(), 1200);
  EXPECT_EQ(errorOf([] { Variant("12a").toNumber(); }), vb::kErrTypeMismatch);
  EXPECT_EQ(errorOf([] { Variant("").toNumber(); }), vb::kErrTypeMismatch);
  EXPECT_EQ(errorOf([] { Variant::null().toNumber(); }), vb::kErrTypeMismatch);
  EXPECT_EQ(vb::CDbl(Variant(" 7 ")), 7);
}

TEST(VbVariant, EqualityComparesTypeAndValue) {
  EXPECT_EQ(Variant(), Variant());
  EXPECT_EQ(Variant::null(), Variant::null());
  // Integer and real numbers compare by value. A number never equals text, empty never equals
  // Null, and text compares case by case.
  EXPECT_EQ(Variant(5), Variant(5.0));
  EXPECT_EQ(Variant("a"), Variant(QString("a")));
  EXPECT_FALSE(Variant() == Variant::null());
  EXPECT_FALSE(Variant(5) == Variant("5"));
  EXPECT_FALSE(Variant(5) == Variant(6));
  EXPECT_FALSE(Variant("a") == Variant("A"));
}

TEST(VbCStr, WritesNumbersAsTheRuntimeDoes) {
  struct Case {
    double x;
    const char* text;
  };
  // Up to 15 significant digits are written, so 0.1 + 0.2 prints as 0.3 and a third as fifteen 3s.
  // From 1E+15 upward, and below 0.0001, the exponent form is used, with a sign and at least two
  // exponent digits ("1E-05"). Negative zero prints as "0".
  const std::vector<Case> cases = {
      {0, "0"},
      {-0.0, "0"},
      {1200, "1200"},
      {0.5, "0.5"},
      {-3, "-3"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
      {-999999999999999.0, "-999999999999999"},
      {2147483647.0, "2147483647"},
      {1.5e20, "1.5E+20"},
      {1e15, "1E+15"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {-1.5e-7, "-1.5E-07"},
  };
  for (const auto& c : cases) EXPECT_EQ(vb::CStr(c.x), c.text) << c.text;
}

// ---------------------------------------------------------- conversions

TEST(VbConvert, RoundsHalvesToEven) {
  struct Case {
    double x;
    double r;
  };
  // Only an exact half goes to the even neighbour; 2.4999 and 2.5001 round to the nearer one. The
  // -0.5 case gives negative zero, which EXPECT_EQ counts as equal to 0.
  const std::vector<Case> cases = {{2.5, 2},  {3.5, 4}, {-2.5, -2},  {-3.5, -4},
                                   {0.5, 0},  {1.5, 2}, {2.4999, 2}, {2.5001, 3},
                                   {-0.5, 0}, {7, 7},   {-2.6, -3},  {1e300, 1e300}};
  for (const auto& c : cases) EXPECT_EQ(vb::roundHalfEven(c.x), c.r) << c.x;
}

TEST(VbConvert, CLngAndCIntRangesAndErrors) {
  // CLng and CInt round half to even first and check the range after. So 2147483647.4 rounds into
  // range, while 2147483647.5 rounds to 2147483648 and overflows. -2147483648.5 rounds to the even
  // -2147483648, which fits. Likewise CInt takes -32768.5 to -32768 but -32768.6 to -32769, an
  // overflow.
  EXPECT_EQ(vb::CLng(2.5), 2);
  EXPECT_EQ(vb::CLng(3.5), 4);
  EXPECT_EQ(vb::CLng(-2.5), -2);
  EXPECT_EQ(vb::CLng(2147483647.4), 2147483647);
  EXPECT_EQ(vb::CLng(-2147483648.5), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(vb::CInt(32767.4), 32767);
  EXPECT_EQ(vb::CInt(-32768.5), -32768);
  EXPECT_EQ(vb::CInt(S("1,200")), 1200);
  EXPECT_EQ(vb::CLng(S(" 2.5 ")), 2);
  EXPECT_EQ(vb::CLng(S("\\1,500,000")), 1500000);
  EXPECT_EQ(vb::CLng(Variant()), 0);
  EXPECT_EQ(vb::CInt(Variant()), 0);
  EXPECT_EQ(vb::CInt(Variant("35")), 35);
  EXPECT_EQ(vb::CLng(Variant(-7.5)), -8);

  struct Bad {
    const char* what;
    std::function<void()> f;
    int error;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN and both infinities raise Overflow, not Type mismatch.
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Bad> bad = {
      {"CInt 32767.5", [] { vb::CInt(32767.5); }, vb::kErrOverflow},
      {"CInt 32768", [] { vb::CInt(32768.0); }, vb::kErrOverflow},
      {"CInt -32769", [] { vb::CInt(-32769.0); }, vb::kErrOverflow},
      {"CInt -32768.6", [] { vb::CInt(-32768.6); }, vb::kErrOverflow},
      {"CLng 2147483647.5", [] { vb::CLng(2147483647.5); }, vb::kErrOverflow},
      {"CLng -2147483649", [] { vb::CLng(-2147483649.0); }, vb::kErrOverflow},
      {"CLng NaN", [=] { vb::CLng(nan); }, vb::kErrOverflow},
      {"CLng inf", [=] { vb::CLng(inf); }, vb::kErrOverflow},
      {"CInt -inf", [=] { vb::CInt(-inf); }, vb::kErrOverflow},
      {"CLng text big", [] { vb::CLng(S("3000000000")); }, vb::kErrOverflow},
      {"CInt text big", [] { vb::CInt(S("40,000")); }, vb::kErrOverflow},
      {"CLng abc", [] { vb::CLng(S("abc")); }, vb::kErrTypeMismatch},
      {"CLng empty text", [] { vb::CLng(S("")); }, vb::kErrTypeMismatch},
      {"CInt 12a", [] { vb::CInt(S("12a")); }, vb::kErrTypeMismatch},
      {"CLng Null", [] { vb::CLng(Variant::null()); }, vb::kErrTypeMismatch},
      {"CInt Null", [] { vb::CInt(Variant::null()); }, vb::kErrTypeMismatch},
      {"CInt text variant", [] { vb::CInt(Variant("x")); }, vb::kErrTypeMismatch},
      {"CLng NUL text", [] { vb::CLng(QString(1, QChar(0))); }, vb::kErrTypeMismatch},
  };
  // Text that is no number gives Type mismatch; text that is a number but out of range gives
  // Overflow, as "40,000" for CInt, whose largest value is 32767.
  for (const auto& b : bad) EXPECT_EQ(errorOf(b.f), b.error) << b.what;
}

// ---------------------------------------------------------------- Format

TEST(VbFormat, NumberPatterns) {
  struct Case {
    double x;
    const char* pattern;
    const char* text;
  };
  // 0 forces a digit and # shows one only when needed, so zero under "###,###,###" gives empty
  // text. Any comma in the whole-number part turns on grouping by threes wherever it stands ("#,#"
  // gives 1,234). Slashes stay in place between digits. Halves round to even: 2.5 gives "2", and
  // 2999999.5 gives 3,000,000. A negative value that rounds to zero loses its sign ("00" gives
  // "00").
  const std::vector<Case> cases = {
      {5, "0", "5"},
      {0, "0", "0"},
      {2.5, "0", "2"},
      {3.5, "0", "4"},
      {5, "00", "05"},
      {123, "00", "123"},
      {-5, "00", "-05"},
      {-0.4, "00", "00"},
      {7, "0000", "0007"},
      {7, "00000", "00007"},
      {7, "000000", "000007"},
      {1234567, "000000", "1234567"},
      {0, "#,##0", "0"},
      {999, "#,##0", "999"},
      {1000, "#,##0", "1,000"},
      {1234567, "#,##0", "1,234,567"},
      {-1234567, "#,##0", "-1,234,567"},
      {1234.5, "#,##0", "1,234"},
      {0, "###,###,###", ""},
      {1200, "###,###,###", "1,200"},
      {-1200, "###,###,###", "-1,200"},
      {123456789, "###,###,###", "123,456,789"},
      {1234567890, "###,###,###", "1,234,567,890"},
      {0, "##,###,###", ""},
      {1200, "##,###,###", "1,200"},
      {-1200, "##,###,###", "-1,200"},
      {0, "###,###,##0", "0"},
      {1200, "###,###,##0", "1,200"},
      {-5, "###,###,##0", "-5"},
      {100000, "###,###,##0", "100,000"},
      {-999999, "###,###,##0", "-999,999"},
      {999999999999999, "###,###,##0", "999,999,999,999,999"},
      {1e15, "###,###,##0", "1,000,000,000,000,000"},
      {-1e15, "###,###,##0", "-1,000,000,000,000,000"},
      {2999999.5, "###,###,##0", "3,000,000"},
      {-0.0, "###,###,##0", "0"},
      {5, "0,000", "0,005"},
      {1234, "#,#", "1,234"},
      {7, "00,000,000,000,000,000,000,000,000", "00,000,000,000,000,000,000,000,007"},
      {20050517, "0000/00/00", "2005/05/17"},
      {5, "0000/00/00", "0000/00/05"},
      {1.5, "0.00", "1.50"},
      {-1.005, "0.0", "-1.0"},
      {3.14159, "#,##0.00", "3.14"},
      {1234.5, "#,##0.0", "1,234.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vb::Format(c.x, S(c.pattern)), S(c.text)) << c.x << " " << c.pattern;
    // The Variant form must agree with the double form for every pattern.
    EXPECT_EQ(vb::Format(Variant(c.x), S(c.pattern)), S(c.text)) << c.x << " " << c.pattern;
  }
}

TEST(VbFormat, TextsNullAndEmpty) {
  struct Case {
    const char* value;
    const char* pattern;
    const char* text;
  };
  // Text that IsNumeric accepts, currency sign and commas included, is formatted as a number;
  // other text is returned unchanged. Under a date pattern, date text is reformatted, and text
  // that is no valid date, like month 13, stays as it was.
  const std::vector<Case> cases = {
      {"1200", "#,##0", "1,200"},
      {"1,200", "###,###,###", "1,200"},
      {"\\1,200", "#,##0", "1,200"},
      {" 3 ", "00", "03"},
      {"0", "###,###,###", ""},
      {"abc", "#,##0", "abc"},
      {"3月", "00", "3月"},
      {"", "00", ""},
      {"12a", "0000/00/00", "12a"},
      {"2005/5/17", "yyyy/mm/dd", "2005/05/17"},
      {"05/05/17", "yyyy/mm/dd", "2005/05/17"},
      {"2005-05-17", "g e/mm/dd", "H 17/05/17"},
      {"not a date", "yyyy/mm/dd", "not a date"},
      {"2005/13/01", "yyyy/mm/dd", "2005/13/01"},
      {"abc", "unknown", "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vb::Format(Variant(S(c.value)), S(c.pattern)), S(c.text)) << c.value << " " << c.pattern;
  // Empty and Null give empty text under every pattern, number and date alike.
  for (const char* p : {"0", "00", "#,##0", "###,###,###", "0000/00/00", "yyyy/mm/dd", "g e/mm/dd"}) {
    EXPECT_EQ(vb::Format(Variant(), S(p)), "") << p;
    EXPECT_EQ(vb::Format(Variant::null(), S(p)), "") << p;
  }
  // An unknown pattern leaves text as is and writes a number as CStr does.
  EXPECT_EQ(vb::Format(1.5, S("unknown")), "1.5");
  EXPECT_EQ(vb::Format(Variant(QString(100000, u'x')), S("#,##0")).size(), 100000);
  EXPECT_EQ(vb::Format(Variant(QString(3, QChar(0))), S("00")), QString(3, QChar(0)));
  EXPECT_EQ(vb::Format(std::numeric_limits<double>::infinity(), S("00")).isEmpty(), false);
}

TEST(VbFormat, DatesAndEras) {
  struct Case {
    QDate date;
    const char* era;
  };
  // The era form gives the era letter, then the year within the era without padding, then
  // two-digit month and day. The first day of each era is year 1, so 1989/1/7 is S 64 and 1989/1/8
  // is H 1. A date before the first era's start falls back to yyyy/mm/dd.
  const std::vector<Case> cases = {
      {QDate(2005, 5, 17), "H 17/05/17"},  {QDate(1989, 1, 7), "S 64/01/07"},
      {QDate(1989, 1, 8), "H 1/01/08"},    {QDate(2019, 4, 30), "H 31/04/30"},
      {QDate(2019, 5, 1), "R 1/05/01"},    {QDate(2024, 12, 31), "R 6/12/31"},
      {QDate(1926, 12, 24), "T 15/12/24"}, {QDate(1926, 12, 25), "S 1/12/25"},
      {QDate(1912, 7, 29), "M 45/07/29"},  {QDate(1912, 7, 30), "T 1/07/30"},
      {QDate(1868, 9, 8), "M 1/09/08"},    {QDate(1868, 9, 7), "1868/09/07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vb::Format(c.date, S("g e/mm/dd")), S(c.era)) << c.era;
    EXPECT_EQ(vb::Format(c.date, S("yyyy/mm/dd")), c.date.toString("yyyy/MM/dd"));
  }
  EXPECT_EQ(vb::Format(QDate(), S("yyyy/mm/dd")), "");
  // A number under a date pattern is a date serial number (day 0 is 1899/12/30).
  EXPECT_EQ(vb::Format(38489.0, S("yyyy/mm/dd")), "2005/05/17");
  // A date under a number pattern gives its serial number, the reverse of the case above.
  EXPECT_EQ(vb::Format(QDate(2005, 5, 17), S("0")), "38489");
}

// ------------------------------------------------------------ trimming

TEST(VbTrim, OnlyHalfWidthBlanks) {
  // Only the half-width space U+0020 is trimmed. Tabs, line feeds and the ideographic space stay,
  // and so does a NUL between spaces.
  const QString ideographic = QString(QChar(0x3000));
  EXPECT_EQ(vb::Trim(S("  a b  ")), "a b");
  EXPECT_EQ(vb::LTrim(S("  a b  ")), "a b  ");
  EXPECT_EQ(vb::RTrim(S("  a b  ")), "  a b");
  EXPECT_EQ(vb::Trim(S("\ta\n")), S("\ta\n"));
  EXPECT_EQ(vb::Trim(ideographic + "a" + ideographic), ideographic + "a" + ideographic);
  EXPECT_EQ(vb::Trim(S("")), "");
  EXPECT_EQ(vb::Trim(S("    ")), "");
  EXPECT_EQ(vb::Trim(QString(100000, u' ')), "");
  EXPECT_EQ(vb::Trim(QString(" ") + QChar(0) + " "), QString(QChar(0)));
}

// ---------------------------------------------------------------- dates

TEST(VbDate, DateSerialCarriesOver) {
  struct Case {
    int y, m, d;
    QDate expected;
  };
  // Months and days carry over: month 13 is January of the next year, month 0 is December before,
  // and day 0 is the last day of the previous month (2004/3/0 is February 29). Years 0 to 29
  // become 2000 to 2029, and 30 to 99 become 1930 to 1999.
  const std::vector<Case> cases = {
      {2005, 5, 17, QDate(2005, 5, 17)}, {2005, 13, 1, QDate(2006, 1, 1)},
      {2005, 0, 1, QDate(2004, 12, 1)},  {2005, -1, 1, QDate(2004, 11, 1)},
      {2005, 25, 1, QDate(2007, 1, 1)},  {2005, 3, 0, QDate(2005, 2, 28)},
      {2004, 3, 0, QDate(2004, 2, 29)},  {2005, 1, 32, QDate(2005, 2, 1)},
      {2005, 2, 29, QDate(2005, 3, 1)},  {2005, 1, -30, QDate(2004, 12, 1)},
      {2005, 14, 0, QDate(2006, 1, 31)}, {5, 1, 1, QDate(2005, 1, 1)},
      {29, 1, 1, QDate(2029, 1, 1)},     {30, 1, 1, QDate(1930, 1, 1)},
      {99, 12, 31, QDate(1999, 12, 31)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vb::DateSerial(c.y, c.m, c.d), c.expected) << c.y << "/" << c.m << "/" << c.d;
  // Out-of-range parts, int limits included, give an invalid date instead of raising an error.
  EXPECT_FALSE(vb::DateSerial(10000, 1, 1).isValid());
  EXPECT_FALSE(vb::DateSerial(9999, 13, 1).isValid());
  EXPECT_FALSE(vb::DateSerial(2005, std::numeric_limits<int>::max(), 1).isValid());
  EXPECT_FALSE(vb::DateSerial(2005, 1, std::numeric_limits<int>::max()).isValid());
  EXPECT_FALSE(vb::DateSerial(std::numeric_limits<int>::min(), 1, 1).isValid());
}

TEST(VbDate, MonthDiffCountsMonthBoundaries) {
  // Month boundaries crossed are counted, not elapsed time: May 31 to June 1 is 1, May 1 to May 31
  // is 0. For 2004/12/15 to 2006/1/1, 12 × 2 + (1 − 12) = 13. A reversed order gives the negative
  // value, and an invalid date gives 0.
  EXPECT_EQ(vb::monthDiff(QDate(2005, 5, 31), QDate(2005, 6, 1)), 1);
  EXPECT_EQ(vb::monthDiff(QDate(2005, 5, 1), QDate(2005, 5, 31)), 0);
  EXPECT_EQ(vb::monthDiff(QDate(2004, 12, 15), QDate(2006, 1, 1)), 13);
  EXPECT_EQ(vb::monthDiff(QDate(2006, 1, 1), QDate(2004, 12, 15)), -13);
  EXPECT_EQ(vb::monthDiff(QDate(), QDate(2004, 12, 15)), 0);
}

TEST(VbDate, ParseDate) {
  struct Case {
    const char* text;
    QDate expected;  // null: not a date
  };
  // Dates use one separator, slash or hyphen, throughout, with the same two-digit year window as
  // DateSerial. A three-digit year fails. A trailing time is allowed only if it is valid. Unlike
  // DateSerial nothing carries over, so 2005/2/29 and month 13 are no dates.
  const std::vector<Case> cases = {
      {"2005/5/17", QDate(2005, 5, 17)},
      {"2005/05/17", QDate(2005, 5, 17)},
      {"05/05/17", QDate(2005, 5, 17)},
      {"29/1/1", QDate(2029, 1, 1)},
      {"30/1/1", QDate(1930, 1, 1)},
      {"99/12/31", QDate(1999, 12, 31)},
      {"0/1/1", QDate(2000, 1, 1)},
      {"2005-05-17", QDate(2005, 5, 17)},
      {" 2005/05/17 ", QDate(2005, 5, 17)},
      {"2005/05/17 10:30:00", QDate(2005, 5, 17)},
      {"2004/2/29", QDate(2004, 2, 29)},
      {"2005/2/29", QDate()},
      {"2005/13/01", QDate()},
      {"2005/00/10", QDate()},
      {"2005/1/32", QDate()},
      {"2005/05-17", QDate()},
      {"2005/05", QDate()},
      {"2005/05/17x", QDate()},
      {"20050517", QDate()},
      {"205/05/17", QDate()},
      {"", QDate()},
      {"abc", QDate()},
      {"2005/05/17 25:00", QDate()},
  };
  for (const auto& c : cases) {
    const auto d = vb::parseDate(S(c.text));
    if (c.expected.isValid()) {
      ASSERT_TRUE(d.has_value()) << c.text;
      EXPECT_EQ(*d, c.expected) << c.text;
    } else {
      EXPECT_FALSE(d.has_value()) << c.text;
    }
  }
  // A long run of digits with no separators is no date, and the call must return.
  EXPECT_FALSE(vb::parseDate(QString(100000, u'1')).has_value());
  EXPECT_FALSE(vb::parseDate(QString(3, QChar(0))).has_value());
}
