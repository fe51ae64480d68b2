// The browser's cookie file: one cookie a line, in the form of a
// Set-Cookie header, readable and writable by its owner only.
#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QString>

namespace CookieJar {

// Replaces the file at `path` with `cookies`, whole or not at all: on a
// failure (a full disk) the old file stays as it was and the result is
// false. The file is its owner's alone, whatever it was before.
bool save(const QString& path, const QList<QNetworkCookie>& cookies);

}  // namespace CookieJar
