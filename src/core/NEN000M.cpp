#include "core/NEN000M.h"

namespace NEN000M {

int16_t NowYear = 0;
int16_t NowMonth = 0;
int16_t NowDay = 0;

}  // namespace NEN000M
