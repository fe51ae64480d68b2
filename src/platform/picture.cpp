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
  // Smooth scaling blends colours: it is done in true colour (8 bits a
  // channel), whatever the picture's depth or palette. Scaled as it is, a
  // 1-bit or palette picture would come out as a black-and-white dither.
  switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return img.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    default:
      return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
          .scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
}

void setDecodeLimit() {
  const int limit = QImageReader::allocationLimit();
  if (limit != 0 && limit < kDecodeLimitMB) QImageReader::setAllocationLimit(kDecodeLimitMB);
}

bool beyondDecodeLimit(QSize size) {
  if (size.width() <= 0 || size.height() <= 0) return false;
  return qint64(size.width()) * size.height() > kMaxPixels;
}

namespace {

// The bytes a picture of this size takes decoded in this format, rows
// aligned to 4 bytes as Qt allocates them (4 bytes a pixel when the format
// is not known).
qint64 decodedBytes(QSize size, QImage::Format format) {
  const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
  const qint64 row = (qint64(size.width()) * std::max(bits, 1) + 31) / 32 * 4;
  return row * size.height();
}

// Qt's decode limit raised for one read, and set back after it.
class DecodeRoom {
 public:
  explicit DecodeRoom(qint64 bytes) : old_(QImageReader::allocationLimit()) {
    constexpr qint64 kMB = 1024 * 1024;
    const qint64 mb = (bytes + kMB - 1) / kMB + 1;
    if (old_ != 0 && mb > old_) QImageReader::setAllocationLimit(static_cast<int>(mb));
  }
  ~DecodeRoom() { QImageReader::setAllocationLimit(old_); }
  DecodeRoom(const DecodeRoom&) = delete;
  DecodeRoom& operator=(const DecodeRoom&) = delete;

 private:
  int old_;
};

}  // namespace

QImage read(QIODevice* device, ReadInfo* info) {
  // Set at the start already; a process that did not (a tool, a benchmark)
  // still reads within the limit.
  setDecodeLimit();
  QImageReader reader(device);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (info) {
    info->size = size;
    info->beyondLimit = beyondDecodeLimit(size);
  }
  if (beyondDecodeLimit(size)) return {};
  // The limit is one of pixels: a picture within it of 16 bits a channel
  // gets the room its decoding takes, then goes to 8 bits a channel.
  QImage img;
  {
    const DecodeRoom room(size.isValid() ? decodedBytes(size, reader.imageFormat()) : 0);
    img = reader.read();  // null when unreadable
  }
  if (beyondDecodeLimit(img.size())) {
    // A format whose header did not tell the size.
    if (info) {
      info->size = img.size();
      info->beyondLimit = true;
    }
    return {};
  }
  if (img.depth() > 32)
    img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  return img;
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
