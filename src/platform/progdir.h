// The program folder: where the databases and hand-off files live.
#pragma once

#include <QString>

namespace progdir {

// The executable's own folder, unless set otherwise (the data folder the
// command line names, a test's temporary folder).
QString folder();
void setFolder(const QString& dir);
// folder() joined with "/" and a file name.
QString path(const QString& fileName);

}  // namespace progdir
