// Shift-JIS (the Windows code page 932) for files, the wire and the
// byte-wise string helpers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace sjis {

// Unicode to CP932. A character that CP932 cannot hold becomes "?".
QByteArray toSjis(const QString& s);
// CP932 to Unicode. An invalid or truncated byte sequence is replaced by
// U+FFFD and decoding goes on; it never stops and never throws.
QString fromSjis(const QByteArray& bytes);
// Number of bytes of the CP932 form of a text.
int byteLength(const QString& s);

// Reads a whole Shift-JIS text file; nullopt when it cannot be read or is
// no regular file.
std::optional<QString> readTextFile(const QString& path);
// Writes a text as Shift-JIS, replacing the file through a temporary file in
// the same folder and a rename, so a failure leaves the old file whole.
// Line ends are written as they stand in the text. Returns false on failure.
bool writeTextFile(const QString& path, const QString& text);
// Writes lines joined with CR LF (and one after the last line).
bool writeLines(const QString& path, const QStringList& lines);

}  // namespace sjis
