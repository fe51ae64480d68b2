// Shift-JIS (CP932) conversion, byte lengths and text files.
#include "platform/sjis.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <random>
#include <vector>

using testing_support::S;

namespace {

QByteArray bytes(std::initializer_list<unsigned char> b) {
  QByteArray out;
  for (unsigned char c : b) out += static_cast<char>(c);
  return out;
}
const QString kRepl(QChar(0xFFFD));

}  // namespace

TEST(Sjis, EncodesTheWindowsCodePage) {
  struct Case {
    const char* text;
    QByteArray sjis;
  };
  const std::vector<Case> cases = {
      {"", QByteArray()},
      {"abc", "abc"},
      {"\\", bytes({0x5C})},
      {"~", bytes({0x7E})},
      {"ｱ", bytes({0xB1})},
      {"ア", bytes({0x83, 0x41})},
      {"Aア", bytes({0x41, 0x83, 0x41})},
      {"見積", bytes({0x8C, 0xA9, 0x90, 0xCF})},
      {"～", bytes({0x81, 0x60})},
      {"－", bytes({0x81, 0x7C})},
      {"①", bytes({0x87, 0x40})},
      {"∥", bytes({0x81, 0x61})},
      {"￥", bytes({0x81, 0x8F})},
      {"\r\n", "\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sjis::toSjis(S(c.text)), c.sjis) << c.text;
    EXPECT_EQ(sjis::fromSjis(c.sjis), S(c.text)) << c.text;
    EXPECT_EQ(sjis::byteLength(S(c.text)), c.sjis.size()) << c.text;
  }
}

TEST(Sjis, UnmappableCharactersBecomeOneQuestionMarkEach) {
  EXPECT_EQ(sjis::toSjis(S("a😀b")), "a?b");  // a surrogate pair is one character
  EXPECT_EQ(sjis::toSjis(S("한국")), "??");
  EXPECT_EQ(sjis::toSjis(S("x€y")), "x?y");
  QString broken = "a";
  broken += QChar(0xD800);  // unpaired high surrogate
  broken += "b";
  broken += QChar(0xDC00);  // unpaired low surrogate
  broken += "c";
  broken += QChar(0xD800);  // high surrogate at the end
  EXPECT_EQ(sjis::toSjis(broken), "a?b?c?");
  EXPECT_EQ(sjis::byteLength(broken), 6);
  EXPECT_EQ(sjis::byteLength(S("😀ア")), 3);
}

TEST(Sjis, InvalidBytesAreReplacedAndDecodingGoesOn) {
  struct Case {
    QByteArray in;
    QString out;
  };
  const std::vector<Case> cases = {
      {bytes({0x81}), kRepl},  // lone lead byte at the end
      {bytes({'a', 0x81}), "a" + kRepl},
      {bytes({0x81, 0x20}), kRepl + " "},  // bad trail byte: retried as a byte
      {bytes({0x81, 0x0A, 'x'}), kRepl + "\nx"},
      {bytes({0xFF}), kRepl},
      {bytes({'a', 0xFF, 'b'}), "a" + kRepl + "b"},
      {bytes({0x80, 0x83, 0x41}), kRepl + S("ア")},
      {bytes({0x83, 0x41, 0x81}), S("ア") + kRepl},
      {bytes({0x00, 'a', 0x00}), QString(QChar(0)) + "a" + QChar(0)},
  };
  for (const auto& c : cases) EXPECT_EQ(sjis::fromSjis(c.in), c.out) << c.in.toHex().constData();
}

TEST(Sjis, RandomBinaryNeverStops) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 50; ++round) {
    QByteArray data = testing_support::randomBytes(rng, 4000);
    data += "\nEND";  // a line feed is never a trail byte, so END always decodes
    const QString text = sjis::fromSjis(data);
    EXPECT_TRUE(text.endsWith("\nEND")) << round;
    EXPECT_LE(text.size(), data.size());
    // Whatever came out converts back without stopping either.
    EXPECT_TRUE(sjis::toSjis(text).endsWith("END"));
  }
}

TEST(Sjis, LargeTextsRoundTrip) {
  QString text;
  const QString piece = S("見積ｱｲｳ abc\\～①\r\n");
  while (text.size() < 100000) text += piece;
  const QByteArray enc = sjis::toSjis(text);
  EXPECT_EQ(sjis::fromSjis(enc), text);
  EXPECT_EQ(sjis::byteLength(text), enc.size());

  const QString nuls(100000, QChar(0));
  EXPECT_EQ(sjis::toSjis(nuls), QByteArray(100000, '\0'));
  EXPECT_EQ(sjis::fromSjis(QByteArray(100000, '\0')), nuls);
  EXPECT_EQ(sjis::fromSjis(QByteArray(100000, '\xFF')), QString(100000, QChar(0xFFFD)));
  EXPECT_EQ(sjis::fromSjis(QByteArray(100000, '\x81')), QString(50000, QChar(0xFF1D)));  // pairs: ＝
  EXPECT_EQ(sjis::toSjis(QString(100000, QChar(0xD800))), QByteArray(100000, '?'));
}

TEST(SjisFile, WriteAndReadBackKeepLineEnds) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("TEMP.DAT");
  const QString text = S("見積\r\nｱ\\1,200\nlast");
  ASSERT_TRUE(sjis::writeTextFile(path, text));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), sjis::toSjis(text));
  f.close();
  EXPECT_EQ(sjis::readTextFile(path), text);

  // Replacing an existing file leaves only the new content and no stray files.
  ASSERT_TRUE(sjis::writeLines(path, {S("一行目"), S(""), S("三")}));
  EXPECT_EQ(sjis::readTextFile(path), S("一行目\r\n\r\n三\r\n"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"TEMP.DAT"});

  ASSERT_TRUE(sjis::writeLines(path, {}));
  EXPECT_EQ(QFileInfo(path).size(), 0);
  EXPECT_EQ(sjis::readTextFile(path), QString());
}

TEST(SjisFile, FailuresAreReported) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_FALSE(sjis::readTextFile(dir.filePath("missing.txt")).has_value());
  EXPECT_FALSE(sjis::readTextFile(dir.path()).has_value());  // a folder
  // A device or a pipe is no text file (a pipe could keep the reader waiting).
  EXPECT_FALSE(sjis::readTextFile("/dev/null").has_value());
  EXPECT_FALSE(sjis::writeTextFile(dir.filePath("no/such/folder/x.txt"), "x"));
  EXPECT_FALSE(sjis::writeLines(dir.filePath("no/such/folder/x.txt"), {"x"}));
  EXPECT_FALSE(sjis::writeTextFile(dir.path(), "x"));  // a folder stays a folder
  EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

namespace {

// The tables built from another code set for the object's lifetime, then
// from CP932 again.
class Codeset {
 public:
  explicit Codeset(const char* name) { sjis::setCodesetForTesting(name); }
  ~Codeset() { sjis::setCodesetForTesting("CP932"); }
  Codeset(const Codeset&) = delete;
  Codeset& operator=(const Codeset&) = delete;
};

// Without a CP932 conversion every conversion of Japanese text fails with an
// error that says so, instead of turning the text into "?"; the next use
// fails again. Plain ASCII needs no table and still converts.
TEST(Sjis, AConversionThatCannotBeSetUpFailsClearly) {
  for (const char* codeset : {"NO-SUCH-CODESET", "ISO-8859-1"}) {
    SCOPED_TRACE(codeset);
    Codeset broken(codeset);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        sjis::toSjis(QStringLiteral("見積"));
        ADD_FAILURE() << "no error";
      } catch (const sjis::ConversionUnavailable& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("CP932")) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(codeset))) << e.what();
      }
      EXPECT_THROW(sjis::fromSjis(QByteArray("\x8C\xA9", 2)), sjis::ConversionUnavailable);
      EXPECT_THROW(sjis::byteLength(QStringLiteral("見積")), sjis::ConversionUnavailable);
    }
    EXPECT_EQ(sjis::toSjis("abc"), QByteArray("abc"));
  }
  // Back on CP932 all is well again.
  EXPECT_EQ(sjis::toSjis(QStringLiteral("見積")), QByteArray("\x8C\xA9\x90\xCF", 4));
}

}  // namespace
