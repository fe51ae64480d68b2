// Value semantics of the original runtime that the procedures rely on:
// variants, the number of a text, whole-number conversions, Format, trimming
// and date parts. Every form and module uses these; none re-derives them.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace vb {

// A run-time error as the original runtime raised it, with its error number
// (6 overflow, 13 type mismatch, 5 invalid procedure call, ...).
class Error : public std::runtime_error {
 public:
  Error(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};
constexpr int kErrInvalidCall = 5;
constexpr int kErrOverflow = 6;
constexpr int kErrTypeMismatch = 13;

// Empty (never assigned), Null (a database null), a number, or a text.
class Variant {
 public:
  enum class Type { Empty, Null, Number, Text };

  Variant() = default;  // Empty
  Variant(double n) : type_(Type::Number), num_(n) {}
  Variant(int n) : type_(Type::Number), num_(n) {}
  Variant(long n) : type_(Type::Number), num_(static_cast<double>(n)) {}
  Variant(long long n) : type_(Type::Number), num_(static_cast<double>(n)) {}
  Variant(const QString& s) : type_(Type::Text), text_(s) {}
  Variant(const char* s) : type_(Type::Text), text_(QString::fromUtf8(s)) {}
  static Variant null() {
    Variant v;
    v.type_ = Type::Null;
    return v;
  }

  Type type() const { return type_; }
  bool isEmpty() const { return type_ == Type::Empty; }
  bool isNull() const { return type_ == Type::Null; }
  bool isNumber() const { return type_ == Type::Number; }
  bool isText() const { return type_ == Type::Text; }

  // The value as text: "" for Empty and Null, the number's text (CStr) for a
  // number, the text itself for a text.
  QString toText() const;
  // The value as a number: 0 for Empty; a number as it is; a text that reads
  // as a number (IsNumeric) gives that number. Null or a text that does not
  // read as a number raise type mismatch (13).
  double toNumber() const;
  // The stored number, only meaningful when isNumber().
  double number() const { return num_; }
  // The stored text, only meaningful when isText().
  const QString& text() const { return text_; }

  bool operator==(const Variant& o) const;

 private:
  Type type_ = Type::Empty;
  double num_ = 0;
  QString text_;
};

// The number with which a text begins (Val): half-width blanks, tabs and
// line feeds are skipped wherever they stand (a carriage return is not: it
// ends the number, so "1\r2" gives 1); sign, digits, one decimal point and an
// exponent are taken; reading stops at the first character that cannot
// continue the number (a comma included); no number at the start gives 0.
// "&H" and "&O" prefixes are read as hexadecimal and octal (up to four hex
// digits a 16-bit value: "&HFFFF" is -1). A number beyond the range of a
// double raises overflow (6), as the runtime does.
double Val(const QString& s);

// Whether a text reads as a number: half-width blanks, an optional sign, an
// optional yen sign ("\" or "￥"), digits with optional thousands commas, an
// optional decimal part and an optional exponent, then half-width blanks.
bool IsNumeric(const QString& s);
bool IsNumeric(const Variant& v);  // numbers and Empty are numeric; Null is not
// The number of a text that IsNumeric accepts; nullopt otherwise.
std::optional<double> parseNumeric(QStringView s);

// Rounds to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double x);

// Conversions to signed 32- and 16-bit integers, rounding halves to even.
// Out of range raises overflow (6); a text that does not read as a number or
// a Null raises type mismatch (13). Empty gives 0.
int32_t CLng(double x);
int32_t CLng(const QString& s);
int32_t CLng(const Variant& v);
int16_t CInt(double x);
int16_t CInt(const QString& s);
int16_t CInt(const Variant& v);
// CDbl of a variant: as toNumber().
double CDbl(const Variant& v);

// The text of a number as the runtime writes it (Str$ without the leading
// blank for positives): whole numbers without a decimal point, others with
// up to 15 significant digits, no exponent for ordinary magnitudes.
QString CStr(double x);

// Format(value, pattern) for the patterns in use: "0", "00", "0000",
// "00000", "000000", "#,##0", "###,###,###" (zero gives ""), "###,###,##0",
// "##,###,###", "0000/00/00", "yyyy/mm/dd", "g e/mm/dd" (era letter, era
// year, month, day). A negative number gets a leading minus. A text that
// does not read as a number (for the number patterns) or as a date (for the
// date patterns) comes back unchanged; Null and Empty give "".
QString Format(const Variant& v, const QString& pattern);
QString Format(double x, const QString& pattern);
QString Format(const QDate& d, const QString& pattern);

// Trimming of half-width blanks (U+0020) only.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);

// Date parts and arithmetic.
// DateSerial(y, m, d): months and days outside their range carry over, as
// the runtime does (month 13 is January of the next year, day 0 the last day
// of the month before). A year from 0 to 99 is placed in 1930..2029, as
// the runtime does. Results outside years 100..9999 give a null QDate.
QDate DateSerial(int year, int month, int day);
// DateDiff("m", a, b): the number of month boundaries from a to b, days
// ignored; 0 when either date is null.
int monthDiff(const QDate& a, const QDate& b);
// CDate of a text written year/month/day ("2005/5/17", "05/05/17") or
// year-month-day; a two-digit year is placed in 1930..2029. nullopt when the
// text is not a date.
std::optional<QDate> parseDate(const QString& s);

}  // namespace vb
