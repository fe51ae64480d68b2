#include "platform/progdir.h"
