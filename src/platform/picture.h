// Pictures loaded by their content, whatever the file's extension.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace picture {

// The most pixels a stored picture has: a larger one is scaled down to this
// before it is stored, so that whatever the program stores it can show and
// print.
inline constexpr qint64 kMaxStoredPixels = 32'000'000;
// The largest file such a picture makes as a bitmap (at most 4 bytes a
// pixel, row padding included, and the headers): the readers' file limit.
inline constexpr qint64 kMaxPictureFileBytes = kMaxStoredPixels * 4 + 64 * 1024;
// The most pixels a picture read may have, whatever its depth (256 MiB at
// 4 bytes a pixel, about 67 million pixels): a larger one is refused by the
// size its header gives, never decoded. The capture takes a picture up to
// this and stores it scaled down (kMaxStoredPixels).
inline constexpr qint64 kMaxPixels = qint64(256) * 1024 * 1024 / 4;
// The decode limit (MB of decoded picture) that Qt keeps for the whole
// program: a picture of kMaxPixels at 4 bytes a pixel. A deeper picture
// within kMaxPixels (16 bits a channel) is still read (see read).
inline constexpr int kDecodeLimitMB = 256;

// The size a picture is stored at: its own size when it has at most
// kMaxStoredPixels pixels, else scaled down with its aspect kept (each side
// at least 1) to at most that many.
QSize storedSize(QSize size);
// The picture as it is stored (see storedSize; smooth scaling in true
// colour, so a picture of any depth or palette keeps its colours). `scaled`,
// when given, tells whether it was scaled down.
QImage forStore(const QImage& img, bool* scaled = nullptr);

// Sets the decode limit (kDecodeLimitMB) for every picture the program
// reads, its own readers and Qt's (the clipboard's conversions, icons): Qt
// keeps one limit for the whole program, 128 MB unless set. Called once at
// the start, before any picture is read; raises, never lowers (0 is no
// limit).
void setDecodeLimit();
// Whether a picture of this size has more pixels than kMaxPixels.
bool beyondDecodeLimit(QSize size);

// What reading a picture found out from its header, also when the picture
// itself could not be read.
struct ReadInfo {
  QSize size;                // invalid without a header
  bool beyondLimit = false;  // more pixels than kMaxPixels
};

// A picture read from a device by its content, within kMaxPixels; null when
// it holds no picture we can read (one beyond the limit is not decoded). A
// picture of more than 8 bits a channel is read at 8 bits (32 bits a
// pixel). `info`, when given, receives what its header says.
QImage read(QIODevice* device, ReadInfo* info = nullptr);
// A null QImage when the file is missing or holds no picture we can read.
QImage load(const QString& path);
// Saves a picture in the given format ("JPG", "PNG", "BMP"), through a
// temporary file and a rename. False on failure.
bool save(const QImage& img, const QString& path, const char* format = "PNG");

}  // namespace picture
