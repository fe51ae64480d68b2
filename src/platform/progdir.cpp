#include "platform/progdir.h"

#include <QCoreApplication>
#include <QDir>

namespace progdir {

namespace {
QString& chosen() {
  static QString dir;  // empty: the executable's folder
  return dir;
}
}  // namespace

QString folder() {
  if (!chosen().isEmpty()) return chosen();
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

// An empty text returns to the executable's folder. A trailing separator is
// dropped so that path() never doubles it.
void setFolder(const QString& dir) {
  QString d = dir;
  while (d.size() > 1 && d.endsWith(u'/')) d.chop(1);
  chosen() = d;
}

QString path(const QString& fileName) {
  const QString dir = folder();
  if (dir.endsWith(u'/')) return dir + fileName;
  return dir + u'/' + fileName;
}

}  // namespace progdir
