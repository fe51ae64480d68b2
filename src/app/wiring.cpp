#include "app/wiring.h"

namespace app {

void wireForms() {}

}  // namespace app
