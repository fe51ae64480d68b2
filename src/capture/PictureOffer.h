// The pictures a capture takes: what the clipboard offers (another
// program's picture, encoded or decoded, or a local file), and the picture
// the page's "画像をコピー" names by its address. Reading them (the bytes of
// the picture's address, the decode) works without any window, on any
// thread; only taking what the clipboard offers belongs to the window's
// thread.
#pragma once

#include "capture/HttpFetch.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <atomic>

class QIODevice;
class QMimeData;

namespace PictureOffer {

// A picture read: the picture, a picture too large (more than
// picture::kMaxPixels pixels, whatever its depth; its size read from its
// header, never decoded where the format tells it there), or nothing (no
// picture that can be read).
struct Offer {
  enum class Kind { None, Picture, TooLarge };
  Kind kind = Kind::None;
  QImage picture;  // Kind::Picture
  QSize size;      // Kind::TooLarge
};

// What the clipboard offers, taken on the window's thread and not yet read:
// the bytes of its first encoded picture (PNG first, lossless and offered
// by most programs), else its decoded picture; and the first of a list of
// local files.
struct Source {
  QByteArray encoded;
  QImage decoded;
  QString file;
  bool isEmpty() const { return encoded.isEmpty() && decoded.isNull() && file.isEmpty(); }
  // Whether reading it decodes (a long work for a large picture).
  bool decodes() const { return !encoded.isEmpty() || !file.isEmpty(); }
};
Source take(const QMimeData* data);
// Reads what was taken: the encoded picture, else the decoded one (the
// same limit), else the file (a regular file only).
Offer read(const Source& source);

// A picture read from a device by its content.
Offer read(QIODevice* device);

// The picture at a page's picture address: http and https (the picture's
// bytes fetched as the browser asks for them: its cookies and agent, the
// page as the referer; a
// picture too large is told by its header as soon as it has come, and its
// transfer ends there), data: addresses, and local files on a page that is a
// local file itself (a site's page never names a file of this machine to
// read). Nothing for other addresses or when the bytes cannot be had.
Offer readAt(const QUrl& address, const QList<HttpFetch::Cookie>& cookies, const QByteArray& agent,
             const QUrl& page, const std::atomic<bool>& abort);
// Whether readAt reads this address on this page.
bool readsAt(const QUrl& address, const QUrl& page);

// The most bytes of a picture fetched from its address.
constexpr qsizetype kMaxPictureBytes = qsizetype(512) * 1024 * 1024;

}  // namespace PictureOffer
