#include "platform/grid.h"
