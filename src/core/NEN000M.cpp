#include "core/NEN000M.h"

#include "core/strEdit.h"
#include "platform/eras.h"

#include <QDate>
#include <cmath>
#include <optional>
#include <vector>

namespace NEN000M {

int16_t NowYear = 0;
int16_t NowMonth = 0;
int16_t NowDay = 0;

namespace {

// Years this far out are all "far away"; keeping them within this bound
// keeps every later step exact in 64 bits and in a double.
constexpr double kYearBound = 1e9;

struct YearMonth {
  long long year;
  int month;
};

// A date text: what the runtime reads as a date, or year/month/day (or with
// "-") with a year of any length up to the bound. The day must exist in that
// month (leap years follow the 400-year cycle).
std::optional<YearMonth> readDate(const vb::Variant& v) {
  if (!v.isText()) return std::nullopt;
  if (const auto d = vb::parseDate(v.text())) return YearMonth{d->year(), d->month()};
  const QString s = vb::Trim(v.text());
  qsizetype i = 0;
  auto digits = [&](int maxLen, long long& out) {
    const qsizetype start = i;
    out = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && i - start < maxLen)
      out = out * 10 + (s[i++].unicode() - u'0');
    return i > start;
  };
  long long y = 0, m = 0, d = 0;
  if (!digits(10, y) || i >= s.size()) return std::nullopt;
  const QChar sep = s[i];
  if (sep != u'/' && sep != u'-') return std::nullopt;
  ++i;
  if (!digits(2, m) || i >= s.size() || s[i] != sep) return std::nullopt;
  ++i;
  if (!digits(2, d) || i != s.size()) return std::nullopt;
  if (y < 10000) return std::nullopt;  // shorter years are the runtime's to read
  if (!QDate(static_cast<int>(2000 + y % 400), static_cast<int>(m), static_cast<int>(d)).isValid())
    return std::nullopt;
  return YearMonth{y, static_cast<int>(m)};
}

}  // namespace

vb::Variant puf_WarekiToSeireki(const QString& text) {
  std::vector<QString> pieces;
  int16_t count = 0;
  strEdit::puf_StrSplit(text, QStringLiteral("-"), pieces, count);
  const QString& first = pieces[0];
  const QString era = first.left(1);
  const QString yearText = first.mid(1);
  double y = 0;
  try {
    // "元" is the first year of its era.
    y = vb::Trim(yearText).startsWith(u'元') ? 1 : vb::roundHalfEven(vb::Val(yearText));
  } catch (const vb::Error&) {
    // A leading number beyond the range of a double ("1e400"): as far out
    // as the bound allows. It is positive: a "-" would have ended the piece.
    y = kYearBound;
  }
  if (!(y < kYearBound)) y = kYearBound;
  if (!(y > -kYearBound)) y = -kYearBound;
  const long long year = static_cast<long long>(y);
  const QString month = pieces.size() > 1 ? pieces[1] : QString();
  QString day = pieces.size() > 2 ? pieces[2] : QString();
  if (day.isEmpty()) day = QStringLiteral("01");

  long long western = 0;
  if (const eras::Era* e = era.size() == 1 ? eras::byLetter(era[0]) : nullptr) western = year + e->offset();
  return vb::Variant(QString::number(western) + month + day);
}

vb::Variant puf_MonthDiff(const vb::Variant& from, const vb::Variant& to) {
  const auto a = readDate(from);
  const auto b = readDate(to);
  if (!a || !b) return vb::Variant();
  const long long months = (b->year - a->year) * 12 + (b->month - a->month);
  return vb::Variant(static_cast<double>(months));
}

}  // namespace NEN000M
