// Today's date as the menu last read it, and the era-date routines.
#pragma once

#include <cstdint>

namespace NEN000M {

// Set each time the main menu loads.
extern int16_t NowYear;
extern int16_t NowMonth;
extern int16_t NowDay;

}  // namespace NEN000M
