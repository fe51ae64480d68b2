#include "platform/picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace picture {

QImage load(const QString& path) {
  // Only a regular file: a folder or a pipe holds no picture, and reading a
  // pipe could wait for ever.
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) return {};
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  QImage img = reader.read();
  return img;  // null when unreadable
}

bool save(const QImage& img, const QString& path, const char* format) {
  if (img.isNull() || path.isEmpty()) return false;
  const QByteArray fmt = QByteArray(format ? format : "PNG").toLower();
  // The old file is replaced even when it is marked read-only: the new file
  // takes its place by a rename, and QSaveFile refuses an existing file it
  // cannot write, so the owner's write permission is given back first.
  QFile old(path);
  if (old.exists() && !QFileInfo(path).isWritable())
    old.setPermissions(old.permissions() | QFileDevice::WriteOwner);

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&file, fmt);
  if (!writer.write(img)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace picture
