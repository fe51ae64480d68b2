#include "platform/sjis.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace sjis {

namespace {

// One iconv handle per direction and thread, opened on first use and reset
// before each conversion (CP932 and UTF-16 are stateless, but a reset is cheap).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

// glibc's internal form is UCS-4 in host order under the name WCHAR_T, so
// these are single-step conversions: an error costs no reprocessing.
Converter& encoder() {
  thread_local Converter c("CP932", "WCHAR_T");
  return c;
}

Converter& decoder() {
  thread_local Converter c("WCHAR_T", "CP932");
  return c;
}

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

// UTF-16 to code points; an unpaired surrogate becomes U+FFFD, which CP932
// does not hold, so it is written as one "?".
std::vector<wchar_t> codePoints(const QString& s) {
  static_assert(sizeof(wchar_t) == 4);
  std::vector<wchar_t> out;
  out.reserve(static_cast<size_t>(s.size()));
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i].unicode();
    if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(s[i + 1].unicode())) {
      const char16_t lo = s[++i].unicode();
      out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00)));
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
      out.push_back(static_cast<wchar_t>(0xFFFD));
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
  }
  return out;
}

}  // namespace

QByteArray toSjis(const QString& s) {
  if (s.isEmpty()) return QByteArray();
  if (isAscii(s)) return s.toLatin1();
  std::vector<wchar_t> points = codePoints(s);
  Converter& conv = encoder();
  // Every character gives at most two bytes.
  QByteArray out(static_cast<qsizetype>(points.size()) * 2, Qt::Uninitialized);
  if (!conv.ok()) {
    // No converter: keep ASCII, every other character is unmappable.
    qsizetype o = 0;
    for (wchar_t c : points) out[o++] = c < 0x80 ? static_cast<char>(c) : '?';
    out.resize(o);
    return out;
  }
  iconv_t cd = conv.get();
  char* in = reinterpret_cast<char*>(points.data());
  size_t inLeft = points.size() * sizeof(wchar_t);
  char* outPtr = out.data();
  size_t outLeft = static_cast<size_t>(out.size());
  while (inLeft > 0) {
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    if (r != static_cast<size_t>(-1)) break;
    if ((errno != EILSEQ && errno != EINVAL) || outLeft == 0) break;  // cannot happen
    // A character CP932 cannot hold: one "?" for it.
    *outPtr++ = '?';
    --outLeft;
    in += sizeof(wchar_t);
    inLeft -= sizeof(wchar_t);
  }
  out.resize(outPtr - out.data());
  return out;
}

QString fromSjis(const QByteArray& bytes) {
  if (bytes.isEmpty()) return QString();
  if (isAscii(bytes)) return QString::fromLatin1(bytes);
  Converter& conv = decoder();
  // Every byte gives at most one character.
  std::vector<wchar_t> out(static_cast<size_t>(bytes.size()));
  if (!conv.ok()) {
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      text[i] = b < 0x80 ? QChar(b) : QChar(0xFFFD);
    }
    return text;
  }
  iconv_t cd = conv.get();
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = static_cast<size_t>(bytes.size());
  char* outStart = reinterpret_cast<char*>(out.data());
  char* outPtr = outStart;
  size_t outLeft = out.size() * sizeof(wchar_t);
  while (inLeft > 0) {
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    if (r != static_cast<size_t>(-1)) break;
    if ((errno != EILSEQ && errno != EINVAL) || outLeft < sizeof(wchar_t)) break;  // cannot happen
    // An invalid byte, a lead byte with a bad trail byte, or a lead byte at
    // the end: replace the one byte and go on with the next.
    const wchar_t repl = 0xFFFD;
    std::memcpy(outPtr, &repl, sizeof repl);
    outPtr += sizeof repl;
    outLeft -= sizeof repl;
    ++in;
    --inLeft;
  }
  const auto count = static_cast<qsizetype>((outPtr - outStart) / sizeof(wchar_t));
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.data()), count);
}

int byteLength(const QString& s) {
  // ASCII and half-width katakana take one byte; count them without a
  // conversion when the whole text is made of them.
  bool simple = true;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u >= 0x80 && !(u >= 0xFF61 && u <= 0xFF9F)) { simple = false; break; }
  }
  if (simple) return static_cast<int>(s.size());
  return static_cast<int>(toSjis(s).size());
}

std::optional<QString> readTextFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = f.readAll();
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  return fromSjis(data);
}

bool writeTextFile(const QString& path, const QString& text) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QByteArray data = toSjis(text);
  if (f.write(data) != data.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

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
