// Japanese eras, and the years and dates a Japanese user writes with them:
// an era mark (M, T, S, H, R in either case, or the era's name) and a year
// of that era ("元" for its first), or a western year. One place for the
// eras' table and for reading such texts; the forms and modules call here.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace eras {

struct Era {
  char16_t letter;       // M, T, S, H, R
  const char16_t* name;  // 明治, 大正, 昭和, 平成, 令和
  QDate start;           // the era's first day
  // Year n of the era is western year n + offset() (R: 2018, H: 1988).
  int offset() const { return start.year() - 1; }
};

// The eras from 明治 on, the newest first.
const std::array<Era, 5>& all();

// The era whose capital letter is `letter` (exactly: "h" names none).
const Era* byLetter(QChar letter);

// An era mark at the start of a text, as a lot page or a user writes it: the
// letters M, T, S, H and R in either case, or the era names 明治, 大正, 昭和,
// 平成 and 令和. `letter` is the era's capital letter (empty when the text
// starts with no mark) and `rest` the text after the mark. The text is taken
// as it stands: make full-width characters half-width first.
struct EraMark {
  QString letter;
  QString rest;
};
EraMark eraMarkOf(const QString& text);

// A year with its era ("R元", "H31", "平成31", "Ｒ７", "令和7年"): the western
// year it names (2019, 2019, 2019, 2025, 2025). Full-width characters read
// half-width and blanks around the text are passed over; the year is one or
// two digits or "元", an optional "年" may follow. nullopt for any other text
// (a bare year among them).
std::optional<int> eraYear(const QString& typed);

// A date as a Japanese date box reads it, into the western date:
// - western: a year of four digits, a month and a day, separated by "/",
//   "." or "-" (the same one twice) or written with 年, 月 and 日
//   ("2025/12/1", "2025.12.01", "2025年12月1日"), or eight digits
//   ("20251201");
// - with an era: an era mark (as eraMarkOf reads it), a year of one or two
//   digits or "元", a month and a day as above ("R7/12/01", "令和元年5月1日",
//   "h31.4.30"); a date beyond its era's end is the date it names
//   ("H31/05/01" is 2019/05/01).
// Full-width digits, letters and separators read half-width; leading zeros
// are optional; blanks around the text are passed over. nullopt for a text
// without a day ("2027.3", "R元.5"), a year of one, two or three digits
// without an era mark, a month or day that does not exist, or any text that
// is no date.
std::optional<QDate> readDate(const QString& typed);

}  // namespace eras
