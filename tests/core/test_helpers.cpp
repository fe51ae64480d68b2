// Split, byte-wise text functions, key filter, blank/NUL/character removal
// and the file test.
#include "core/ModuleFileCom.h"
#include "core/myLib.h"
#include "core/strEdit.h"
#include "platform/sjis.h"
#include "platform/vb.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using strEdit::puf_InstrBs_var;
using strEdit::puf_LeftBs_var;
using strEdit::puf_LenBs_var;
using strEdit::puf_MidBs_var;
using strEdit::puf_StrRemove_var;
using strEdit::puf_StrSplit;
using testing_support::S;
using vb::Variant;

namespace {

// The two no-value Variant states. The functions treat them differently; for example, the
// byte-wise Mid returns Null for Null.
const Variant kNull = Variant::null();
const Variant kEmpty;

// Tags each value with its type. Text is quoted so that empty text ("") can be told apart from
// <Empty>.
std::string show(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Empty:
      return "<Empty>";
    case Variant::Type::Null:
      return "<Null>";
    case Variant::Type::Number:
      return "<Number " + std::to_string(v.number()) + ">";
    case Variant::Type::Text:
      return "\"" + v.text().toStdString() + "\"";
  }
  // Reached only if the type holds a value outside the four enumerators.
  return "?";
}

// Expected results of the variant functions.
struct Want {
  // Only the member that matches type is compared; the others are ignored.
  Variant::Type type;
  QString text;
  double number = 0;
  // The trailing underscore keeps the factory apart from the data member text.
  static Want text_(const QString& t) { return {Variant::Type::Text, t, 0}; }
  static Want num(double n) { return {Variant::Type::Number, {}, n}; }
  static Want null() { return {Variant::Type::Null, {}, 0}; }
  static Want empty() { return {Variant::Type::Empty, {}, 0}; }
};

::testing::AssertionResult matches(const Variant& got, const Want& want) {
  bool ok = got.type() == want.type;
  // Text is compared only when the types already agree, so a Number 5 never matches Text "5".
  if (ok && want.type == Variant::Type::Text) ok = got.text() == want.text;
  if (ok && want.type == Variant::Type::Number) ok = got.number() == want.number;
  if (ok) return ::testing::AssertionSuccess();
  // A Variant is rebuilt from the expectation only so that show can print both sides in the same
  // form.
  Variant w = want.type == Variant::Type::Text     ? Variant(want.text)
              : want.type == Variant::Type::Number ? Variant(want.number)
              : want.type == Variant::Type::Null   ? Variant::null()
                                                   : Variant();
  return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(w);
}

QString repeated(const QString& s, int times) { return s.repeated(times); }

// Text made of random bytes decoded as Shift-JIS: invalid sequences, lone
// lead bytes, NULs and control characters included.
QString randomDecoded(std::mt19937& rng, int maxBytes) {
  // Up to maxBytes random bytes are decoded as Shift-JIS. Invalid or cut sequences come out
  // however the decoder maps them.
  return sjis::fromSjis(testing_support::randomBytes(rng, maxBytes));
}

}  // namespace

// ---------------------------------------------------------------- split

struct SplitCase {
  // pieces lists every expected piece, and empty pieces count too. Its size is also the expected
  // count.
  const char* source;
  const char* delimiter;
  std::vector<const char*> pieces;
};

TEST(StrEditSplit, PiecesAndCount) {
  const std::vector<SplitCase> cases = {
      {"", "-", {""}},
      {"abc", "-", {"abc"}},
      {"H12-03-01", "-", {"H12", "03", "01"}},
      {"-a", "-", {"", "a"}},
      {"a,,b", ",", {"a", "", "b"}},
      {"a,", ",", {"a", ""}},
      {"12:30", ":", {"12", "30"}},
      {"1.5.", ".", {"1", "5", ""}},
      {"ア*イ*", "*", {"ア", "イ", ""}},
      {"a::b", "::", {"a", "b"}},  // a longer delimiter is cut out whole
      {"a-b", "", {"a-b"}},        // no delimiter: one piece
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " at " + c.delimiter);
    // The vector is pre-filled and count is set to -7. This proves the split replaces both rather
    // than appending to or keeping old values.
    std::vector<QString> pieces = {S("old"), S("stale")};
    int16_t count = -7;
    puf_StrSplit(S(c.source), S(c.delimiter), pieces, count);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    EXPECT_EQ(count, static_cast<int16_t>(c.pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i], S(c.pieces[i])) << i;
  }
}

TEST(StrEditSplit, LongTextsAreSplitAnywhere) {
  // Delimiters beyond character 32,767 are found like any other.
  const QString text = repeated(S("a"), 50000) + S("-") + repeated(S("b"), 49999) + S("-");
  std::vector<QString> pieces;
  int16_t count = 0;
  puf_StrSplit(text, S("-"), pieces, count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(pieces[0], repeated(S("a"), 50000));
  EXPECT_EQ(pieces[1], repeated(S("b"), 49999));
  EXPECT_EQ(pieces[2], QString());

  // More pieces than a 16-bit count holds: all pieces are there, the count
  // stays at its largest value instead of wrapping to a negative number.
  puf_StrSplit(repeated(S("x-"), 40000), S("-"), pieces, count);
  EXPECT_EQ(pieces.size(), 40001u);
  EXPECT_EQ(count, INT16_MAX);
}

// ---------------------------------------------------------------- removal

struct RemoveCase {
  Variant source;
  Variant search;
  Want want;
};

// The cases show several rules. Null stays Null and Empty stays Empty. A Null or empty search
// returns the source unchanged. A number becomes text only when something is removed from it (-5
// gives "5", while 12 stays Number 12).
TEST(StrEditRemove, RemovesEveryOccurrence) {
  const std::vector<RemoveCase> cases = {
      {S("a*b**c"), S("*"), Want::text_(S("abc"))},
      {S("abc"), S("*"), Want::text_(S("abc"))},
      {kNull, S("*"), Want::null()},
      {S("abc"), kNull, Want::text_(S("abc"))},
      {S("abc"), S(""), Want::text_(S("abc"))},
      {S("a--b"), S("-"), Want::text_(S("ab"))},
      {S("----"), S("-"), Want::text_(S(""))},
      {S("aabb"), S("ab"), Want::text_(S(""))},  // removal joins a new occurrence
      {S("x\r\ny\r\n"), S("\r\n"), Want::text_(S("xy"))},
      {S("\r\r\n\n"), S("\r\n"), Want::text_(S(""))},
      {S("a\tb\t\tc"), S("\t"), Want::text_(S("abc"))},
      {QString::fromUtf8("a\0b\0", 4), QString(QChar(u'\0')), Want::text_(S("ab"))},
      {S("アイ*ウ-エ"), S("*"), Want::text_(S("アイウ-エ"))},
      {S("アイアイウ"), S("アイ"), Want::text_(S("ウ"))},
      {kEmpty, S("*"), Want::empty()},
      {Variant(-5), S("-"), Want::text_(S("5"))},
      {Variant(12), S("*"), Want::num(12)},
      // Characters that Shift-JIS cannot hold are kept, and not taken for "?".
      {S("é-x"), S("-"), Want::text_(S("éx"))},
      {S("é?😀?"), S("?"), Want::text_(S("é😀"))},
      {S("a¥b\\c"), S("\\"), Want::text_(S("a¥bc"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.source) + " without " + show(c.search));
    EXPECT_TRUE(matches(puf_StrRemove_var(c.source, c.search), c.want));
  }
}

TEST(StrEditRemove, MatchesBytesInsideDoubleByteCharacters) {
  // 'ソ' is 0x83 0x5C: its second byte is the backslash, and the byte-wise
  // removal takes it out of the character.
  const QByteArray so = sjis::toSjis(S("ソ"));
  // Checks the premise of the test. With other bytes for ソ, the expectation below would test
  // nothing.
  ASSERT_EQ(so, QByteArray("\x83\x5c"));
  EXPECT_TRUE(
      matches(puf_StrRemove_var(S("ソz"), S("\\")), Want::text_(sjis::fromSjis(QByteArray("\x83z")))));
}

namespace {

// The removal as a plain loop on the bytes: take out the first occurrence
// until there is none.
QByteArray removeFirstRepeatedly(QByteArray text, const QByteArray& sought) {
  // Each pass searches again from the start. An occurrence formed when a removal joins two pieces
  // is therefore removed too ("aabb" without "ab" ends empty).
  for (qsizetype p = text.indexOf(sought); p >= 0; p = text.indexOf(sought)) text.remove(p, sought.size());
  return text;
}

}  // namespace

TEST(StrEditRemove, OnePassEqualsRemovingTheFirstOccurrenceRepeatedly) {
  // Characters whose bytes overlap: 'ソ' ends in '\', 'ア' (0x83 0x41) in 'A'.
  const QStringList alphabet = {S("a"), S("b"), S("A"), S("\\"), S("ソ"), S("ア"), S("-")};
  std::mt19937 rng(1104);
  std::uniform_int_distribution<int> textLen(0, 14), searchLen(1, 3);
  int changed = 0;
  for (int round = 0; round < 20000; ++round) {
    const QString text = testing_support::randomText(rng, alphabet, textLen(rng));
    const QString search = testing_support::randomText(rng, alphabet, searchLen(rng));
    const QByteArray before = sjis::toSjis(text);
    // The reference result is worked out on the Shift-JIS bytes, the same form the byte-wise
    // removal works on.
    const QByteArray after = removeFirstRepeatedly(before, sjis::toSjis(search));
    const Variant got = puf_StrRemove_var(text, search);
    ASSERT_TRUE(got.isText());
    // When no bytes were removed the original text is expected as it stands, not a decode of its
    // bytes.
    ASSERT_EQ(got.text(), after == before ? text : sjis::fromSjis(after))
        << text.toStdString() << " without " << search.toStdString();
    if (after != before) ++changed;
  }
  // Guards against a seed or alphabet under which almost no round removes anything.
  EXPECT_GT(changed, 2000);  // the cases do exercise removals
}

TEST(StrEditRemove, CharactersOutsideShiftJisTakePartAsThemselves) {
  // Without overlapping bytes the byte-wise removal is the removal of
  // characters; characters that Shift-JIS cannot hold are matched as
  // themselves, never as the "?" that a conversion would make of them.
  const QStringList alphabet = {S("a"), S("?"), S("é"), S("😀"), S("ア"), S("-"), QString(QChar(0xD800))};
  std::mt19937 rng(2104);
  std::uniform_int_distribution<int> textLen(0, 12), searchLen(1, 3);
  for (int round = 0; round < 20000; ++round) {
    const QString text = testing_support::randomText(rng, alphabet, textLen(rng));
    const QString search = testing_support::randomText(rng, alphabet, searchLen(rng));
    QString want = text;
    // The expected result removes whole characters repeatedly, which is the same rule as the byte
    // loop above.
    for (qsizetype p = want.indexOf(search); p >= 0; p = want.indexOf(search)) want.remove(p, search.size());
    const Variant got = puf_StrRemove_var(text, search);
    ASSERT_TRUE(got.isText());
    ASSERT_EQ(got.text(), want) << text.toStdString() << " without " << search.toStdString();
  }
}

// ---------------------------------------------------------------- byte-wise functions

struct VariantCase {
  std::vector<Variant> args;
  Want want;
};

// Lengths are in Shift-JIS bytes: full-width ア is 2, half-width ｱ is 1. A number counts as its
// digits (123 gives 3), and Null and Empty both give 0.
TEST(StrEditBytes, LenBs) {
  const std::vector<VariantCase> cases = {
      {{kNull}, Want::num(0)},
      {{kEmpty}, Want::num(0)},
      {{S("")}, Want::num(0)},
      {{S("アイ")}, Want::num(4)},
      {{S("ｱ")}, Want::num(1)},
      {{S("ア")}, Want::num(2)},
      {{S("Aア")}, Want::num(3)},
      {{Variant(123)}, Want::num(3)},
      {{repeated(S("ア"), 100000)}, Want::num(200000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.args[0]).substr(0, 40));
    EXPECT_TRUE(matches(puf_LenBs_var(c.args[0]), c.want));
  }
}

// The start is a 1-based byte position. For "アイウ", start 3 lands on イ, and length 2 gives イ alone.
// A start past the end gives "". A start of 0 or below, a negative length or a non-numeric start
// gives Empty. A numeric text such as "3" counts as a number.
TEST(StrEditBytes, MidBs) {
  const QString long_ = repeated(S("ア"), 100000) + S("xyz");
  const std::vector<VariantCase> cases = {
      {{S("アイウ"), 3}, Want::text_(S("イウ"))},
      {{S("アイウ"), 3, 0}, Want::text_(S("イウ"))},
      {{S("アイウ"), 3, 2}, Want::text_(S("イ"))},
      {{S("アイウ"), 1, 100}, Want::text_(S("アイウ"))},
      {{S("アイウ"), 7}, Want::text_(S(""))},
      {{S("アイウ"), 0}, Want::empty()},
      {{S("アイウ"), -1}, Want::empty()},
      {{S("アイウ"), 1, -1}, Want::empty()},
      {{S("アイウ"), S("x")}, Want::empty()},
      {{S("アイウ"), S("3")}, Want::text_(S("イウ"))},
      {{kNull, 1}, Want::null()},
      {{Variant(12345), 2, 3}, Want::text_(S("234"))},
      {{long_, 200001}, Want::text_(S("xyz"))},
      {{long_, 199999, 4}, Want::text_(S("アxy"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.args[0]).substr(0, 40) + " " + show(c.args[1]));
    const Variant got = c.args.size() == 2 ? puf_MidBs_var(c.args[0], c.args[1])
                                           : puf_MidBs_var(c.args[0], c.args[1], c.args[2]);
    EXPECT_TRUE(matches(got, c.want));
  }
}

// A length that is Null or not a number returns the whole text, and a negative length returns
// Empty. 199,998 bytes are exactly 99,999 ア.
TEST(StrEditBytes, LeftBs) {
  const std::vector<VariantCase> cases = {
      {{kNull, 2}, Want::null()},
      {{S("abc"), S("x")}, Want::text_(S("abc"))},
      {{S("abc"), kNull}, Want::text_(S("abc"))},
      {{S("abc"), 2}, Want::text_(S("ab"))},
      {{S("abc"), 10}, Want::text_(S("abc"))},
      {{S("abc"), 0}, Want::text_(S(""))},
      {{S("アイ"), 2}, Want::text_(S("ア"))},
      {{S("アイ"), S("4")}, Want::text_(S("アイ"))},
      {{S("abc"), -1}, Want::empty()},
      {{repeated(S("ア"), 100000), 199998}, Want::text_(repeated(S("ア"), 99999))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.args[0]).substr(0, 40) + " " + show(c.args[1]));
    EXPECT_TRUE(matches(puf_LeftBs_var(c.args[0], c.args[1]), c.want));
  }
}

// The result is a 1-based byte position, and 0 means not found. In "アイ*" the two double-byte
// characters fill bytes 1 to 4, so '*' is at 5. The default comparison is case-sensitive ("ABC"
// has no "b").
TEST(StrEditBytes, InstrBs) {
  const QString far = repeated(S("ア"), 20000) + S("*");  // the '*' is byte 40,001
  const std::vector<VariantCase> two = {
      {{S("アイ*"), S("*")}, Want::num(5)},
      {{S("abc"), S("*")}, Want::num(0)},
      {{kNull, S("*")}, Want::num(0)},
      {{S("a*"), kNull}, Want::num(0)},
      {{S("ABC"), S("b")}, Want::num(0)},
      {{S("ソ"), S("\\")}, Want::num(2)},  // inside a double-byte character
      {{far, S("*")}, Want::num(40001)},
  };
  for (const auto& c : two) {
    SCOPED_TRACE(show(c.args[0]).substr(0, 40) + " " + show(c.args[1]));
    EXPECT_TRUE(matches(puf_InstrBs_var(c.args[0], c.args[1]), c.want));
  }
  // With a start first, start 6 is past the '*' at 5 and gives 0, and a start of 0 or below gives
  // 0. In the four-argument form, 1 finds "b" in "ABC" at 2, while 0 and 7 find nothing. A start
  // of 30,000 shows starts beyond 16-bit range work.
  const std::vector<VariantCase> four = {
      {{5, S("アイ*"), S("*")}, Want::num(5)},      {{6, S("アイ*"), S("*")}, Want::num(0)},
      {{0, S("アイ*"), S("*")}, Want::num(0)},      {{-3, S("アイ*"), S("*")}, Want::num(0)},
      {{S("x"), S("アイ*"), S("*")}, Want::num(0)}, {{kNull, S("アイ*"), S("*")}, Want::num(0)},
      {{1, kNull, S("*")}, Want::num(0)},           {{2, S("a*b*"), S("*"), 0}, Want::num(2)},
      {{3, S("a*b*"), S("*"), 0}, Want::num(4)},    {{1, S("ABC"), S("b"), 1}, Want::num(2)},
      {{1, S("ABC"), S("b"), 0}, Want::num(0)},     {{1, S("ABC"), S("B"), 7}, Want::num(0)},
      {{30000, far, S("*")}, Want::num(40001)},
  };
  for (const auto& c : four) {
    SCOPED_TRACE(show(c.args[0]) + " " + show(c.args[1]).substr(0, 40) + " " + show(c.args[2]));
    const Variant got = c.args.size() == 3 ? puf_InstrBs_var(c.args[0], c.args[1], c.args[2])
                                           : puf_InstrBs_var(c.args[0], c.args[1], c.args[2], c.args[3]);
    EXPECT_TRUE(matches(got, c.want));
  }
}

// ---------------------------------------------------------------- key filter

struct KeyCase {
  const char* name;
  const char* text;
  // setSelection takes a start and a signed length, so a negative length selects backwards from
  // the start.
  int selStart;  // -1: no selection
  int selLength;
  int cursor;  // caret position when there is no selection
  int key;
  // Bounds are passed by reference. Negative values are rewritten there, so -1 as upper means the
  // full 32-bit range.
  int32_t lower, upper;
  bool refused;
  int beeps;
};

TEST(MyLibNumKeyCheck, FiltersKeysOfAWholeNumberBox) {
  // Refused keys come back as 0. Only keys refused for breaking the range beep; letters, signs and
  // control codes are refused silently. With "1234", a selection of "34" and the key '5', only '3'
  // is replaced, so 1254 is tested. With "99" fully selected, '1' gives "19", which is within 20.
  const std::vector<KeyCase> cases = {
      {"digit on empty box", "", -1, 0, 0, '3', 0, 100, false, 0},
      {"appended digit within bounds", "10", -1, 0, 2, '0', 0, 100, false, 0},
      {"appended digit above upper", "10", -1, 0, 2, '5', 0, 100, true, 1},
      {"below lower", "", -1, 0, 0, '3', 5, 100, true, 1},
      {"letter silently", "10", -1, 0, 2, 'a', 0, 100, true, 0},
      {"backspace passes", "10", -1, 0, 2, 8, 0, 100, false, 0},
      {"enter passes", "999", -1, 0, 3, 13, 0, 100, false, 0},
      {"digit on non-numeric box", "x", -1, 0, 1, '1', 0, 100, true, 0},
      {"copy shortcut code", "1", -1, 0, 1, 3, 0, 100, true, 0},
      {"paste shortcut code", "1", -1, 0, 1, 22, 0, 100, true, 0},
      {"minus sign", "1", -1, 0, 1, '-', 0, 100, true, 0},
      {"decimal point", "1", -1, 0, 1, '.', 0, 100, true, 0},
      {"comma", "1", -1, 0, 1, ',', 0, 100, true, 0},
      {"full-width digit", "1", -1, 0, 1, 0x3011, 0, 100, true, 0},
      // The digit is tested appended at the end, wherever the caret stands.
      {"caret at start tests 123", "12", -1, 0, 0, '3', 0, 200, false, 0},
      {"caret at start, 123 too big", "12", -1, 0, 0, '3', 0, 122, true, 1},
      // With a selection only its first character is replaced.
      {"selection 34 tests 1254", "1234", 2, 2, 0, '5', 0, 1254, false, 0},
      {"selection 34, 1254 too big", "1234", 2, 2, 0, '5', 0, 1253, true, 1},
      {"selection made backwards", "1234", 4, -2, 0, '5', 1254, 1254, false, 0},
      {"whole text selected", "99", 0, 2, 0, '1', 0, 20, false, 0},
      {"32-bit overflow beeps", "9999999999", -1, 0, 10, '9', 0, -1, true, 1},
      {"largest 32-bit value", "214748364", -1, 0, 9, '7', 0, -1, false, 0},
      {"just above 32-bit", "214748364", -1, 0, 9, '8', 0, -1, true, 1},
  };
  // One box serves every case. Each case sets the text and the selection or caret again before the
  // call.
  QLineEdit box;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder per case makes beeps a per-case count.
    testing_support::MsgBoxRecorder rec;
    box.setText(S(c.text));
    if (c.selStart >= 0) {
      box.setSelection(c.selStart, c.selLength);
      ASSERT_TRUE(box.hasSelectedText());
    } else {
      box.setCursorPosition(c.cursor);
      ASSERT_FALSE(box.hasSelectedText());
    }
    int16_t key = static_cast<int16_t>(c.key);
    int32_t lower = c.lower, upper = c.upper;
    EXPECT_EQ(myLib::puf_NumKeyCheck(&box, key, lower, upper), c.refused);
    EXPECT_EQ(key, c.refused ? 0 : c.key);
    EXPECT_EQ(rec.beeps, c.beeps);
    // No message box is shown on any case; refusals only beep or stay silent.
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(box.text(), S(c.text));  // the filter never edits the box
  }
}

TEST(MyLibNumKeyCheck, NegativeBoundsAreRewrittenInTheCallersVariables) {
  testing_support::MsgBoxRecorder rec;
  QLineEdit box;
  int16_t key = '7';
  int32_t lower = -5, upper = -1;
  EXPECT_FALSE(myLib::puf_NumKeyCheck(&box, key, lower, upper));
  // Both bounds were negative and are written back in the caller's variables as 0 and
  // 2,147,483,647.
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 2147483647);

  // Rewritten even when the key is refused before any range test.
  key = 'a';
  lower = -1;
  upper = -100;
  // The letter is refused before any range test, yet the bounds are rewritten all the same.
  EXPECT_TRUE(myLib::puf_NumKeyCheck(&box, key, lower, upper));
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 2147483647);
  EXPECT_EQ(rec.beeps, 0);
}

// ---------------------------------------------------------------- NUL, character, blank removal

TEST(MyLibTextCuts, NullCutAndCharDel) {
  // NUL characters are removed from anywhere, including inside the text (" a\0b  " gives "ab").
  // Half-width blanks go only at the ends, and a full-width blank stays.
  EXPECT_EQ(myLib::puf_NullCut(QString::fromUtf8("ab\0\0 ", 5)), S("ab"));
  EXPECT_EQ(myLib::puf_NullCut(QString::fromUtf8(" a\0b  ", 6)), S("ab"));
  EXPECT_EQ(myLib::puf_NullCut(S("　a ")), S("　a"));
  EXPECT_EQ(myLib::puf_NullCut(QString(100000, QChar(u'\0'))), QString());

  // The backslash and the comma are removed in two separate calls, one character per call.
  const QString price = S("\\1,234");
  EXPECT_EQ(myLib::puf_CharDel(myLib::puf_CharDel(price, S("\\")), S(",")), S("1234"));
  EXPECT_EQ(myLib::puf_CharDel(S("\"ab\"c"), S("\"")), S("abc"));
  EXPECT_EQ(myLib::puf_CharDel(S("aAa"), S("a")), S("A"));
  // The search must be one character. Multi-character or empty searches leave the text unchanged,
  // while the surrogate pair of 😀 counts as one character.
  EXPECT_EQ(myLib::puf_CharDel(S("abab"), S("ab")), S("abab"));  // not one character
  EXPECT_EQ(myLib::puf_CharDel(S("abab"), S("")), S("abab"));
  EXPECT_EQ(myLib::puf_CharDel(S("x😀y😀"), S("😀")), S("xy"));
  EXPECT_EQ(myLib::puf_CharDel(repeated(S("1,"), 100000), S(",")), repeated(S("1"), 100000));
}

// The cases show the modes. 0 removes every half-width blank, 1 collapses runs to one blank, 2
// trims both ends, 3 trims the left and 4 the right. Mode 9 acts like 0, and full-width blanks are
// never touched.
TEST(MyLibTextCuts, SpaceCutModes) {
  struct Case {
    const char* text;
    int16_t mode;
    const char* want;
  };
  const std::vector<Case> cases = {
      {" a  b ", 0, "ab"},
      {" a  b ", 1, " a b "},
      {" a  b ", 2, "a  b"},
      {" a  b ", 3, "a  b "},
      {" a  b ", 4, " a  b"},
      {" a  b ", 9, "ab"},
      {"　a　 b", 0, "　a　b"},
      {"　a　  b ", 1, "　a　 b "},
      {"", 0, ""},
      {"   ", 1, " "},
      {"   ", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "' mode " + std::to_string(c.mode));
    EXPECT_EQ(myLib::puf_SpaceCut(S(c.text), c.mode), S(c.want));
  }
  // Blanks on both sides of the text, 100,000 on each side, check that long runs are collapsed or
  // trimmed in full.
  const QString blanks(100000, QChar(u' '));
  EXPECT_EQ(myLib::puf_SpaceCut(blanks + S("x") + blanks, 0), S("x"));
  EXPECT_EQ(myLib::puf_SpaceCut(blanks + S("x") + blanks, 1), S(" x "));
  EXPECT_EQ(myLib::puf_SpaceCut(blanks + S("x") + blanks, 2), S("x"));
}

// ---------------------------------------------------------------- file test

TEST(ModuleFileComFileExist, TakesTheLiteralPathOfARegularFile) {
  // The result is 1 only for an existing regular file named literally. Wildcards, directories,
  // links to directories, empty paths, embedded NUL and ":/" resource paths all give 0 in these
  // cases.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto make = [&](const QString& name) {
    testing_support::writeFile(dir.filePath(name), "x");
    return dir.filePath(name);
  };
  const QString readOnly = make(S("ZQ12000001.Jpg"));
  // The file is made read-only so the test shows that a file without write permission still counts
  // as existing.
  ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  make(S("ab1.txt"));
  const QString star = make(S("c*d.txt"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(S("sub")));
  // The link points at a directory. It must give 0 like the directory itself.
  ASSERT_TRUE(QFile::link(dir.filePath(S("sub")), dir.filePath(S("dirlink"))));

  struct Case {
    QString path;
    int16_t want;
  };
  const std::vector<Case> cases = {
      {readOnly, 1},
      {star, 1},  // a '*' that is part of the name
      {dir.filePath(S("missing.txt")), 0},
      {dir.filePath(S("ab?.txt")), 0},  // would match ab1.txt as a wildcard
      {dir.filePath(S("ab*.txt")), 0},
      {dir.filePath(S("*")), 0},
      {dir.filePath(S("sub")), 0},      // a directory
      {dir.filePath(S("dirlink")), 0},  // a link to a directory
      {dir.path(), 0},
      {QString(), 0},
      {readOnly + QChar(u'\0') + S("x"), 0},  // a NUL would cut the name short
      {S(":/ZQ12000001.Jpg"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(ModuleFileCom::puf_FileExist(c.path, 0), c.want);
  }
}

// ---------------------------------------------------------------- bad input

TEST(HelpersBadInput, NoHelperFailsOnOddOrLongTexts) {
  // A fixed seed keeps the random texts the same on every run.
  std::mt19937 rng(32767);
  // Null text, long runs, lone Shift-JIS lead bytes and lone surrogates are the inputs most likely
  // to trip byte and character counting.
  std::vector<QString> texts = {
      QString(),
      QString(100000, QChar(u'\0')),
      repeated(S("ア*"), 50000),
      repeated(S("a -"), 40000),
      sjis::fromSjis(QByteArray(100000, '\x83')),  // lone lead bytes
      sjis::fromSjis(QByteArray("\x83\x81\x82\xff\xa0\x00\xfc", 7)),
      QString(QChar(0xD800)) + S("a") + QChar(0xDC00),  // lone surrogates
  };
  for (int i = 0; i < 200; ++i) texts.push_back(randomDecoded(rng, 40));
  // One long random text brings the byte-wise functions near 100,000 bytes.
  texts.push_back(randomDecoded(rng, 100000));

  // The last search is a decoded lone lead byte, which matches nothing cleanly in the texts.
  const std::vector<QString> searches = {
      S("*"), S("-"), S("\t"), S("\r\n"), QString(QChar(u'\0')), S("\\"), sjis::fromSjis(QByteArray("\x83"))};
  QLineEdit box;
  testing_support::MsgBoxRecorder rec;
  for (const QString& t : texts) {
    const Variant v(t);
    for (const QString& s : searches) {
      const Variant r = puf_StrRemove_var(v, s);
      EXPECT_TRUE(r.isText());
      // Both forms of the search must return a value, even on odd input. Empty would signal an
      // argument the search could not use.
      EXPECT_FALSE(puf_InstrBs_var(v, s).isEmpty());
      EXPECT_FALSE(puf_InstrBs_var(3, v, s, 1).isEmpty());
      std::vector<QString> pieces;
      int16_t count = 0;
      puf_StrSplit(t, s, pieces, count);
      // A split always yields at least one piece, even of empty text.
      EXPECT_GE(count, 1);
    }
    const Variant len = puf_LenBs_var(v);
    ASSERT_TRUE(len.isNumber());
    // The byte length must equal the size of the text's own Shift-JIS encoding, including for
    // invalid or surrogate characters.
    EXPECT_EQ(len.number(), sjis::toSjis(t).size());
    EXPECT_TRUE(puf_MidBs_var(v, 2, 3).isText());
    // A start in the middle of the byte length may fall inside a double-byte character. The result
    // must still be text.
    EXPECT_TRUE(puf_MidBs_var(v, len.number() / 2 + 1).isText());
    EXPECT_TRUE(puf_LeftBs_var(v, len.number() / 2).isText());
    EXPECT_FALSE(myLib::puf_NullCut(t).contains(QChar(u'\0')));
    EXPECT_FALSE(myLib::puf_CharDel(t, S(",")).contains(u','));
    // Every mode removes or collapses blanks, so no mode may lengthen the text.
    for (int16_t mode = 0; mode <= 4; ++mode) EXPECT_LE(myLib::puf_SpaceCut(t, mode).size(), t.size());
    EXPECT_EQ(ModuleFileCom::puf_FileExist(t, 0), 0);

    // Only the first 200 characters go into the box, which keeps the line edit small while keeping
    // the odd characters.
    box.setText(t.left(200));
    int16_t key = '5';
    int32_t lower = 0, upper = 100;
    const bool refused = myLib::puf_NumKeyCheck(&box, key, lower, upper);
    // The result and the key agree: a refused key is always zeroed, and an accepted one is left
    // alone.
    EXPECT_EQ(refused, key == 0);
  }
  int16_t key = '5';
  int32_t lower = 0, upper = 100;
  // With no box at all, the digit is accepted rather than refused.
  EXPECT_FALSE(myLib::puf_NumKeyCheck(nullptr, key, lower, upper));
}
