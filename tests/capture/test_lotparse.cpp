// The lot-page parser: cleaning, label positions, the meeting and venue
// blocks, the labelled cells, the tag flattening, and every early end.
#include "capture/frmBrowserCapture.h"
#include "core/ModuleZQ.h"
#include "core/myLib.h"
#include "core/strEdit.h"
#include "platform/sjis.h"
#include "platform/vb.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace fbc = frmBrowserCapture;

using testing_support::S;

namespace {

using Fields = std::map<std::string, std::string>;

// The lot members of the record that are not empty, by member name.
Fields lotFields() {
  // The reference points into the shared global record, so each read shows whatever the most
  // recent parse left there. A parse must run before every call.
  const auto& m = ModuleZQ::MitsumoriRec.見積;
  // Keys are member names, not page labels. "出品NO" differs in case from the label "出品No". The
  // labels "型式/車台番号", "走行距離" and "終了時間" fill 型式, 走行 and 受付終了時間, which is why expected maps use
  // these keys.
  const std::pair<const char*, const QString*> members[] = {
      {"第回", &m.第回},
      {"開催日", &m.開催日},
      {"会場", &m.会場},
      {"会場住所", &m.会場住所},
      {"メーカー", &m.メーカー},
      {"落札結果", &m.落札結果},
      {"出品NO", &m.出品NO},
      {"スタート価格", &m.スタート価格},
      {"受付終了時間", &m.受付終了時間},
      {"最終価格", &m.最終価格},
      {"評価点", &m.評価点},
      {"年式", &m.年式},
      {"車名", &m.車名},
      {"グレード", &m.グレード},
      {"排気量", &m.排気量},
      {"型式", &m.型式},
      {"車検", &m.車検},
      {"走行", &m.走行},
      {"シフト", &m.シフト},
      {"冷房", &m.冷房},
      {"装備", &m.装備},
      {"色", &m.色},
      {"燃料", &m.燃料},
  };
  Fields f;
  // Empty members are skipped, so an expected map of {} means every listed member is empty. A
  // member set to an empty string reads the same as one never set.
  for (const auto& [name, value] : members)
    if (!value->isEmpty()) f[name] = value->toStdString();
  return f;
}

// Writes name=[value] in key order for failure messages. The brackets make blanks at the ends and
// empty values visible.
std::string show(const Fields& f) {
  std::string s;
  for (const auto& [k, v] : f) s += k + "=[" + v + "] ";
  return s;
}

// Runs the parse as the fetch does (cleaning, label positions, reset,
// parse) on a record that held another lot before.
void parsePage(const QString& page) {
  // Stale values go into 車名 and 会場 first. Any case whose expected map leaves them out passes only
  // if the parse clears the record. For the empty page, a parse without the reset would report
  // 車名=[前の車].
  ModuleZQ::MitsumoriRec.見積.車名 = S("前の車");
  ModuleZQ::MitsumoriRec.見積.会場 = S("前の会場");
  // Qualified so that it reaches the capture parser. An unqualified call would resolve to this
  // local wrapper of the same name and recurse.
  fbc::parsePage(page);
}

// One table row: name labels failures through SCOPED_TRACE, page is raw UTF-8 text passed through
// S, and expected is the whole set of non-empty members.
struct PageCase {
  const char* name;
  const char* page;
  Fields expected;
};

// All cases share one global record. They stay independent only because parsePage seeds stale
// values and the parse resets them each time.
void runCases(const std::vector<PageCase>& cases) {
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    parsePage(S(c.page));
    const Fields got = lotFields();
    // The whole map is compared, so a member set by mistake fails as surely as one left missing.
    EXPECT_EQ(got, c.expected) << "got: " << show(got);
  }
}

// The expected values show that the number keeps its trailing 回 ("12回") and that the text after
// <BR> becomes 開催日.
const char* const kMeeting = "<TD>第<B>12</B>回<BR>2005/05/17</TD>";
// The marker text is followed by three <BR>-separated pieces: venue, address and maker. The block
// is closed by </TD>.
const char* const kVenue = "開催オークション<BR>会場A<BR>住所B<BR>メーカーC</TD>";

// Returns a std::string by value. Callers keep it in a named local because the case table holds
// only its c_str() pointer.
std::string cat(std::initializer_list<const char*> parts) {
  std::string s;
  for (const char* p : parts) s += p;
  return s;
}

TEST(LotParseBlocks, EachBlockOfAPage) {
  // The order is meeting block, venue block, then labelled cells, as on a full lot page.
  const std::string full = cat({kMeeting, kVenue, "<TH>出品No</TH><TD>77</TD><TH>車名</TH><TD>ミラ</TD>"});
  // 車名 comes before the venue block here and 色 after it, and no 出品No is present.
  const std::string noNumber = cat({"<TH>車名</TH><TD>ミラ</TD>", kVenue, "<TH>色</TH><TD>白</TD>"});
  runCases({
      {"meeting, venue and cells",
       full.c_str(),
       {{"第回", "12回"},
        {"開催日", "2005/05/17"},
        {"会場", "会場A"},
        {"会場住所", "住所B"},
        {"メーカー", "メーカーC"},
        {"出品NO", "77"},
        {"車名", "ミラ"}}},
      // Without "出品No" the labels are positioned in the whole page and the
      // venue block is left alone.
      {"page without 出品No", noNumber.c_str(), {{"車名", "ミラ"}, {"色", "白"}}},
      {"no labels at all", "<HTML><BODY>ようこそ</BODY></HTML>", {}},
      {"empty page", "", {}},
  });
}

// A "*" directly after the marker's <BR> gives an empty first piece. The cases show that the
// pieces after it are still read as venue, address and maker.
TEST(LotParseVenue, PiecesOfTheVenueBlock) {
  runCases({
      {"three pieces",
       "開催オークション<BR>会場A<BR>住所B</TD><TH>出品No</TH><TD>5</TD>",
       {{"会場", "会場A"}, {"会場住所", "住所B"}, {"出品NO", "5"}}},
      {"four pieces, empty first",
       "開催オークション<BR>*会場A<BR>住所B<BR>メーカーC出品No</TH><TD>5</TD>",
       {{"会場", "会場A"}, {"会場住所", "住所B"}, {"メーカー", "メーカーC"}, {"出品NO", "5"}}},
      {"three pieces, empty first: no maker, cells go on",
       "開催オークション<BR>*会場A<BR>住所B出品No</TH><TD>5</TD>",
       {{"会場", "会場A"}, {"会場住所", "住所B"}, {"出品NO", "5"}}},
      {"full-width blanks stay, half-width go",
       "開催オークション<BR> 会場 Ａ <BR>住所　B<BR>メーカーC出品No</TH><TD>5</TD>",
       {{"会場", "会場Ａ"}, {"会場住所", "住所　B"}, {"メーカー", "メーカーC"}, {"出品NO", "5"}}},
  });
}

// The last case lists each label once and shows which member it fills. 終了時間 fills 受付終了時間, 型式/車台番号
// fills 型式 and 走行距離 fills 走行.
TEST(LotParseCells, LabelledCells) {
  runCases({
      {"label in a header cell, value in a data cell",
       "<TR><TH>出品No</TH><TD>5</TD></TR><TR><TD>車名</TD><TD>ミラ</TD></TR>",
       {{"出品NO", "5"}}},
      {"lone CR and LF stay, CR LF goes",
       "<TH>出品No</TH><TD>1\r2</TD><TH>車名</TH><TD>ミ\nラ</TD><TH>色</TH><TD>白\r\n黒</TD>",
       {{"出品NO", "1\r2"}, {"車名", "ミ\nラ"}, {"色", "白黒"}}},
      {"</Td> does not end a cell, </td> does",
       "<TH>出品No</TH><TD>5</Td><TD>6</td><TH>車名</TH><TD>ミラ</TD>",
       {{"出品NO", "56"}, {"車名", "ミラ"}}},
      {"blanks, tabs and quotes",
       "<TH>出品No</TH><TD class=\"n\">5</TD><TH>車名</TH><TD> 車名Ａ２\tＧ　ツーリング </TD>",
       {{"出品NO", "5"}, {"車名", "車名Ａ２Ｇ　ツーリング"}}},
      {"dashes removed from 装備 only",
       "<TH>出品No</TH><TD>5</TD><TH>装備</TH><TD>-PS-PW-</TD><TH>型式/車台番号</TH><TD>UA-NZE</TD>",
       {{"出品NO", "5"}, {"装備", "PSPW"}, {"型式", "UA-NZE"}}},
      {"a label inside another word is taken at its first occurrence",
       "<TH>出品No</TH><TD>5</TD><TH>特色</TH><TD>限定車</TD><TH>色</TH><TD>白</TD>",
       {{"出品NO", "5"}, {"色", "限定車"}}},
      {"labels in another order than the list",
       "<TH>出品No</TH><TD>5</TD><TH>燃料</TH><TD>軽油</TD><TH>車名</TH><TD>ミラ</TD>"
       "<TH>終了時間</TH><TD>14:30</TD>",
       {{"出品NO", "5"}, {"燃料", "軽油"}, {"車名", "ミラ"}, {"受付終了時間", "14:30"}}},
      {"a label before 出品No is not looked for",
       "<TH>燃料</TH><TD>軽油</TD><TH>出品No</TH><TD>5</TD>",
       {{"出品NO", "5"}}},
      {"a cell without an end gives nothing",
       "<TH>出品No</TH><TD>5</TD><TH>車名</TH><TD>ミラ",
       {{"出品NO", "5"}}},
      {"character references stay as written", "<TH>車名</TH><TD>A&amp;B</TD>", {{"車名", "A&amp;B"}}},
      {"a < in the text starts a tag", "<TH>車名</TH><TD>1<2 ミラ>X</TD>", {{"車名", "1X"}}},
      {"asterisks are removed from a cell", "<TH>車名</TH><TD>*ミ*ラ*</TD>", {{"車名", "ミラ"}}},
      {"every label of the list",
       "<TH>出品No</TH><TD>1</TD><TH>終了時間</TH><TD>2</TD><TH>落札結果</TH><TD>3</TD>"
       "<TH>スタート価格</TH><TD>4</TD><TH>最終価格</TH><TD>5</TD><TH>評価点</TH><TD>6</TD>"
       "<TH>年式</TH><TD>7</TD><TH>車名</TH><TD>8</TD><TH>グレード</TH><TD>9</TD>"
       "<TH>排気量</TH><TD>10</TD><TH>型式/車台番号</TH><TD>11</TD><TH>車検</TH><TD>12</TD>"
       "<TH>走行距離</TH><TD>13</TD><TH>シフト</TH><TD>14</TD><TH>冷房</TH><TD>15</TD>"
       "<TH>装備</TH><TD>16</TD><TH>色</TH><TD>17</TD><TH>燃料</TH><TD>18</TD>",
       {{"出品NO", "1"},
        {"受付終了時間", "2"},
        {"落札結果", "3"},
        {"スタート価格", "4"},
        {"最終価格", "5"},
        {"評価点", "6"},
        {"年式", "7"},
        {"車名", "8"},
        {"グレード", "9"},
        {"排気量", "10"},
        {"型式", "11"},
        {"車検", "12"},
        {"走行", "13"},
        {"シフト", "14"},
        {"冷房", "15"},
        {"装備", "16"},
        {"色", "17"},
        {"燃料", "18"}}},
  });
}

// Each case ends the parse early. The expected maps show that members set before the end are kept
// and the later ones stay empty.
TEST(LotParseEarlyEnd, EndsKeepWhatWasSet) {
  runCases({
      {"第 after 開催オークション: nothing is set",
       "開催オークション<BR>会場A<BR>住所B<BR>メーカーC第1回<TH>出品No</TH><TD>5</TD>",
       {}},
      {"meeting block of two pieces: only 第回",
       "第<B>12<B>回開催オークション<BR>会場A<BR>住所B<BR>メーカーC出品No</TH><TD>5</TD>",
       {{"第回", "12回"}}},
      {"meeting block of one piece: nothing",
       "第12回開催オークション<BR>会場A<BR>住所B<BR>メーカーC出品No</TH><TD>5</TD>",
       {}},
      {"venue block of two pieces",
       "開催オークション<BR>会場A<BR>住所B出品No</TH><TD>5</TD>",
       {{"会場", "会場A"}, {"会場住所", "住所B"}}},
      {"venue block of one piece", "開催オークション<BR>会場A出品No</TH><TD>5</TD>", {{"会場", "会場A"}}},
      {"venue block of two pieces, empty first",
       "開催オークション<BR>*会場A出品No</TH><TD>5</TD>",
       {{"会場", "会場A"}}},
      {"出品No before 開催オークション",
       "<TH>出品No</TH><TD>5</TD>開催オークション<BR>会場A<BR>住所B<BR>メーカーC",
       {}},
      // 車名 stands between the first 出品No and the venue block, so the
      // working copy (from the second 出品No on) no longer holds it; 燃料
      // comes after it in page order and is not reached.
      {"label no longer in the working copy",
       "第<b>1<b>回<b>2005/05/17<b>出品No<th>車名</th><td>X</td>"
       "開催オークション<b>会場A<b>住所B<b>メーカーC<b>出品No</th><td>99</td><th>燃料</th><td>軽油</td>",
       {{"第回", "1回"},
        {"開催日", "2005/05/17"},
        {"会場", "会場A"},
        {"会場住所", "住所B"},
        {"メーカー", "メーカーC"},
        {"出品NO", "99"}}},
  });
}

TEST(LotParseEarlyEnd, ResultTellsWhetherTheParseRanThrough) {
  // Positions and order come from a text whose only label is 出品No, so count is 1. The order is
  // kept in the shared ItemName list that pf_車輌情報取得 reads.
  const int16_t count = fbc::項目順Set(fbc::項目位置Set(S("出品No</TH><TD>5</TD>")));
  // The record is cleared by hand because this test calls the parse step directly rather than
  // through parsePage.
  ModuleZQ::puf_ClearZQData();
  EXPECT_TRUE(fbc::pf_車輌情報取得(S("<TH>出品No</TH><TD>5</TD>"), count));
  // A meeting block cut off after its number makes the step report false.
  EXPECT_FALSE(fbc::pf_車輌情報取得(S("開催オークション第<b>1"), count));
}

// In the cases, text before the first tag is dropped ("before<b>after" gives "after"). A trailing
// "<" with no ">" drops what follows it ("a<b>c<d" gives "c"). A run of tags between two texts
// becomes one "*".
TEST(LotParseTagCut, Flattening) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"no tags at all", ""},
      {"before<b>after", "after"},
      {"x<p>one</p><br>two", "one*two"},
      {"<a>>b", ">*b"},
      {"<b>*x", "*x"},
      {"a<b>c<d", "c"},
      {"<<<>>>", ">*>*"},
      {"label</TH><TD>value", "value"},
  };
  // The input text is streamed as failure context, because the QString results alone do not say
  // which row failed.
  for (const auto& [in, out] : cases) EXPECT_EQ(fbc::pf_TagCut(S(in)), S(out)) << in;
}

// The cases show that lone CR and lone LF survive while CR LF pairs go. Double quotes and
// half-width blanks are removed inside tags too, and a full-width blank inside the text stays.
TEST(LotParseHtmlCut, Cleaning) {
  const std::pair<QString, QString> cases[] = {
      {S("a\tb"), S("ab")},
      {S("a\r\nb"), S("ab")},
      {S("a\rb\nc"), S("a\rb\nc")},
      {S("\r\r\n\n"), S("")},  // a pair that a removal joins goes too
      {S("<TD class=\"x y\">v</Td>"), S("<TDclass=xy>v</Td>")},
      {S("  全角　空白  "), S("全角　空白")},
      {QString::fromUtf16(u"a\u0000b\u0000", 4), S("ab")},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(fbc::pf_HtmlCut(in), out) << in.toStdString();
}

// Positions count from 1. 出品No starts at 1. 車名 starts after its 4 characters and 20,000 x's, at
// 20,005. 燃料 follows 車名's 2 characters and 150,000 x's, at 170,007.
TEST(LotParsePositions, PageOrderByNumberAndEmptyList) {
  // Positions past 99,999 are ordered as numbers, not as five-digit texts.
  QString text = S("出品No");
  text += QString(20000, u'x') + S("車名");
  text += QString(150000, u'x') + S("燃料");
  text += QString(3, u'x');
  const std::vector<fbc::LabelPos> List1 = fbc::項目位置Set(text);
  ASSERT_EQ(List1.size(), 3u);
  EXPECT_EQ(List1[0].position, 1);
  EXPECT_EQ(List1[1].position, 4 + 20000 + 1);
  EXPECT_EQ(List1[2].position, 4 + 20000 + 2 + 150000 + 1);
  // The count returned equals the list length, and the names are stored in ascending position
  // order.
  ASSERT_EQ(fbc::項目順Set(List1), 3);
  EXPECT_EQ(fbc::ItemName()[0], S("出品No"));
  EXPECT_EQ(fbc::ItemName()[1], S("車名"));
  EXPECT_EQ(fbc::ItemName()[2], S("燃料"));

  // An empty list leaves the names but counts none.
  const std::vector<fbc::LabelPos> none = fbc::項目位置Set(S("ラベルなし"));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(fbc::項目順Set(none), 0);
  // ItemName still holds the three names from the earlier call, so the count, not the list size,
  // tells how many are current.
  EXPECT_EQ(fbc::ItemName().size(), 3u);
}

// Both labels sit beyond character 120,000 and in a different order from the label list. Both are
// still read.
TEST(LotParseLongPage, FieldsFarIntoAPageAreRead) {
  // A page longer than 99,999 characters with its labels at the end.
  QString page = S("<TH>出品No</TH><TD>5</TD>") + QString(120000, u'x') +
                 S("<TH>燃料</TH><TD>軽油</TD><TH>車名</TH><TD>ミラ</TD>");
  parsePage(page);
  EXPECT_EQ(lotFields(), (Fields{{"出品NO", "5"}, {"燃料", "軽油"}, {"車名", "ミラ"}}));
}

// Each page is built as Shift-JIS bytes and decoded, as a fetched page would be.
TEST(LotParseBadInput, AnyBytesGiveARecord) {
  const QByteArray cell = sjis::toSjis(S("<TH>出品No</TH><TD>5</TD><TH>車名</TH><TD>ミラ</TD>"));
  QByteArray binary;
  // Because 131 is odd, the formula runs through all 256 byte values in every 256 steps.
  for (int i = 0; i < 4096; ++i) binary.append(static_cast<char>((i * 131 + 7) & 0xFF));
  struct Case {
    const char* name;
    QByteArray bytes;
    Fields expected;
  } cases[] = {
      {"binary data", binary, {}},
      {"binary data after the cells", cell + binary, {{"出品NO", "5"}, {"車名", "ミラ"}}},
      {"truncated double-byte character",
       cell + sjis::toSjis(S("ア")).left(1),
       {{"出品NO", "5"}, {"車名", "ミラ"}}},
      {"4 MiB of <", QByteArray(4 * 1024 * 1024, '<'), {}},
      {"4 MiB of < after the cells",
       cell + QByteArray(4 * 1024 * 1024, '<'),
       {{"出品NO", "5"}, {"車名", "ミラ"}}},
      {"labels only", sjis::toSjis(S("出品No車名燃料色装備")), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Decoding happens here, so invalid sequences reach the parser in the form the decoder gives
    // them.
    parsePage(sjis::fromSjis(c.bytes));
    const Fields got = lotFields();
    EXPECT_EQ(got, c.expected) << "got: " << show(got);
  }
}

}  // namespace

namespace {

// A cell's value is its fragment flattened, without half-width blanks and
// without "*", trimmed: checked on many generated fragments.
TEST(LotParseCells, ValueEqualsFlattenedFragment) {
  // The alphabet mixes tag brackets, the "*" separator, blanks, CR, LF and NUL, so fragments hit
  // flattening and removal edge cases.
  const QStringList alphabet = {
      "<", ">", "*", " ", "-", "a", "b", S("車"), "\r", "\n", QString(QChar(u'\0'))};
  // A fixed seed makes each failing fragment reproducible.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> length(0, 23);
  for (int round = 0; round < 2000; ++round) {
    const QString fragment = testing_support::randomText(rng, alphabet, length(rng));
    // The label is placed first and the cell is closed by </TD>, so the whole fragment becomes the
    // 出品No cell.
    const QString page = S("出品No") + fragment + S("</TD>");
    parsePage(page);
    // The label is kept in front of the fragment so the flattening sees the same leading text as
    // the parser does.
    QString expected = fbc::pf_TagCut(S("出品No") + fragment);
    expected = myLib::puf_SpaceCut(expected, 0);
    expected = strEdit::puf_StrRemove_var(vb::Variant(expected), vb::Variant(QStringLiteral("*"))).toText();
    // The cleaning has already taken blanks and CR LF pairs out of the page.
    const QString cleaned = fbc::pf_HtmlCut(page);
    // Rounds whose page the cleaning would change are skipped. In those rounds the parser reads a
    // different fragment from the one the expected value is built from.
    if (cleaned != page) continue;
    // The comparison is made after vb::Trim, since the cell value is trimmed.
    ASSERT_EQ(ModuleZQ::MitsumoriRec.見積.出品NO, vb::Trim(expected)) << fragment.toStdString();
  }
}

}  // namespace

namespace {

// The cleaning equals the string helpers applied in turn: NULs and outer
// blanks, double quotes, tabs, CR LF pairs, NULs, every half-width blank.
TEST(LotParseHtmlCut, EqualsTheHelpersInTurn) {
  // The alphabet includes a full-width blank (U+3000) alongside the half-width blank, tab, CR, LF,
  // quote and NUL, so each removal step has something to act on.
  const QStringList alphabet = {
      "\r", "\n", "\t", " ", "\"", "<", ">", "a", S("車"), QString(QChar(u'\u3000')), QString(QChar(u'\0'))};
  std::mt19937 rng(777);
  std::uniform_int_distribution<int> length(0, 19);
  // Wraps the variant removal so each step reads as a plain string call. toText takes the result
  // back out of the Variant.
  auto removeAll = [](const QString& s, const QString& what) {
    return strEdit::puf_StrRemove_var(vb::Variant(s), vb::Variant(what)).toText();
  };
  for (int round = 0; round < 3000; ++round) {
    const QString text = testing_support::randomText(rng, alphabet, length(rng));
    // The steps run in the order the cleaning is expected to apply them. CR LF removal comes after
    // tab removal, so "\r\t\n" ends up empty.
    QString expected = myLib::puf_NullCut(text);
    expected = myLib::puf_CharDel(expected, QStringLiteral("\""));
    expected = removeAll(expected, QStringLiteral("\t"));
    expected = removeAll(expected, QStringLiteral("\r\n"));
    expected = removeAll(expected, QString(QChar(u'\0')));
    expected = myLib::puf_SpaceCut(expected, 0);
    ASSERT_EQ(fbc::pf_HtmlCut(text), expected) << text.toStdString();
  }
}

}  // namespace
