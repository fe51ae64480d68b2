// The estimate sheet's arithmetic, free of any window: the totals, the
// consumption tax of a summary line, the total of a line grid, and the
// conversions the gathering applies to what the user typed.
//
// Money is whole yen in signed 32-bit integers. A running sum starts at 0,
// takes its amounts in order and is rounded to a whole number (halves to
// even) after every addition, so taxes of 2.5 and 2.5 give 2, then 4.5,
// which rounds to 4. A sum that leaves the 32-bit range is reported as
// AmountOverflow rather than wrapped or clipped into a wrong total.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ZQSheetCalc {

// A sum or a rate product beyond 32 bits. what() is for the log; `total`
// names the total for the message.
class AmountOverflow : public std::runtime_error {
 public:
  explicit AmountOverflow(const QString& total)
      : std::runtime_error("amount beyond 32 bits"), total_(total) {}
  const QString& total() const { return total_; }

 private:
  QString total_;
};

// Running sum of the amounts, rounded after every addition. Throws
// AmountOverflow(total) when a partial sum leaves 32 bits.
int32_t runningSum(const std::vector<double>& amounts, const QString& total = {});

// What the totals read: the boxes' values.
struct TotalsIn {
  std::array<double, 9> ImNSyo{};   // ImNSyo(0)..(8): agency fee lines
  std::array<double, 4> ImNZei{};   // ImNZei(0)..(3): statutory taxes
  std::array<double, 5> ImNHika{};  // ImNHika(0)..(4): non-taxable deposits
  std::array<double, 6> ImNSZ{};    // ImNSZ(0)..(5): tax lines (6 is computed)
  std::array<double, 6> ImNM{};     // ImNM(0)..(5): summary lines
  double ImNM10 = 0;                // trade-in balance
  int32_t rate = 5;                 // consumption tax rate, percent
};

// What the totals write, in box order.
struct TotalsOut {
  int32_t ImNSyo9 = 0;   // = ImNM(6)
  double ImNSZ6 = 0;     // tax of the agency fees, with its fraction
  int32_t ImNZei4 = 0;   // = ImNM(7)
  int32_t ImNHika5 = 0;  // = ImNM(8)
  int32_t ImNSZ7 = 0;    // = ImNM(9)
  int32_t ImNM11 = 0;    // estimate total, = 支払総額
};

// The sheet's totals in one pass: agency fees and their tax, statutory
// taxes, deposits, the consumption tax (ImNSZ(0)..(6)) and the estimate
// total (ImNM(0)..(10), with the values just computed). Throws
// AmountOverflow when a sum or the rate product leaves 32 bits.
TotalsOut Totals(const TotalsIn& in);

// Consumption tax of a summary line: amount x rate / 100, the fraction kept,
// no 32-bit limit on the product.
double lineTax(double amount, int32_t rate);

// Total of a line grid's amount cells (rows 1 on), each read by gridAmount
// (a cell that does not read as one amount is not counted), and its tax
// (rate x total in 32 bits, divided by 100 with the fraction kept). Throws
// AmountOverflow when an amount, the sum or the product leaves 32 bits.
struct GridTotal {
  int32_t sum = 0;
  double tax = 0;
};
GridTotal gridSum(const std::vector<QString>& amountTexts, int32_t rate);

// What a line grid's amount cell holds, as a dealer types or pastes it. The
// text is read with its full-width forms made half-width (NFKC): blanks,
// then before the first digit a minus mark and a yen sign ("￥", "¥" or
// "\\"), either, both or none, in either order, then digits where ",",
// "，" or "、" between two digits is skipped, an optional decimal part, an
// optional "円" and blanks. A minus mark is any of "-", "－", "−" (U+2212),
// "‐" (U+2010), "―" (U+2015), "ー" (U+30FC, the minus key with the input
// method on; "ｰ" too), "▲" and "△"; a "+" may stand there instead.
// "25,000", "２５，０００", "25、000" and "￥25,000" read 25000, "１，０００円"
// 1000, "-￥1,500", "￥ー1,500", "ー１，５００", "−1500" and "▲1,500" -1500.
// A text without any digit ("", "サービス", a lone "ー") is NoDigit and
// counts 0; a text with digits that is not one amount ("1,5OO", "1500 2000",
// "15-00", "1,") is NotOneAmount and is not counted; a number beyond a
// double's range is TooLarge. The cell keeps its text as typed.
struct CellAmount {
  enum class Reading { Amount, NoDigit, NotOneAmount, TooLarge };
  Reading reading = Reading::NoDigit;
  double value = 0;  // the amount when reading is Amount, else 0
};
CellAmount gridAmount(const QString& typed);
// The amount to a 32-bit integer (halves to even), 0 for a text without a
// digit; nullopt when it does not fit or the text is not one amount.
std::optional<int32_t> gridAmountToLong(const QString& s);

// ---- Gathering conversions

// The number a text begins with, to a 32-bit integer (halves to even):
// "1,200" gives 1, "12.5" 12, "" 0. nullopt when it does not fit.
std::optional<int32_t> textToLong(const QString& s);
// The same to a 16-bit integer: "14年" gives 14.
std::optional<int16_t> textToInt(const QString& s);
// The trade-in's model year as typed: an era year ("R元", "H31", "平成31",
// "Ｒ７年") is its western year (2019, 2019, 2019, 2025); a bare year of one,
// two or four digits, with an optional "年", is kept as typed ("15" gives
// 15, "2015年" 2015); an empty text gives 0. nullopt for any other text
// ("abc", "123", "R元x").
std::optional<int16_t> modelYear(const QString& typed);
// A box's value to a 32-bit integer; nullopt when it does not fit.
std::optional<int32_t> valueToLong(double v);

// The start price as the sheet shows and keeps it: a text without a comma
// is formatted "###,###,###" ("1500000" -> "1,500,000", "0" -> ""); a text
// with a comma, or one that is no number, stays as it is.
QString startPriceText(const QString& s);

}  // namespace ZQSheetCalc
