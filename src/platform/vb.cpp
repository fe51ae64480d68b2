/*
 * Implements runtime-style value conversions: Val and strict numeric parsing into doubles,
 * half-to-even rounding for CLng and CInt, CStr's number text, Format for digit-placeholder and
 * date patterns, space trimming, and building and parsing dates with a two-digit year window. Text
 * reaches a double through one of two scanners: Val, which is lenient and stops at the first stray
 * character, or parseNumeric, which needs the whole text to be a number. Both build an ASCII
 * decimal string for readDecimal, which throws Error with kErrOverflow when the magnitude is too
 * large. Format chooses its road with patternKind: number patterns go to formatNumber, with
 * groupedWhole as a fast path; date patterns go to formatDate, with numbers read as day serials
 * from 1899-12-30; any other pattern goes to CStr. Variant holds Empty, Null, a number or text and
 * converts through these same functions.
 */
#include "platform/vb.h"

#include "platform/eras.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vb {

namespace {

// Only ASCII digits count, so full-width digits end a number.
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads a decimal text made of ASCII digits, at most one '.', and an
// optional exponent with an 'e' (never 'D'), as std::from_chars reads it.
// Locale-independent. An out-of-range magnitude raises overflow.
double readDecimal(const std::string& text) {
  // Empty text is 0, not a parse failure.
  if (text.empty()) return 0;
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // Callers strip the sign first; the general format accepts both the fixed form and the exponent
  // form.
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // Both overflow and underflow are reported as result_out_of_range, so the text itself is
  // inspected to tell them apart.
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: tell the two apart by the place
    // of the first significant digit and the exponent. Too small gives 0.
    const auto epos = text.find('e');
    const std::string mant = text.substr(0, epos);
    long long exp = 0;
    if (epos != std::string::npos) {
      size_t j = epos + 1;
      bool neg = false;
      if (j < text.size() && (text[j] == '-' || text[j] == '+')) neg = text[j++] == '-';
      for (; j < text.size(); ++j)
        if (exp < 1000000) exp = exp * 10 + (text[j] - '0');
      if (neg) exp = -exp;
    }
    const auto point = mant.find('.');
    const std::string whole = mant.substr(0, point);
    const auto sig = whole.find_first_not_of('0');
    // magnitude is the position of the first significant digit: 123.4 gives 3 and 0.00123 gives
    // -2. So "123e400" gives 403 and overflows, while "1e-400" gives -399 and reads as 0.
    long long magnitude = 0;
    if (sig != std::string::npos) {
      magnitude = static_cast<long long>(whole.size() - sig);
    } else if (point != std::string::npos) {
      const std::string frac = mant.substr(point + 1);
      const auto fs = frac.find_first_not_of('0');
      if (fs == std::string::npos) return 0;
      magnitude = -static_cast<long long>(fs);
    } else {
      return 0;
    }
    if (magnitude + exp <= 0) return 0;
    throw Error(kErrOverflow, "Overflow");
  }
  // Any other parse error, or text left unread, reads as 0 rather than throwing.
  if (ec != std::errc() || ptr != last) return 0;
  if (!std::isfinite(value)) throw Error(kErrOverflow, "Overflow");
  return value;
}

// The digit string of a non-negative whole number held in a double.
std::string wholeDigits(double whole) {
  // The fixed form of the largest double has 309 digits, so 400 characters hold any finite whole
  // number.
  std::array<char, 400> buf{};
  auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), whole, std::chars_format::fixed, 0);
  if (ec != std::errc()) return "0";
  return std::string(buf.data(), ptr);
}

// What Val passes over: half-width blanks, tabs and line feeds. A carriage
// return is not among them; it ends the number like any other character.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// Val of "&H..." / "&O..." from position i (just past the letter).
double readRadix(const QString& s, qsizetype i, int radix) {
  uint64_t value = 0;
  bool any = false;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    // Blanks between digits are skipped: "&H 1 F" reads 0x1F, which is 31.
    if (isBlank(c)) continue;
    int d = -1;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (radix == 16 && c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (radix == 16 && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    // The first character that is not a digit of the radix ends the number, so an 8 or a 9 ends an
    // octal number.
    if (d < 0 || d >= radix) break;
    value = value * radix + d;
    any = true;
    // The check runs after every digit, so value never exceeds 36 bits and the multiplication
    // cannot wrap.
    if (value > 0xFFFFFFFFull) throw Error(kErrOverflow, "Overflow");
  }
  if (!any) return 0;
  // As the runtime reads them: up to 16 bits is a 16-bit integer, up to 32
  // bits a 32-bit one, so &HFFFF is -1.
  if (value <= 0xFFFFull) return static_cast<int16_t>(static_cast<uint16_t>(value));
  // &H8000 becomes -32768, &H10000 stays 65536, and &HFFFFFFFF becomes -1.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

enum class PatternKind { Number, Date, Other };

// A letter of a date pattern (year, month, day, era).
bool isDateLetter(char16_t c) {
  // formatDate lowers each letter before matching it, so both cases are listed here.
  switch (c) {
    case u'y':
    case u'Y':
    case u'm':
    case u'M':
    case u'd':
    case u'D':
    case u'g':
    case u'G':
    case u'e':
    case u'E':
      return true;
    default:
      return false;
  }
}

// Letters other than the date letters make a pattern Other, as does a mix of placeholders and date
// letters.
PatternKind patternKind(const QString& p) {
  bool placeholder = false;
  bool dateLetter = false;
  bool otherLetter = false;
  for (QChar qc : p) {
    const char16_t c = qc.unicode();
    if (c == u'0' || c == u'#')
      placeholder = true;
    else if (isDateLetter(c))
      dateLetter = true;
    else if (qc.isLetter())
      otherLetter = true;
  }
  // For example, "#,##0.0" is Number, "yyyy/mm/dd" is Date, and "0 kg" is Other.
  if (placeholder && !dateLetter && !otherLetter) return PatternKind::Number;
  if (dateLetter && !placeholder && !otherLetter) return PatternKind::Date;
  return PatternKind::Other;
}

// A whole number under a pattern of digit placeholders and group commas
// only (the amounts' "###,###,##0"): its digits grouped by three, at least
// as many as the pattern has zeros, a minus before a negative one. The same
// text as formatNumber's general road gives, without its machinery: lists
// format hundreds of thousands of amounts. Nothing for other patterns or
// numbers.
std::optional<QString> groupedWhole(double x, const QString& pattern) {
  // Only whole numbers below 1e15 in magnitude are taken; NaN fails the comparison and is refused
  // as well.
  if (!(std::fabs(x) < 1e15) || x != std::trunc(x)) return std::nullopt;
  int minInt = 0;
  bool placeholder = false, comma = false;
  for (QChar c : pattern) {
    if (c == u'0')
      ++minInt;
    else if (c == u'#')
      placeholder = true;
    else if (c == u',')
      comma = true;
    else
      return std::nullopt;
  }
  // A comma is required, and at least one placeholder; other patterns are left to formatNumber.
  if (!comma || (!placeholder && minInt == 0)) return std::nullopt;
  const long long whole = static_cast<long long>(x);
  unsigned long long a =
      whole < 0 ? 0ull - static_cast<unsigned long long>(whole) : static_cast<unsigned long long>(whole);
  char digits[24];
  int n = 0;
  while (a > 0) {
    digits[n++] = static_cast<char>('0' + a % 10);  // lowest first
    a /= 10;
  }
  // 1234567 under "###,###,##0" gives n 7 and "1,234,567". 0 gives n 0 and shown 1, so "0". 5
  // under "#,#00" has minInt 2 and gives "05".
  const int shown = std::max(n, minInt);
  // minInt can be raised by a long run of zeros; 24 digits, 7 commas and a minus fill at most 32
  // of out's 40 places.
  if (shown > 24) return std::nullopt;
  char16_t out[40];
  int k = 0;
  if (whole < 0) out[k++] = u'-';
  for (int i = shown - 1; i >= 0; --i) {
    out[k++] = static_cast<char16_t>(i < n ? digits[i] : '0');
    if (i > 0 && i % 3 == 0) out[k++] = u',';
  }
  return QString(reinterpret_cast<const QChar*>(out), k);
}

// Digit-placeholder formatting: '0' always shows a digit, '#' only a
// significant one, ',' between placeholders groups thousands, '.' starts
// the decimals; every other character is written as it stands.
QString formatNumber(double x, const QString& pattern) {
  // Infinity and NaN are written as CStr writes them, and the pattern is ignored.
  if (!std::isfinite(x)) return CStr(x);
  if (std::optional<QString> s = groupedWhole(x, pattern)) return *std::move(s);
  // The pattern is split at its first '.': "#,##0.00" gives intPat "#,##0" and fracPat "00".
  const qsizetype dot = pattern.indexOf(u'.');
  const QString intPat = dot < 0 ? pattern : pattern.left(dot);
  const QString fracPat = dot < 0 ? QString() : pattern.mid(dot + 1);

  int decimals = 0, minDecimals = 0;
  // decimals counts every fractional placeholder, and minDecimals reaches only as far as the last
  // '0': "0#" gives 2 and 1.
  for (QChar c : fracPat) {
    if (c == u'0') {
      ++decimals;
      minDecimals = decimals;
    } else if (c == u'#')
      ++decimals;
  }
  int minInt = 0, intPlaceholders = 0;
  bool otherLiteral = false;
  for (QChar c : intPat) {
    if (c == u'0') {
      ++minInt;
      ++intPlaceholders;
    } else if (c == u'#')
      ++intPlaceholders;
    else if (c != u',')
      otherLiteral = true;
  }
  const bool grouping = intPat.contains(u',') && intPlaceholders > 0;

  const bool negative = x < 0;
  double a = std::fabs(x);
  std::string intDigits, fracDigits;
  // With no decimals the magnitude is rounded half to even, so 2.5 shows as 2 and 3.5 as 4.
  if (decimals == 0) {
    intDigits = wholeDigits(roundHalfEven(a));
  } else {
    std::array<char, 500> buf{};
    // to_chars rounds the exact binary value: 2.675 is stored slightly below itself, so with two
    // decimals it gives 2.67.
    auto [ptr, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, decimals);
    // A pattern with too many decimals for the buffer falls back to CStr.
    if (ec != std::errc()) return CStr(x);
    const std::string s(buf.data(), ptr);
    const auto p = s.find('.');
    intDigits = s.substr(0, p);
    fracDigits = p == std::string::npos ? std::string() : s.substr(p + 1);
    // Trailing zeros past the last '0' placeholder are dropped: 1.5 under "0.0#" comes out of
    // to_chars as "1.50" and is trimmed to "1.5".
    while (static_cast<int>(fracDigits.size()) > minDecimals && !fracDigits.empty() &&
           fracDigits.back() == '0')
      fracDigits.pop_back();
  }
  // A value that rounds to zero gets no minus: -0.004 under "0.00" gives "0.00".
  const bool isZero = intDigits.find_first_not_of('0') == std::string::npos &&
                      fracDigits.find_first_not_of('0') == std::string::npos;
  // Significant digits of the whole part only: "0" has none.
  const auto firstSig = intDigits.find_first_not_of('0');
  // Leading zeros are removed so that the placeholders alone decide the zeros shown: 0.5 under
  // "#.0" gives ".5".
  std::string sig = firstSig == std::string::npos ? std::string() : intDigits.substr(firstSig);

  QString out;
  // 1234.5 under "#,##0.00" gives sig "1234", with a comma before every third digit from the
  // right, so "1,234" and then ".50".
  if (grouping && !otherLiteral) {
    std::string d = sig;
    if (static_cast<int>(d.size()) < minInt) d.insert(0, minInt - d.size(), '0');
    for (size_t i = 0; i < d.size(); ++i) {
      if (i > 0 && (d.size() - i) % 3 == 0) out += u',';
      out += QChar(d[i]);
    }
  } else {
    // Fill the placeholders from the right; the leftmost takes every digit left.
    QString rev;
    // The leftmost placeholder takes any digits the pattern has no room for, so 12345 under "#0"
    // gives "12345".
    qsizetype leftmost = -1;
    for (qsizetype i = 0; i < intPat.size(); ++i)
      if (intPat[i] == u'0' || intPat[i] == u'#') {
        leftmost = i;
        break;
      }
    qsizetype k = static_cast<qsizetype>(sig.size());
    // Walking from the right, each placeholder takes the next digit from the end of sig. A '0'
    // with no digit left writes a zero and a '#' writes nothing, so 7 under "(000)" gives "(007)".
    for (qsizetype i = intPat.size() - 1; i >= 0; --i) {
      const QChar c = intPat[i];
      if (c == u'0' || c == u'#') {
        if (k > 0)
          rev += QChar(sig[--k]);
        else if (c == u'0')
          rev += u'0';
        if (i == leftmost)
          while (k > 0) rev += QChar(sig[--k]);
      } else if (c != u',' || !grouping) {
        rev += c;
      }
    }
    out.reserve(rev.size());
    for (qsizetype i = rev.size() - 1; i >= 0; --i) out += rev[i];
  }
  if (dot >= 0) {
    qsizetype fi = 0;
    QString frac;
    for (QChar c : fracPat) {
      if (c == u'0' || c == u'#') {
        // fracDigits has been trimmed, so a '#' beyond them writes nothing, while literals in
        // fracPat are copied where they stand.
        if (fi < static_cast<qsizetype>(fracDigits.size())) frac += QChar(fracDigits[fi]);
        ++fi;
      } else {
        frac += c;
      }
    }
    // The point is written only when something follows it: 3 under "0.##" gives "3".
    if (!frac.isEmpty()) out += QChar(u'.') + frac;
  }
  if (negative && !isZero) out.prepend(u'-');
  return out;
}

QString twoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

// Date formatting: yyyy, yy, mm, m, dd, d, g (era letter), e / ee (era
// year); every other character as it stands. Before the first era the era
// tokens fall back to the western year.
QString formatDate(const QDate& d, const QString& pattern) {
  if (!d.isValid()) return QString();
  // The first era in eras::all() whose start is on or before the date is used, so the result
  // depends on the order of that list.
  const eras::Era* era = nullptr;
  for (const eras::Era& e : eras::all())
    if (d >= e.start) {
      era = &e;
      break;
    }
  // Before the first era, a pattern with g or e in either case is written as yyyy/mm/dd instead,
  // so era is never read while it is null.
  if (!era && (pattern.contains(u'g', Qt::CaseInsensitive) || pattern.contains(u'e', Qt::CaseInsensitive)))
    return formatDate(d, QStringLiteral("yyyy/mm/dd"));
  // An era's starting year counts as year 1; the next year is 2.
  const int eraYear = era ? d.year() - era->start.year() + 1 : 0;

  QString out;
  const QString p = pattern;
  qsizetype i = 0;
  // run counts the letters from i that equal c in either case, and each token consumes its whole
  // run.
  auto run = [&](char16_t c) {
    qsizetype n = 0;
    while (i + n < p.size() && p[i + n].toLower().unicode() == c) ++n;
    return n;
  };
  while (i < p.size()) {
    const char16_t c = p[i].toLower().unicode();
    qsizetype n = 1;
    switch (c) {
      case u'y':
        n = run(u'y');
        // Three or more y's give the four-digit year, and one or two give the last two digits:
        // 2024 gives "2024" or "24".
        if (n >= 3)
          out += QString::number(d.year()).rightJustified(4, u'0');
        else
          out += twoDigits(d.year() % 100);
        break;
      case u'm':
        // Runs of m and d are capped at two, so "mmm" is "mm" followed by "m": March gives "033".
        n = std::min<qsizetype>(run(u'm'), 2);
        out += n == 2 ? twoDigits(d.month()) : QString::number(d.month());
        break;
      case u'd':
        n = std::min<qsizetype>(run(u'd'), 2);
        out += n == 2 ? twoDigits(d.day()) : QString::number(d.day());
        break;
      case u'g':
        n = run(u'g');
        out += QChar(era->letter);
        break;
      case u'e':
        n = std::min<qsizetype>(run(u'e'), 2);
        out += n == 2 ? twoDigits(eraYear) : QString::number(eraYear);
        break;
      default:
        out += p[i];
        break;
    }
    i += n;
  }
  return out;
}

// Day 0 of the runtime's date serial numbers.
const QDate kSerialBase(1899, 12, 30);

// The fraction of the serial is floored away: 1.75 is 1899-12-31 and -0.5 is 1899-12-29. The 3e6
// bound keeps addDays within range before the year check.
std::optional<QDate> dateOfSerial(double x) {
  if (!std::isfinite(x) || std::fabs(x) > 3.0e6) return std::nullopt;
  const QDate d = kSerialBase.addDays(static_cast<qint64>(std::floor(x)));
  if (!d.isValid() || d.year() < 100 || d.year() > 9999) return std::nullopt;
  return d;
}

// Reads one field of 1..maxLen ASCII digits from s at i.
std::optional<int> readField(const QString& s, qsizetype& i, int maxLen, int& len) {
  // Reading stops after maxLen digits even if more follow, and the caller's next check sees them;
  // len reports how many digits were read.
  len = 0;
  int v = 0;
  while (i < s.size() && isAsciiDigit(s[i].unicode()) && len < maxLen) {
    v = v * 10 + (s[i].unicode() - u'0');
    ++i;
    ++len;
  }
  if (len == 0) return std::nullopt;
  return v;
}

}  // namespace

// ---------------------------------------------------------------- Variant

QString Variant::toText() const {
  // Empty and Null give empty text, and numbers go through CStr.
  switch (type_) {
    case Type::Number:
      return CStr(num_);
    case Type::Text:
      return text_;
    default:
      return QString();
  }
}

double Variant::toNumber() const {
  // Empty reads as 0 and Null throws. Text must read as a number in full: " 12" gives 12, while
  // "12abc" throws a type mismatch.
  switch (type_) {
    case Type::Empty:
      return 0;
    case Type::Number:
      return num_;
    case Type::Null:
      throw Error(kErrTypeMismatch, "Type mismatch (Null)");
    case Type::Text: {
      const auto n = parseNumeric(text_);
      if (!n) throw Error(kErrTypeMismatch, "Type mismatch");
      return *n;
    }
  }
  return 0;
}

bool Variant::operator==(const Variant& o) const {
  // Values of different kinds are never equal, so the number 1 and the text "1" differ; two Empty
  // values, or two Null values, are equal.
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::Number:
      return num_ == o.num_;
    case Type::Text:
      return text_ == o.text_;
    default:
      return true;
  }
}

// ------------------------------------------------------------ Val, numeric

double Val(const QString& s) {
  const qsizetype n = s.size();
  qsizetype i = 0;
  auto skip = [&] {
    while (i < n && isBlank(s[i].unicode())) ++i;
  };
  skip();
  // A lone "&" at the end goes down the decimal road and gives 0.
  if (i + 1 < n && s[i] == u'&') {
    qsizetype j = i + 1;
    while (j < n && isBlank(s[j].unicode())) ++j;
    if (j < n) {
      const char16_t c = s[j].unicode();
      if (c == u'h' || c == u'H') return readRadix(s, j + 1, 16);
      if (c == u'o' || c == u'O') return readRadix(s, j + 1, 8);
    }
    // An ampersand followed by anything other than H or O gives 0.
    return 0;
  }
  std::string text;
  bool negative = false;
  // Blanks after the sign are skipped like those between digits, so "- 1 2" gives -12.
  if (i < n && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    ++i;
  }
  bool digits = false, point = false;
  for (; i < n; ++i) {
    const char16_t c = s[i].unicode();
    if (isBlank(c)) continue;
    if (isAsciiDigit(c)) {
      text += static_cast<char>(c);
      digits = true;
    } else if (c == u'.' && !point) {
      text += '.';
      point = true;
    } else
      break;
  }
  // Text with no digits, such as "abc" or ".", gives 0.
  if (!digits) return 0;
  // Exponent: E or D, an optional sign, then digits; without digits it is
  // not part of the number.
  if (i < n) {
    const char16_t c = s[i].unicode();
    // D is accepted as an exponent letter and rewritten as e: "1D3" gives 1000, while a bare "1E"
    // gives 1.
    if (c == u'e' || c == u'E' || c == u'd' || c == u'D') {
      qsizetype j = i + 1;
      std::string exp = "e";
      while (j < n && isBlank(s[j].unicode())) ++j;
      if (j < n && (s[j] == u'-' || s[j] == u'+')) {
        exp += static_cast<char>(s[j].unicode());
        ++j;
      }
      bool expDigits = false;
      for (; j < n; ++j) {
        const char16_t e = s[j].unicode();
        if (isBlank(e)) continue;
        if (!isAsciiDigit(e)) break;
        exp += static_cast<char>(e);
        expDigits = true;
      }
      if (expDigits) text += exp;
    }
  }
  // Overflow from readDecimal propagates: "1E400" throws, and "1E-400" gives 0.
  const double v = readDecimal(text);
  return negative ? -v : v;
}

// Stricter than Val: it allows half-width spaces only around the number, one sign, an optional yen
// sign, commas only between digits, and nothing after the number.
std::optional<double> parseNumeric(QStringView s) {
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    ++i;
  }
  // The yen sign comes after the sign, either as a backslash or as the full-width ￥: "-￥1,000"
  // gives -1000.
  if (i < n && (s[i] == u'\\' || s[i] == u'\uFFE5')) ++i;
  std::string text;
  bool digits = false;
  // Whole part: digits, with commas only between digits.
  while (i < n) {
    const char16_t c = s[i].unicode();
    if (isAsciiDigit(c)) {
      text += static_cast<char>(c);
      digits = true;
      ++i;
    } else if (c == u',' && digits && i + 1 < n && isAsciiDigit(s[i + 1].unicode()))
      ++i;
    else
      break;
  }
  // Either part may be missing: ".5" is 0.5 and "5." is 5.
  if (i < n && s[i] == u'.') {
    text += '.';
    ++i;
    while (i < n && isAsciiDigit(s[i].unicode())) {
      text += static_cast<char>(s[i].unicode());
      digits = true;
      ++i;
    }
  }
  if (!digits) return std::nullopt;
  // An exponent letter must be followed by digits, with no blanks inside, so "1e" and "1e 5" are
  // not numbers.
  if (i < n && QStringView(u"eEdD").contains(s[i])) {
    qsizetype j = i + 1;
    std::string exp = "e";
    if (j < n && (s[j] == u'-' || s[j] == u'+')) {
      exp += static_cast<char>(s[j].unicode());
      ++j;
    }
    bool expDigits = false;
    while (j < n && isAsciiDigit(s[j].unicode())) {
      exp += static_cast<char>(s[j].unicode());
      expDigits = true;
      ++j;
    }
    if (!expDigits) return std::nullopt;
    text += exp;
    i = j;
  }
  while (i < n && s[i] == u' ') ++i;
  if (i != n) return std::nullopt;
  try {
    const double v = readDecimal(text);
    return negative ? -v : v;
  } catch (const Error&) {
    return std::nullopt;  // beyond the range of a number
  }
}

bool IsNumeric(const QString& s) { return parseNumeric(s).has_value(); }

// Empty counts as numeric because it reads as 0; Null does not count.
bool IsNumeric(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Number:
      return true;
    case Variant::Type::Text:
      return IsNumeric(v.text());
    default:
      return false;
  }
}

// ------------------------------------------------------------ conversions

double roundHalfEven(double x) {
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
  if (!std::isfinite(x)) return x;
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff < 0.5) return f;
  if (diff > 0.5) return f + 1;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

int32_t CLng(double x) {
  const double r = roundHalfEven(x);
  // The range is checked after rounding, so 2147483647.4 passes, while 2147483647.5 rounds to
  // 2147483648 and overflows.
  if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) throw Error(kErrOverflow, "Overflow");
  return static_cast<int32_t>(r);
}

// Text that parseNumeric refuses is a type mismatch; a number it reads then goes through the
// double version's rounding and range check.
int32_t CLng(const QString& s) {
  const auto n = parseNumeric(s);
  if (!n) throw Error(kErrTypeMismatch, "Type mismatch");
  return CLng(*n);
}

int32_t CLng(const Variant& v) { return CLng(v.toNumber()); }

int16_t CInt(double x) {
  const double r = roundHalfEven(x);
  // 32767.5 rounds to 32768 and overflows, while -32768.5 rounds to -32768 and passes.
  if (!std::isfinite(r) || r < -32768.0 || r > 32767.0) throw Error(kErrOverflow, "Overflow");
  return static_cast<int16_t>(r);
}

int16_t CInt(const QString& s) {
  const auto n = parseNumeric(s);
  if (!n) throw Error(kErrTypeMismatch, "Type mismatch");
  return CInt(*n);
}

int16_t CInt(const Variant& v) { return CInt(v.toNumber()); }

double CDbl(const Variant& v) { return v.toNumber(); }

QString CStr(double x) {
  // Fractions, and numbers of 1e15 or more, are written with 15 significant digits: 0.1 + 0.2 is
  // written "0.3", and 1e15 is written "1E+15".
  if (std::isnan(x)) return QStringLiteral("NaN");
  if (std::isinf(x)) return x < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  // Negative zero is written "0" as well, without a sign.
  if (x == 0) return QStringLiteral("0");
  // A whole number of up to 15 digits: its digits, as the general form
  // below writes it (lists convert hundreds of thousands of these).
  if (std::fabs(x) < 1e15 && x == std::trunc(x)) return QString::number(static_cast<long long>(x));
  std::array<char, 64> buf{};
  auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::general, 15);
  if (ec != std::errc()) return QStringLiteral("0");
  QString s = QString::fromLatin1(buf.data(), ptr - buf.data());
  return s.toUpper();  // 1.5E+20 as the runtime writes it
}

// ------------------------------------------------------------------ Format

QString Format(double x, const QString& pattern) {
  // An amount under "###,###,##0" and the like: the pattern is a number
  // pattern, so the kind need not be read first.
  if (std::optional<QString> s = groupedWhole(x, pattern)) return *std::move(s);
  // A date pattern reads the number as a day serial; a serial outside the years 100 to 9999 falls
  // back to CStr, as does any pattern that is Other.
  switch (patternKind(pattern)) {
    case PatternKind::Number:
      return formatNumber(x, pattern);
    case PatternKind::Date: {
      const auto d = dateOfSerial(x);
      return d ? formatDate(*d, pattern) : CStr(x);
    }
    default:
      return CStr(x);
  }
}

QString Format(const QDate& d, const QString& pattern) {
  if (!d.isValid()) return QString();
  switch (patternKind(pattern)) {
    case PatternKind::Number:
      // A number pattern formats the date's serial: 2000-01-01 under "0" gives 36526.
      return formatNumber(static_cast<double>(kSerialBase.daysTo(d)), pattern);
    case PatternKind::Date:
      return formatDate(d, pattern);
    default:
      return formatDate(d, QStringLiteral("yyyy/mm/dd"));
  }
}

QString Format(const Variant& v, const QString& pattern) {
  switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
      return QString();
    case Variant::Type::Number:
      return Format(v.number(), pattern);
    case Variant::Type::Text:
      break;
  }
  // Text that cannot be read as the pattern's kind is returned unchanged.
  const QString& t = v.text();
  switch (patternKind(pattern)) {
    case PatternKind::Number: {
      const auto n = parseNumeric(t);
      return n ? formatNumber(*n, pattern) : t;
    }
    case PatternKind::Date: {
      const auto d = parseDate(t);
      return d ? formatDate(*d, pattern) : t;
    }
    default:
      return t;
  }
}

// ---------------------------------------------------------------- trimming

QString LTrim(const QString& s) {
  // Only the half-width space is trimmed; tabs and full-width spaces stay.
  qsizetype i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  return s.mid(i);
}

QString RTrim(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  return s.left(n);
}

QString Trim(const QString& s) { return LTrim(RTrim(s)); }

// ------------------------------------------------------------------- dates

namespace {
// Years 0 to 29 become 2000 to 2029, and 30 to 99 become 1930 to 1999.
int windowYear(int y) { return y < 30 ? 2000 + y : 1900 + y; }
}  // namespace

QDate DateSerial(int year, int month, int day) {
  // Months outside 1 to 12 carry into the year, and days outside the month carry through addDays:
  // (2024, 13, 1) is 2025-01-01 and (2024, 3, 0) is 2024-02-29.
  if (year >= 0 && year <= 99) year = windowYear(year);
  const int64_t months = static_cast<int64_t>(year) * 12 + (static_cast<int64_t>(month) - 1);
  // Floor division keeps m between 1 and 12 even for a negative month count: months -1 gives y -1
  // and m 12.
  const int64_t y = months >= 0 ? months / 12 : -((-months + 11) / 12);
  const int m = static_cast<int>(months - y * 12) + 1;
  if (y < 100 || y > 9999) return QDate();
  const QDate first(static_cast<int>(y), m, 1);
  const QDate d = first.addDays(static_cast<qint64>(day) - 1);
  if (!d.isValid() || d.year() < 100 || d.year() > 9999) return QDate();
  return d;
}

// Only months are counted, not days: 2024-01-31 to 2024-02-01 is 1.
int monthDiff(const QDate& a, const QDate& b) {
  if (!a.isValid() || !b.isValid()) return 0;
  return (b.year() - a.year()) * 12 + (b.month() - a.month());
}

std::optional<QDate> parseDate(const QString& text) {
  const QString s = Trim(text);
  qsizetype i = 0;
  int ylen = 0, mlen = 0, dlen = 0;
  const auto y = readField(s, i, 4, ylen);
  // A three-digit year is refused. A four-digit year is taken as it stands, so "0099/1/1" fails
  // the check against 100 below.
  if (!y || ylen == 3 || i >= s.size()) return std::nullopt;
  const QChar sep = s[i];
  if (sep != u'/' && sep != u'-') return std::nullopt;
  ++i;
  const auto m = readField(s, i, 2, mlen);
  // The second separator must match the first, so "2024/1-2" is refused.
  if (!m || i >= s.size() || s[i] != sep) return std::nullopt;
  ++i;
  const auto d = readField(s, i, 2, dlen);
  if (!d) return std::nullopt;
  if (i < s.size()) {
    // An optional time of day after a blank: h:mm or h:mm:ss, checked and ignored.
    if (s[i] != u' ') return std::nullopt;
    while (i < s.size() && s[i] == u' ') ++i;
    int len = 0;
    const auto hh = readField(s, i, 2, len);
    // The hour may have one or two digits; minutes and seconds need exactly two: "2024/1/2 9:05"
    // passes, "9:5" does not.
    if (!hh || *hh > 23 || i >= s.size() || s[i] != u':') return std::nullopt;
    ++i;
    const auto mm = readField(s, i, 2, len);
    if (!mm || len != 2 || *mm > 59) return std::nullopt;
    if (i < s.size() && s[i] == u':') {
      ++i;
      const auto ss = readField(s, i, 2, len);
      if (!ss || len != 2 || *ss > 59) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
  }
  // A year of one or two digits is windowed: "25/1/2" is 2025-01-02.
  const int year = ylen <= 2 ? windowYear(*y) : *y;
  if (year < 100) return std::nullopt;
  const QDate date(year, *m, *d);
  // QDate rejects days that do not exist, so "2023/2/29" gives nullopt.
  if (!date.isValid()) return std::nullopt;
  return date;
}

}  // namespace vb
