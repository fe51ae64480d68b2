#include "platform/forms.h"
