/*
 * Implements the window-free arithmetic. Every total goes through runningSum, which rounds each
 * partial sum half to even through toLong and throws AmountOverflow naming that total. Rate
 * products are widened to 64 bits before the 32-bit check. Grid cells are read by the gridAmount
 * scanner, which gridSum and gridAmountToLong rely on. The text conversions go through textNumber,
 * which turns Val's overflow into nullopt.
 */
#include "estimate/ZQSheetCalc.h"

#include "platform/eras.h"
#include "platform/vb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZQSheetCalc {

namespace {

// The limits are doubles so that rounded doubles and 64-bit products compare against them
// directly.
constexpr double kMin32 = std::numeric_limits<int32_t>::min();
constexpr double kMax32 = std::numeric_limits<int32_t>::max();

std::optional<int32_t> toLong(double v) {
  // Non-finite values are refused before rounding, since casting NaN or infinity to an integer is
  // undefined.
  if (!std::isfinite(v)) return std::nullopt;
  const double r = vb::roundHalfEven(v);
  // Rounding comes first, so 2147483647.5 rounds to the even 2147483648 and is refused.
  if (r < kMin32 || r > kMax32) return std::nullopt;
  return static_cast<int32_t>(r);
}

// rate x amount as the 32-bit product the tax lines take.
int32_t rateProduct(int32_t rate, int32_t amount, const QString& total) {
  // The 64-bit product catches 5 x 500,000,000 = 2,500,000,000 instead of letting it wrap.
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
  // The product is checked first, then divided keeping the fraction: rate 10 on 1234 gives 123.4.
  o.ImNSZ6 = rateProduct(in.rate, o.ImNSyo9, QStringLiteral("登録代行諸費用の消費税")) / 100.0;
  o.ImNZei4 = runningSum({in.ImNZei.begin(), in.ImNZei.end()}, QStringLiteral("各税金額"));
  o.ImNHika5 = runningSum({in.ImNHika.begin(), in.ImNHika.end()}, QStringLiteral("非課税諸費"));
  std::vector<double> sz(in.ImNSZ.begin(), in.ImNSZ.end());
  // The fractional agency-fee tax joins the tax lines, so it is rounded in the running sum like
  // the others.
  sz.push_back(o.ImNSZ6);
  o.ImNSZ7 = runningSum(sz, QStringLiteral("消費税合計"));
  std::vector<double> m(in.ImNM.begin(), in.ImNM.end());
  m.push_back(o.ImNSyo9);
  m.push_back(o.ImNZei4);
  m.push_back(o.ImNHika5);
  m.push_back(o.ImNSZ7);
  m.push_back(in.ImNM10);
  // The summands sit in box order ImNM(0)..(10): the four totals just computed fill slots 6 to 9,
  // then the trade-in balance.
  o.ImNM11 = runningSum(m, QStringLiteral("見積合計"));
  return o;
}

double lineTax(double amount, int32_t rate) { return amount * static_cast<double>(rate) / 100.0; }

GridTotal gridSum(const std::vector<QString>& amountTexts, int32_t rate) {
  std::vector<double> values;
  values.reserve(amountTexts.size());
  for (const QString& t : amountTexts) {
    const CellAmount a = gridAmount(t);
    // Only TooLarge stops the sum; NoDigit and NotOneAmount add their value of 0.
    if (a.reading == CellAmount::Reading::TooLarge) throw AmountOverflow(QStringLiteral("明細の金額"));
    values.push_back(a.value);
  }
  GridTotal g;
  g.sum = runningSum(values, QStringLiteral("明細の合計"));
  g.tax = rateProduct(rate, g.sum, QStringLiteral("明細の消費税")) / 100.0;
  return g;
}

CellAmount gridAmount(const QString& typed) {
  using Reading = CellAmount::Reading;
  // Full-width digits, signs, commas and the yen sign read as their
  // half-width forms ("２５，０００", "－１"; "￥" becomes "¥", "ｰ" "ー").
  const QString s = typed.normalized(QString::NormalizationForm_KC);
  auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  if (std::none_of(s.begin(), s.end(), isDigit)) return {};
  auto isMinus = [](QChar c) { return QStringView(u"-\u2212\u2010\u2015\u30FC\u25B2\u25B3").contains(c); };
  auto isYen = [](QChar c) { return c == u'\u00A5' || c == u'\\'; };
  auto isGroupMark = [](QChar c) { return c == u',' || c == u'\u3001'; };
  const qsizetype n = s.size();
  qsizetype i = 0;
  auto skipBlanks = [&] {
    while (i < n && s[i].isSpace()) ++i;
  };
  skipBlanks();
  // A sign and a yen sign, each at most once, in either order.
  QString number;
  bool sign = false, yen = false;
  for (;;) {
    // A "+" marks the sign as taken but adds nothing to the number.
    if (!sign && i < n && (isMinus(s[i]) || s[i] == u'+')) {
      sign = true;
      if (s[i] != u'+') number += u'-';
    } else if (!yen && i < n && isYen(s[i])) {
      yen = true;
    } else {
      break;
    }
    ++i;
    skipBlanks();
  }
  const qsizetype first = i;
  for (; i < n; ++i) {
    if (isDigit(s[i]))
      number += s[i];
    else if (!(isGroupMark(s[i]) && i > first && i + 1 < n && isDigit(s[i - 1]) && isDigit(s[i + 1])))
      break;
  }
  // Nothing numeric follows the signs, as in "￥abc1".
  if (i == first) return {Reading::NotOneAmount};
  // A point may end the number with no digits after it ("1." reads 1).
  if (i < n && s[i] == u'.') {
    number += s[i++];
    while (i < n && isDigit(s[i])) number += s[i++];
  }
  skipBlanks();
  if (i < n && s[i] == u'円') ++i;
  skipBlanks();
  if (i != n) return {Reading::NotOneAmount};
  // The number holds only "-", digits and ".", so Val reads all of it; too many digits overflow a
  // double and give TooLarge.
  const auto v = textNumber(number);
  if (!v) return {Reading::TooLarge};
  return {Reading::Amount, *v};
}

std::optional<int32_t> gridAmountToLong(const QString& s) {
  const CellAmount a = gridAmount(s);
  // NoDigit falls through with value 0, so it gives 0.
  if (a.reading == CellAmount::Reading::NotOneAmount || a.reading == CellAmount::Reading::TooLarge)
    return std::nullopt;
  return toLong(a.value);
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
  // The 16-bit range is -32768 to 32767, so "40000" is refused.
  if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int16_t>(r);
}

std::optional<int16_t> modelYear(const QString& typed) {
  const QString t = typed.normalized(QString::NormalizationForm_KC).trimmed();
  if (t.isEmpty()) return 0;
  // Era years are tried before the bare-digit rule.
  if (const auto western = eras::eraYear(t)) return static_cast<int16_t>(*western);
  qsizetype n = 0;
  while (n < t.size() && t[n] >= u'0' && t[n] <= u'9') ++n;
  // Only 1, 2 or 4 digits are allowed, and anything after them must be exactly "年". "123" and
  // "abc" (no digits) fail here.
  if ((n != 1 && n != 2 && n != 4) || (n < t.size() && t.mid(n) != u"年")) return std::nullopt;
  return static_cast<int16_t>(t.left(n).toInt());
}

std::optional<int32_t> valueToLong(double v) { return toLong(v); }

QString startPriceText(const QString& s) {
  // A comma means the text is already formatted, so displaying the record again leaves it
  // unchanged.
  if (s.contains(QLatin1Char(','))) return s;
  return vb::Format(vb::Variant(s), QStringLiteral("###,###,###"));
}

}  // namespace ZQSheetCalc
