// Shift-JIS (the Windows code page 932) for files, the wire and the
// byte-wise string helpers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <string>

namespace sjis {

// The conversions of text that is not plain ASCII go through tables built
// from the system's iconv on first use. When iconv cannot convert CP932 (no
// such conversion installed, or one that does not give CP932), every such
// conversion throws this error, which says so, instead of writing "?" for
// every character.
class ConversionUnavailable : public std::runtime_error {
 public:
  explicit ConversionUnavailable(const std::string& what);
};

// For tests: the iconv name of the code set the tables are built from
// ("CP932"); the tables are built again from it on the next use.
void setCodesetForTesting(const char* iconvName);

// Unicode to CP932. A character that CP932 cannot hold becomes "?".
QByteArray toSjis(const QString& s);
// CP932 to Unicode. An invalid or truncated byte sequence is replaced by
// U+FFFD and decoding goes on; it never stops, and throws only
// ConversionUnavailable.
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
