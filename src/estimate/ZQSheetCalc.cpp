#include "estimate/ZQSheetCalc.h"

#include "platform/vb.h"

#include <cmath>
#include <limits>

namespace ZQSheetCalc {

namespace {

constexpr double kMin32 = std::numeric_limits<int32_t>::min();
constexpr double kMax32 = std::numeric_limits<int32_t>::max();

std::optional<int32_t> toLong(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double r = vb::roundHalfEven(v);
  if (r < kMin32 || r > kMax32) return std::nullopt;
  return static_cast<int32_t>(r);
}

// rate x amount as the 32-bit product the tax lines take.
int32_t rateProduct(int32_t rate, int32_t amount, const QString& total) {
  const int64_t p = static_cast<int64_t>(rate) * amount;
  if (p < kMin32 || p > kMax32) throw AmountOverflow(total);
  return static_cast<int32_t>(p);
}

// The number a text begins with; a number beyond a double's range (which
// Val reports as an overflow) gives nullopt.
std::optional<double> textNumber(const QString& s) {
  try {
    return vb::Val(s);
  } catch (const vb::Error&) {
    return std::nullopt;
  }
}

}  // namespace

int32_t runningSum(const std::vector<double>& amounts, const QString& total) {
  int32_t s = 0;
  for (double a : amounts) {
    const auto next = toLong(static_cast<double>(s) + a);
    if (!next) throw AmountOverflow(total);
    s = *next;
  }
  return s;
}

TotalsOut Totals(const TotalsIn& in) {
  TotalsOut o;
  o.ImNSyo9 = runningSum({in.ImNSyo.begin(), in.ImNSyo.end()}, QStringLiteral("登録代行諸費用"));
  o.ImNSZ6 = rateProduct(in.rate, o.ImNSyo9, QStringLiteral("登録代行諸費用の消費税")) / 100.0;
  o.ImNZei4 = runningSum({in.ImNZei.begin(), in.ImNZei.end()}, QStringLiteral("各税金額"));
  o.ImNHika5 = runningSum({in.ImNHika.begin(), in.ImNHika.end()}, QStringLiteral("非課税諸費"));
  std::vector<double> sz(in.ImNSZ.begin(), in.ImNSZ.end());
  sz.push_back(o.ImNSZ6);
  o.ImNSZ7 = runningSum(sz, QStringLiteral("消費税合計"));
  std::vector<double> m(in.ImNM.begin(), in.ImNM.end());
  m.push_back(o.ImNSyo9);
  m.push_back(o.ImNZei4);
  m.push_back(o.ImNHika5);
  m.push_back(o.ImNSZ7);
  m.push_back(in.ImNM10);
  o.ImNM11 = runningSum(m, QStringLiteral("見積合計"));
  return o;
}

double lineTax(double amount, int32_t rate) { return amount * static_cast<double>(rate) / 100.0; }

GridTotal gridSum(const std::vector<QString>& amountTexts, int32_t rate) {
  std::vector<double> values;
  values.reserve(amountTexts.size());
  for (const QString& t : amountTexts) {
    const auto n = gridAmount(t);
    if (!n) throw AmountOverflow(QStringLiteral("明細の金額"));
    values.push_back(*n);
  }
  GridTotal g;
  g.sum = runningSum(values, QStringLiteral("明細の合計"));
  g.tax = rateProduct(rate, g.sum, QStringLiteral("明細の消費税")) / 100.0;
  return g;
}

std::optional<double> gridAmount(const QString& typed) {
  // Full-width digits, signs, commas and the yen sign read as their
  // half-width forms ("２５，０００", "－１"; "￥" becomes "¥").
  const QString s = typed.normalized(QString::NormalizationForm_KC);
  auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  auto isGroupMark = [](QChar c) { return c == u',' || c == u'、'; };
  QString t;
  t.reserve(s.size());
  qsizetype i = 0;
  while (i < s.size() && s[i].isSpace()) t.append(s[i++]);
  // "▲" or "△" before the number is the usual mark of a negative amount.
  if (i < s.size() && (s[i] == u'▲' || s[i] == u'△')) {
    t.append(u'-');
    ++i;
  } else if (i < s.size() && s[i] == u'-') {
    t.append(s[i++]);
  }
  if (i < s.size() && (s[i] == u'\u00A5' || s[i] == u'\\')) ++i;  // a yen sign
  for (; i < s.size(); ++i) {
    if (isGroupMark(s[i]) && i > 0 && i + 1 < s.size() && isDigit(s[i - 1]) && isDigit(s[i + 1])) continue;
    t.append(s[i]);
  }
  return textNumber(t);
}

std::optional<int32_t> gridAmountToLong(const QString& s) {
  const auto n = gridAmount(s);
  if (!n) return std::nullopt;
  return toLong(*n);
}

std::optional<int32_t> textToLong(const QString& s) {
  const auto n = textNumber(s);
  if (!n) return std::nullopt;
  return toLong(*n);
}

std::optional<int16_t> textToInt(const QString& s) {
  const auto n = textNumber(s);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  const double r = vb::roundHalfEven(*n);
  if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int16_t>(r);
}

std::optional<int32_t> valueToLong(double v) { return toLong(v); }

QString startPriceText(const QString& s) {
  if (s.contains(QLatin1Char(','))) return s;
  return vb::Format(vb::Variant(s), QStringLiteral("###,###,###"));
}

}  // namespace ZQSheetCalc
