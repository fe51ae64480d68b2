// Pictures loaded by their content, whatever the file's extension.
#pragma once

#include <QImage>
#include <QString>

namespace picture {

// A null QImage when the file is missing or holds no picture we can read.
QImage load(const QString& path);
// Saves a picture in the given format ("JPG", "PNG", "BMP"), through a
// temporary file and a rename. False on failure.
bool save(const QImage& img, const QString& path, const char* format = "PNG");

}  // namespace picture
