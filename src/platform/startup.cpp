/*
 * Sets the picture decode limit and, when unset, the browser engine's accessibility variable
 * before the application exists.
 */
#include "platform/startup.h"

#include "platform/picture.h"

#include <QtGlobal>

namespace startup {

void beforeApplication() {
  picture::setDecodeLimit();
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
    qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}

}  // namespace startup
