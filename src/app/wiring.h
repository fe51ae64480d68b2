// Ties the subsystems' forms together: the main menu opens forms of other
// subsystems, and those forms show the menu again when they close.
#pragma once

namespace app {

// Installs the menu's targets. Called once by the program and by tests.
void wireForms();

}  // namespace app
