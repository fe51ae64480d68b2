// Today's date as the menu last read it, and the era-date routines.
#pragma once

#include "platform/vb.h"

#include <QString>
#include <cstdint>

namespace NEN000M {

// Set each time the main menu loads.
extern int16_t NowYear;
extern int16_t NowMonth;
extern int16_t NowDay;

// An era date "<era letter><year>-<month>-<day>" in western digits: the year
// plus 2018 for R, 1988 for H, 1925 for S, 1911 for T, 1867 for M (capital
// letters; any other letter: 0), the year "元" counting as 1, followed by
// the month and day pieces as they stand; an empty day piece becomes "01".
// The result is a text: "H17-03-01" gives "20050301", "T1-1-5" "191215",
// "X5-03-01" "00301". Years are computed wide: no text overflows.
vb::Variant puf_WarekiToSeireki(const QString& text);

// The number of month boundaries from the first date to the second, days
// ignored (any day of May 2005 to 2007/03/01 gives 22), as a number; Empty
// when either is not a date. Date texts count, also with a year beyond 9999
// ("41988/03/01"), so that a far expiry reads as far away.
vb::Variant puf_MonthDiff(const vb::Variant& from, const vb::Variant& to);

}  // namespace NEN000M
