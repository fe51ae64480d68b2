#include "core/ModuleFileCom.h"

#include <QFile>
#include <sys/stat.h>

namespace ModuleFileCom {

int16_t puf_FileExist(const QString& path, int16_t /*attributes*/) {
  // The path is asked of the file system exactly as given: no wildcard
  // expansion, no resource paths, and a NUL (which would cut the name short)
  // names no file.
  if (path.isEmpty() || path.contains(QChar(u'\0'))) return 0;
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::stat(name.constData(), &st) != 0) return 0;
  return S_ISREG(st.st_mode) ? 1 : 0;
}

}  // namespace ModuleFileCom
