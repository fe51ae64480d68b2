#include "platform/picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace picture {

QSize storedSize(QSize size) {
  const qint64 w = size.width(), h = size.height();
  if (w <= 0 || h <= 0 || w * h <= kMaxStoredPixels) return size;
  const double k = std::sqrt(static_cast<double>(kMaxStoredPixels) / (static_cast<double>(w) * h));
  qint64 sw = std::max<qint64>(1, static_cast<qint64>(std::floor(w * k)));
  qint64 sh = std::max<qint64>(1, static_cast<qint64>(std::floor(h * k)));
  // A side held at 1 pixel leaves the other side the whole allowance.
  if (sw * sh > kMaxStoredPixels) {
    if (sw == 1)
      sh = kMaxStoredPixels;
    else
      sw = kMaxStoredPixels / sh;
  }
  return QSize(static_cast<int>(sw), static_cast<int>(sh));
}

QImage forStore(const QImage& img, bool* scaled) {
  const QSize to = storedSize(img.size());
  const bool scale = !img.isNull() && to != img.size();
  if (scaled) *scaled = scale;
  if (!scale) return img;
  return img.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void setDecodeLimit() {
  const int limit = QImageReader::allocationLimit();
  if (limit != 0 && limit < kDecodeLimitMB) QImageReader::setAllocationLimit(kDecodeLimitMB);
}

bool beyondDecodeLimit(QSize size, QImage::Format format) {
  if (size.width() <= 0 || size.height() <= 0) return false;
  const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
  // Rows are aligned to 4 bytes, as Qt allocates them.
  const qint64 row = (qint64(size.width()) * std::max(bits, 1) + 31) / 32 * 4;
  return row * size.height() > qint64(kDecodeLimitMB) * 1024 * 1024;
}

QImage read(QIODevice* device, ReadInfo* info) {
  // Set at the start already; a process that did not (a tool, a benchmark)
  // still reads within the limit.
  setDecodeLimit();
  QImageReader reader(device);
  reader.setDecideFormatFromContent(true);
  if (info) {
    info->size = reader.size();
    info->beyondLimit = beyondDecodeLimit(info->size, reader.imageFormat());
  }
  return reader.read();  // null when unreadable
}

QImage load(const QString& path) {
  // Only a regular file: a folder or a pipe holds no picture, and reading a
  // pipe could wait for ever.
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) return {};
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return read(&f);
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
