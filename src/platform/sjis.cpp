#include "platform/sjis.h"
