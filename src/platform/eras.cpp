#include "platform/eras.h"

namespace eras {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Up to maxLen digits from i on; the count read in len (0: none).
int readDigits(const QString& s, qsizetype& i, int maxLen, int& len) {
  int v = 0;
  len = 0;
  while (i < s.size() && isDigit(s[i]) && len < maxLen) {
    v = v * 10 + (s[i++].unicode() - u'0');
    ++len;
  }
  return v;
}

// A typed text as it is read: full-width forms half-width, blanks around it
// dropped.
QString readable(const QString& typed) { return typed.normalized(QString::NormalizationForm_KC).trimmed(); }

// The era year at the start of `s` (after its mark): one or two digits, or
// "元". nullopt when there is none or it is 0.
std::optional<int> yearOfEra(const QString& s, qsizetype& i) {
  if (i < s.size() && s[i] == u'元') {
    ++i;
    return 1;
  }
  int len = 0;
  const int y = readDigits(s, i, 2, len);
  if (len == 0 || y == 0) return std::nullopt;
  return y;
}

}  // namespace

const std::array<Era, 5>& all() {
  static const std::array<Era, 5> table{{
      {u'R', u"令和", QDate(2019, 5, 1)},
      {u'H', u"平成", QDate(1989, 1, 8)},
      {u'S', u"昭和", QDate(1926, 12, 25)},
      {u'T', u"大正", QDate(1912, 7, 30)},
      {u'M', u"明治", QDate(1868, 9, 8)},
  }};
  return table;
}

const Era* byLetter(QChar letter) {
  for (const Era& e : all())
    if (letter == QChar(e.letter)) return &e;
  return nullptr;
}

EraMark eraMarkOf(const QString& text) {
  for (const Era& e : all()) {
    const QString name = QString::fromUtf16(e.name);
    if (text.startsWith(name)) return {QString(QChar(e.letter)), text.mid(name.size())};
  }
  if (!text.isEmpty())
    if (const Era* e = byLetter(text[0].toUpper())) return {QString(QChar(e->letter)), text.mid(1)};
  return {};
}

std::optional<int> eraYear(const QString& typed) {
  const QString s = readable(typed);
  const EraMark mark = eraMarkOf(s);
  if (mark.letter.isEmpty()) return std::nullopt;
  const QString rest = mark.rest.trimmed();
  qsizetype i = 0;
  const auto y = yearOfEra(rest, i);
  if (!y) return std::nullopt;
  if (i < rest.size() && rest[i] == u'年') ++i;
  if (i != rest.size()) return std::nullopt;
  return *y + byLetter(mark.letter[0])->offset();
}

std::optional<QDate> readDate(const QString& typed) {
  QString s = readable(typed);
  const EraMark mark = eraMarkOf(s);
  int year = 0;
  qsizetype i = 0;
  if (!mark.letter.isEmpty()) {
    s = mark.rest.trimmed();
    const auto y = yearOfEra(s, i);
    if (!y) return std::nullopt;
    year = *y + byLetter(mark.letter[0])->offset();
  } else {
    int len = 0;
    year = readDigits(s, i, 4, len);
    if (len == 4 && s.size() == 8 && isDigit(s[i])) {
      // Eight digits: yyyymmdd.
      const int monthDay = readDigits(s, i, 4, len);
      if (len != 4) return std::nullopt;
      const QDate d(year, monthDay / 100, monthDay % 100);
      return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    if (len != 4 || (i < s.size() && isDigit(s[i]))) return std::nullopt;
  }
  // The separators: "/", "." or "-" twice, or 年 and 月 (then 日 may close).
  if (i >= s.size()) return std::nullopt;
  const QChar first = s[i++];
  const bool kanji = first == u'年';
  if (!kanji && first != u'/' && first != u'.' && first != u'-') return std::nullopt;
  int len = 0;
  const int month = readDigits(s, i, 2, len);
  if (len == 0 || i >= s.size()) return std::nullopt;  // no day
  if (s[i++] != (kanji ? QChar(u'月') : first)) return std::nullopt;
  const int day = readDigits(s, i, 2, len);
  if (len == 0) return std::nullopt;
  if (kanji && i < s.size() && s[i] == u'日') ++i;
  if (i != s.size()) return std::nullopt;
  const QDate d(year, month, day);
  if (!d.isValid()) return std::nullopt;
  return d;
}

}  // namespace eras
