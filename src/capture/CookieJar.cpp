/*
 * Writes the browser's cookie jar as raw Set-Cookie lines through safefile, readable and writable
 * by its owner only.
 */
#include "capture/CookieJar.h"

#include "platform/safefile.h"

namespace CookieJar {

bool save(const QString& path, const QList<QNetworkCookie>& cookies) {
  QByteArray data;
  // Each line holds the cookie's full raw form with its attributes; an empty list writes an empty
  // file.
  for (const QNetworkCookie& c : cookies) data += c.toRawForm(QNetworkCookie::Full) + '\n';
  return safefile::write(path, data, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace CookieJar
