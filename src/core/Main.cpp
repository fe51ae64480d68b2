#include "core/ModuleZQ.h"
#include "core/frmZQ見積Menu.h"
#include "platform/forms.h"

namespace ModuleZQ {

void Main() {
  // Shows the menu; the menu's load runs inside this call.
  forms::FormInstance<frmZQ見積Menu>::instance()->showModeless();
}

}  // namespace ModuleZQ
