#include "platform/sjis.h"

#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstdint>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sjis {

namespace {

// The conversions run on two tables that iconv fills once per process:
// every CP932 byte and byte pair to its character, and every character of
// the Basic Multilingual Plane to its CP932 bytes. A table lookup per
// character keeps a megabyte of text to a few milliseconds, and invalid
// input costs no more than valid input.
struct Tables {
  // Single bytes: the character, or 0xFFFF when the byte leads a pair, or
  // 0xFFFE when it is no character.
  char16_t single[256];
  // Pairs: index (lead - 0x80) * 256 + trail; 0xFFFE when invalid.
  std::vector<char16_t> pair;
  // Characters: the CP932 code (one byte below 0x100, else lead << 8 | trail),
  // 0 when CP932 cannot hold the character (U+0000 itself is handled apart).
  std::vector<uint16_t> encode;
};

constexpr char16_t kLead = 0xFFFF;
constexpr char16_t kInvalid = 0xFFFE;

bool isLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Decodes one byte sequence completely through iconv; 0 when it is not
// exactly one character of the Basic Multilingual Plane.
char32_t iconvDecode(iconv_t cd, const char* bytes, size_t n) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes);
  wchar_t out[2] = {0, 0};
  char* o = reinterpret_cast<char*>(out);
  size_t inLeft = n, outLeft = sizeof out;
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
  if (outLeft != sizeof(wchar_t)) return 0;  // not exactly one character
  return static_cast<char32_t>(out[0]);
}

std::string& codesetName() {
  static std::string name = "CP932";
  return name;
}

// Builds the tables from the code set's iconv conversions; throws
// ConversionUnavailable when iconv cannot convert between it and Unicode,
// or when what it gives is not CP932.
std::unique_ptr<Tables> buildTables(const std::string& codeset) {
  auto fail = [&codeset](const std::string& why) {
    throw ConversionUnavailable("Shift-JIS (CP932) の変換を準備できません: iconv の変換 \"" + codeset +
                                "\" " + why);
  };
  auto t = std::make_unique<Tables>();
  t->pair.assign(0x80 * 256, kInvalid);
  t->encode.assign(0x10000, 0);
  iconv_t dec = iconv_open("WCHAR_T", codeset.c_str());
  if (dec == reinterpret_cast<iconv_t>(-1)) fail("から Unicode へが開けません");
  iconv_t enc = iconv_open(codeset.c_str(), "WCHAR_T");
  if (enc == reinterpret_cast<iconv_t>(-1)) {
    iconv_close(dec);
    fail("へ Unicode からが開けません");
  }
  for (unsigned b = 0; b < 256; ++b) t->single[b] = b < 0x80 ? static_cast<char16_t>(b) : kInvalid;
  for (unsigned b = 0x80; b < 256; ++b) {
    if (isLeadByte(b)) {
      t->single[b] = kLead;
      for (unsigned tr = 0x40; tr <= 0xFC; ++tr) {
        const char pairBytes[2] = {static_cast<char>(b), static_cast<char>(tr)};
        const char32_t c = iconvDecode(dec, pairBytes, 2);
        if (c != 0 && c < 0x10000 && c != kInvalid && c != kLead)
          t->pair[(b - 0x80) * 256 + tr] = static_cast<char16_t>(c);
      }
    } else {
      const char one = static_cast<char>(b);
      const char32_t c = iconvDecode(dec, &one, 1);
      if (c != 0 && c < 0x10000 && c != kInvalid && c != kLead) t->single[b] = static_cast<char16_t>(c);
    }
  }
  iconv_close(dec);
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c < 0x80) {
      t->encode[c] = static_cast<uint16_t>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    iconv(enc, nullptr, nullptr, nullptr, nullptr);
    wchar_t w = static_cast<wchar_t>(c);
    char* in = reinterpret_cast<char*>(&w);
    char out[4];
    char* o = out;
    size_t inLeft = sizeof w, outLeft = sizeof out;
    if (iconv(enc, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) continue;
    const size_t n = sizeof out - outLeft;
    if (n == 1)
      t->encode[c] = static_cast<unsigned char>(out[0]);
    else if (n == 2)
      t->encode[c] =
          static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
  }
  iconv_close(enc);
  // A code set that opens but is not CP932 would turn Japanese into "?" or
  // into other bytes: "あ" and the half-width "ｱ" must come out right both ways.
  if (t->encode[0x3042] != 0x82A0 || t->pair[(0x82 - 0x80) * 256 + 0xA0] != 0x3042 ||
      t->encode[0xFF71] != 0xB1 || t->single[0xB1] != 0xFF71)
    fail("が CP932 を変換しません");
  return t;
}

std::mutex tablesMutex;
std::atomic<const Tables*> builtTables{nullptr};

// The tables, built on first use. When they cannot be built every use
// throws, and the next use tries again.
const Tables& tables() {
  if (const Tables* t = builtTables.load(std::memory_order_acquire)) return *t;
  const std::lock_guard<std::mutex> lock(tablesMutex);
  if (const Tables* t = builtTables.load(std::memory_order_acquire)) return *t;
  const Tables* t = buildTables(codesetName()).release();
  builtTables.store(t, std::memory_order_release);
  return *t;
}

}  // namespace

ConversionUnavailable::ConversionUnavailable(const std::string& what) : std::runtime_error(what) {}

void setCodesetForTesting(const char* iconvName) {
  const std::lock_guard<std::mutex> lock(tablesMutex);
  codesetName() = iconvName;
  // Tables handed out before stay valid (a test changes this while nothing
  // converts); they are left to the end of the process.
  builtTables.store(nullptr, std::memory_order_release);
}

namespace {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool isAscii(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x80) return false;
  return true;
}

bool isAscii(const QByteArray& b) {
  for (char c : b)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

QByteArray toSjis(const QString& s) {
  if (s.isEmpty()) return QByteArray();
  if (isAscii(s)) return s.toLatin1();
  const Tables& t = tables();
  // Every character gives at most two bytes.
  QByteArray out(s.size() * 2, Qt::Uninitialized);
  char* o = out.data();
  const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
  const char16_t* end = p + s.size();
  while (p < end) {
    const char16_t c = *p++;
    if (isHighSurrogate(c) && p < end && isLowSurrogate(*p)) {
      ++p;  // a character beyond the plane: CP932 holds none
      *o++ = '?';
      continue;
    }
    const uint16_t code = c == 0 ? 0 : t.encode[c];
    if (c == 0) {
      *o++ = '\0';
    } else if (code == 0) {
      *o++ = '?';  // an unpaired surrogate or a character CP932 cannot hold
    } else if (code < 0x100) {
      *o++ = static_cast<char>(code);
    } else {
      *o++ = static_cast<char>(code >> 8);
      *o++ = static_cast<char>(code & 0xFF);
    }
  }
  out.resize(o - out.data());
  return out;
}

QString fromSjis(const QByteArray& bytes) {
  if (bytes.isEmpty()) return QString();
  if (isAscii(bytes)) return QString::fromLatin1(bytes);
  const Tables& t = tables();
  // Every byte gives at most one character.
  QString text(bytes.size(), Qt::Uninitialized);
  char16_t* o = reinterpret_cast<char16_t*>(text.data());
  char16_t* const start = o;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned b = *p++;
    const char16_t c = t.single[b];
    if (c != kLead) {
      *o++ = c == kInvalid ? char16_t(0xFFFD) : c;
      continue;
    }
    // A lead byte: with a valid trail byte the pair is one character;
    // otherwise the lead byte alone is replaced and decoding goes on with
    // the byte after it.
    if (p < end) {
      const char16_t pc = t.pair[(b - 0x80) * 256 + *p];
      if (pc != kInvalid) {
        *o++ = pc;
        ++p;
        continue;
      }
    }
    *o++ = 0xFFFD;
  }
  text.resize(o - start);
  return text;
}

int byteLength(const QString& s) {
  // ASCII and half-width katakana take one byte; count them without a
  // conversion when the whole text is made of them.
  bool simple = true;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u >= 0x80 && !(u >= 0xFF61 && u <= 0xFF9F)) {
      simple = false;
      break;
    }
  }
  if (simple) return static_cast<int>(s.size());
  return static_cast<int>(toSjis(s).size());
}

std::optional<QString> readTextFile(const QString& path) {
  // Only a regular file: a device has no text of ours, and opening a pipe
  // could wait for ever.
  if (!QFileInfo(path).isFile()) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = f.readAll();
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  return fromSjis(data);
}

bool writeTextFile(const QString& path, const QString& text) { return safefile::write(path, toSjis(text)); }

bool writeLines(const QString& path, const QStringList& lines) {
  QString text;
  qsizetype size = 0;
  for (const QString& l : lines) size += l.size() + 2;
  text.reserve(size);
  for (const QString& l : lines) {
    text += l;
    text += QLatin1String("\r\n");
  }
  return writeTextFile(path, text);
}

}  // namespace sjis
