/*
 * Turns a clipboard offer, or the picture address named by a page, into an Offer. take copies what
 * the clipboard holds into a Source on the window's thread. read(Source) then tries the encoded
 * bytes, then the decoded image, then a local file, moving to the next only when one gives
 * nothing. readAt fetches http and https addresses through HttpFetch::fetchBytes, decodes data:
 * addresses in place, and reads local files. Every path ends in picture's size limit, which
 * decides between Picture and TooLarge.
 */
#include "capture/PictureOffer.h"

#include "platform/picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <algorithm>

namespace PictureOffer {

Offer read(QIODevice* device) {
  Offer offer;
  picture::ReadInfo info;
  QImage img = picture::read(device, &info);
  // A null image without beyondLimit leaves the offer as None.
  if (!img.isNull()) {
    offer.kind = Offer::Kind::Picture;
    offer.picture = std::move(img);
  } else if (info.beyondLimit) {
    offer.kind = Offer::Kind::TooLarge;
    offer.size = info.size;
  }
  return offer;
}

namespace {

Offer readBytes(QByteArray bytes) {
  // The buffer reads the local copy, which stays alive until read returns.
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  return read(&buffer);
}

Offer readFile(const QString& path) {
  // Only a regular file: a folder or a pipe holds no picture.
  QFile file(path);
  // Regular files only: a folder or a pipe is rejected before it is opened.
  if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return {};
  return read(&file);
}

// The size a picture's first bytes tell, invalid while they tell none.
QSize headerSize(const QByteArray& bytes) {
  // fromRawData wraps the received bytes without copying them, and the reader only looks at their
  // start.
  QByteArray view = QByteArray::fromRawData(bytes.constData(), bytes.size());
  QBuffer buffer(&view);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  // The result is an invalid QSize while the bytes are too few for the header, or the format is
  // unknown.
  return reader.size();
}

}  // namespace

Source take(const QMimeData* data) {
  Source source;
  if (!data) return source;
  QStringList encoded;
  for (const QString& f : data->formats())
    if (f.startsWith(QLatin1String("image/"))) encoded.append(f);
  // Moves image/png to the front and keeps the other formats in their order; the loop then takes
  // the first format whose data is not empty.
  std::stable_partition(encoded.begin(), encoded.end(),
                        [](const QString& f) { return f == QLatin1String("image/png"); });
  for (const QString& f : encoded) {
    source.encoded = data->data(f);
    if (!source.encoded.isEmpty()) break;
  }
  // The decoded image is taken only when no encoded bytes were found.
  if (source.encoded.isEmpty() && data->hasImage()) source.decoded = qvariant_cast<QImage>(data->imageData());
  if (data->hasUrls()) {
    const QList<QUrl> urls = data->urls();
    // Only the first URL is looked at, and only when it names a local file.
    if (!urls.isEmpty() && urls.first().isLocalFile()) source.file = urls.first().toLocalFile();
  }
  return source;
}

Offer read(const Source& source) {
  if (!source.encoded.isEmpty()) {
    Offer offer = readBytes(source.encoded);
    // Encoded bytes that read as nothing fall through to the decoded image and then to the file.
    if (offer.kind != Offer::Kind::None) return offer;
  }
  if (!source.decoded.isNull()) {
    Offer offer;
    // The image is already decoded, so only its size is checked against the limit.
    if (picture::beyondDecodeLimit(source.decoded.size())) {
      offer.kind = Offer::Kind::TooLarge;
      offer.size = source.decoded.size();
    } else {
      offer.kind = Offer::Kind::Picture;
      offer.picture = source.decoded;
    }
    return offer;
  }
  return source.file.isEmpty() ? Offer() : readFile(source.file);
}

bool readsAt(const QUrl& address, const QUrl& page) {
  const QString scheme = address.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("data") || (address.isLocalFile() && page.isLocalFile());
}

Offer readAt(const QUrl& address, const QList<HttpFetch::Cookie>& cookies, const QByteArray& agent,
             const QUrl& page, const std::atomic<bool>& abort) {
  if (!readsAt(address, page)) return {};
  const QString scheme = address.scheme().toLower();
  if (address.isLocalFile()) return readFile(address.toLocalFile());
  if (scheme == QLatin1String("data")) {
    // data:[<type>][;base64],<data>
    const QByteArray text = address.toEncoded();
    // The first comma separates the header from the data. toEncoded keeps the data
    // percent-encoded, and the next lines decode it.
    const qsizetype comma = text.indexOf(',');
    if (comma < 0) return {};
    const QByteArray head = text.left(comma);
    const QByteArray body = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    return readBytes(head.endsWith(";base64") ? QByteArray::fromBase64(body) : body);
  }
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
  // The size is looked for in the first bytes, at growing lengths, until
  // the header has told it (or a megabyte has come without it).
  QSize told;
  // The first look comes at 64 bytes; each later look waits for twice the size seen last. For
  // example, with 16 KiB pieces the looks come at 16, 32, 64 KiB and so on. From 1 MiB on,
  // nextLook jumps to kMaxPictureBytes and there are no more looks. Once a size is told, every
  // later piece is taken, unless that size is beyond the limit: then false ends the transfer.
  qsizetype nextLook = 64;
  const auto more = [&](const QByteArray& body) {
    if (told.isValid() || body.size() < nextLook) return true;
    told = headerSize(body);
    nextLook = body.size() >= 1024 * 1024 ? kMaxPictureBytes : body.size() * 2;
    return !picture::beyondDecodeLimit(told);
  };
  HttpFetch::BytesResult r =
      HttpFetch::fetchBytes(address.toString(QUrl::FullyEncoded), cookies, page.toString(QUrl::FullyEncoded),
                            agent, kMaxPictureBytes, &abort, more);
  // Checked before r.ok, because a stop by `more` leaves ok false.
  if (picture::beyondDecodeLimit(told)) {
    Offer offer;
    offer.kind = Offer::Kind::TooLarge;
    offer.size = told;
    return offer;
  }
  // The flag is read again, since it may have been set after the transfer ended well.
  if (!r.ok || abort.load()) return {};
  return readBytes(std::move(r.body));
}

}  // namespace PictureOffer
