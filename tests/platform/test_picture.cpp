// Pictures read by content and written through a temporary file.
#include "platform/picture.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

QImage sample() {
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(QColor(200, 30, 30));
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 30; ++y) img.setPixelColor(x, y, QColor(20, 40, 220));
  return img;
}

QByteArray encoded(const char* format) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  EXPECT_TRUE(buf.open(QIODevice::WriteOnly));
  EXPECT_TRUE(sample().save(&buf, format));
  return bytes;
}

using testing_support::writeFile;

bool near(QColor a, QColor b) {
  return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

TEST(Picture, LoadsByContentWhateverTheName) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QByteArray bytes;
    bool readable;
  } cases[] = {
      {"x.Jpg", encoded("PNG"), true},
      {"lot.png", encoded("JPG"), true},
      {"noext", encoded("BMP"), true},
      {"pic.JPG", encoded("JPG"), true},
      {"garbage.jpg", QByteArray("\xff\xd8\xff this is not really a picture", 32), false},
      {"text.png", "hello", false},
      {"empty.bmp", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString p = dir.path() + "/" + c.name;
    writeFile(p, c.bytes);
    const QImage img = picture::load(p);
    EXPECT_EQ(!img.isNull(), c.readable);
    if (c.readable) {
      EXPECT_EQ(img.size(), QSize(40, 30));
      EXPECT_TRUE(near(img.pixelColor(5, 5), QColor(20, 40, 220)));
      EXPECT_TRUE(near(img.pixelColor(35, 25), QColor(200, 30, 30)));
    }
  }
  EXPECT_TRUE(picture::load(dir.path() + "/missing.jpg").isNull());
  EXPECT_TRUE(picture::load(dir.path()).isNull()) << "a folder is no picture";
  EXPECT_TRUE(picture::load("").isNull());
}

TEST(Picture, SaveWritesWholeFilesOnly) {
  QTemporaryDir dir;
  const QString p = dir.path() + "/lot.jpg";
  writeFile(p, "old contents");

  for (const char* fmt : {"JPG", "PNG", "BMP", "jpg"}) {
    SCOPED_TRACE(fmt);
    ASSERT_TRUE(picture::save(sample(), p, fmt));
    const QImage back = picture::load(p);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(40, 30));
    EXPECT_TRUE(near(back.pixelColor(5, 5), QColor(20, 40, 220)));
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lot.jpg"})
      << "no temporary file is left behind";

  // Failures say so and leave the old file as it was.
  const QByteArray before = testing_support::fileBytes(p);
  ASSERT_FALSE(before.isEmpty());
  EXPECT_FALSE(picture::save(QImage(), p, "PNG"));
  EXPECT_FALSE(picture::save(sample(), p, "NOSUCHFORMAT"));
  EXPECT_FALSE(picture::save(sample(), dir.path() + "/no/such/folder/x.png", "PNG"));
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lot.jpg"});
}

TEST(Picture, ReplacesAReadOnlyFile) {
  QTemporaryDir dir;
  const QString p = dir.path() + "/old.png";
  writeFile(p, "old");
  QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadUser);
  ASSERT_TRUE(picture::save(sample(), p, "PNG"));
  EXPECT_EQ(picture::load(p).size(), QSize(40, 30));
}

// The stored size: up to 32 megapixels a picture keeps its size; beyond,
// it is scaled down to at most 32 megapixels with its aspect kept.
TEST(Picture, StoredSize) {
  const struct {
    QSize in, out;
  } cases[] = {
      {{40, 30}, {40, 30}},
      {{8000, 4000}, {8000, 4000}},    // exactly 32 megapixels
      {{8000, 4001}, {7999, 4000}},    // one row over
      {{8000, 5000}, {7155, 4472}},    // 40 megapixels
      {{10000, 10000}, {5656, 5656}},  // 100 megapixels
      {{40000, 1000}, {35777, 894}},   // a wide panorama
      {{1, 40000000}, {1, 32000000}},  // a side held at one pixel
      {{0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.in.width()) + "x" + std::to_string(c.in.height()));
    const QSize out = picture::storedSize(c.in);
    EXPECT_EQ(out, c.out);
    EXPECT_LE(qint64(out.width()) * out.height(), picture::kMaxStoredPixels);
    if (c.in != c.out && std::min(c.in.width(), c.in.height()) > 100) {
      const double aspect = double(c.in.width()) / c.in.height();
      EXPECT_NEAR(double(out.width()) / out.height() / aspect, 1.0, 0.002);
    }
  }
  // A picture within the limit is stored as it is, not copied.
  bool scaled = true;
  const QImage small = sample();
  EXPECT_EQ(picture::forStore(small, &scaled).cacheKey(), small.cacheKey());
  EXPECT_FALSE(scaled);
}

// A picture scaled for the store keeps its colours whatever its depth or
// palette: the stored file (a bitmap, read back by its content) holds only
// blends of the source's two colours (no black or white where the source has
// none), and its middle pixel is the source's.
TEST(Picture, ScalingForTheStoreKeepsTheColours) {
  const QColor a(200, 30, 30), b(240, 220, 40);
  const QSize size(8000, 4100);  // beyond 32 megapixels
  // The source: colour a, with stripes of b away from the middle.
  const auto stripes = [&](QImage img, const std::function<void(QImage&, int, int)>& setB) {
    for (int y = 0; y < size.height(); y += 97)
      if (std::abs(y - size.height() / 2) > 200)
        for (int x = 0; x < size.width(); ++x) setB(img, x, y);
    return img;
  };
  const auto indexed = [&](QImage::Format format) {
    QImage img(size, format);
    img.setColorTable({a.rgb(), b.rgb()});
    img.fill(0);
    return stripes(img, [](QImage& i, int x, int y) { i.setPixel(x, y, 1); });
  };
  const auto direct = [&](QImage::Format format, QColor ca, QColor cb) {
    QImage img(size, format);
    img.fill(ca);
    return stripes(img, [cb](QImage& i, int x, int y) { i.setPixelColor(x, y, cb); });
  };
  const QColor greyA(60, 60, 60), greyB(180, 180, 180);
  const struct {
    const char* name;
    std::function<QImage()> make;
    QColor ca, cb;
  } cases[] = {
      {"1 bit", [&] { return indexed(QImage::Format_Mono); }, a, b},
      {"palette", [&] { return indexed(QImage::Format_Indexed8); }, a, b},
      {"grey", [&] { return direct(QImage::Format_Grayscale8, greyA, greyB); }, greyA, greyB},
      {"16 bits a channel with alpha", [&] { return direct(QImage::Format_RGBA64, a, b); }, a, b},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QImage stored;
    {
      const QImage source = c.make();
      ASSERT_EQ(source.pixelColor(size.width() / 2, size.height() / 2), c.ca);
      bool scaled = false;
      const QString path = dir.filePath("car.Jpg");
      ASSERT_TRUE(picture::save(picture::forStore(source, &scaled), path, "BMP"));
      EXPECT_TRUE(scaled);
      stored = picture::load(path).convertToFormat(QImage::Format_RGB32);
    }
    ASSERT_EQ(stored.size(), picture::storedSize(size));
    const QColor middle = stored.pixelColor(stored.width() / 2, stored.height() / 2);
    EXPECT_LE(std::abs(middle.red() - c.ca.red()), 8);
    EXPECT_LE(std::abs(middle.green() - c.ca.green()), 8);
    EXPECT_LE(std::abs(middle.blue() - c.ca.blue()), 8);
    // Every pixel lies on the line from a to b (within rounding).
    const int dr = c.cb.red() - c.ca.red(), dg = c.cb.green() - c.ca.green(), db = c.cb.blue() - c.ca.blue();
    const double len2 = double(dr) * dr + double(dg) * dg + double(db) * db;
    qint64 off = 0;
    for (int y = 0; y < stored.height(); ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(stored.constScanLine(y));
      for (int x = 0; x < stored.width(); ++x) {
        const int r = qRed(line[x]) - c.ca.red(), g = qGreen(line[x]) - c.ca.green(),
                  bl = qBlue(line[x]) - c.ca.blue();
        const double t = std::clamp((r * dr + g * dg + bl * db) / len2, 0.0, 1.0);
        if (std::abs(r - t * dr) > 4 || std::abs(g - t * dg) > 4 || std::abs(bl - t * db) > 4) ++off;
      }
    }
    EXPECT_EQ(off, 0) << "pixels that are no blend of the source's colours";
  }
}

// A picture just beyond Qt's own default decode limit (128 MB: here 5800 x
// 5800 pixels, 134.56 MB decoded) is read, as the capture reads a copied
// file before storing it scaled down.
TEST(Picture, ReadsPicturesBeyondQtsDefaultDecodeLimit) {
  QTemporaryDir dir;
  const QString p = dir.path() + "/big.bmp";
  {
    QImage big(5800, 5800, QImage::Format_RGB32);
    big.fill(QColor(20, 140, 60));
    ASSERT_TRUE(big.save(p, "BMP"));
  }
  const QImage back = picture::load(p);
  ASSERT_EQ(back.size(), QSize(5800, 5800));
  EXPECT_EQ(back.pixelColor(5799, 5799), QColor(20, 140, 60));
}

// The decode limit is one of pixels, whatever the depth: 256 MiB at 4
// bytes a pixel (67,108,864 pixels), told by the size the header gives.
TEST(Picture, DecodeLimit) {
  EXPECT_EQ(QImageReader::allocationLimit(), picture::kDecodeLimitMB);  // set at the start
  EXPECT_EQ(picture::kMaxPixels, 67108864);
  const struct {
    QSize size;
    bool beyond;
  } cases[] = {
      {{8192, 8192}, false},  // the limit exactly
      {{8193, 8192}, true},   {{8000, 5000}, false}, {{6000, 6000}, false},
      {{16384, 16384}, true},  // 268 megapixels, however few bytes each
      {{20000, 10000}, true},  // 200 megapixels
      {{1, 67108864}, false}, {{1, 67108865}, true}, {{}, false},
      {{0, 100000}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(picture::beyondDecodeLimit(c.size), c.beyond) << c.size.width() << "x" << c.size.height();
}

// A file holding a picture of 16 bits a channel within the limit in pixels
// (40 megapixels, 320 MB at its own depth) is read, at 8 bits a channel;
// one beyond the limit (200 megapixels, a header of a PNG whose data was
// never written) is not decoded and tells its size. Qt's own decode limit
// stays as it was.
TEST(Picture, TheLimitIsInPixelsWhateverTheDepth) {
  QTemporaryDir dir;
  const QString deep = dir.filePath("deep.png");
  {
    QImage img(8000, 5000, QImage::Format_RGBX64);
    img.fill(QColor(30, 140, 90));
    ASSERT_TRUE(img.save(deep, "PNG"));
  }
  ASSERT_EQ(QImageReader(deep).imageFormat(), QImage::Format_RGBX64);
  const QImage back = picture::load(deep);
  ASSERT_EQ(back.size(), QSize(8000, 5000));
  EXPECT_LE(back.depth(), 32);
  EXPECT_EQ(back.pixelColor(7999, 4999), QColor(30, 140, 90));
  EXPECT_EQ(QImageReader::allocationLimit(), picture::kDecodeLimitMB);

  // A PNG header of 20000 x 10000 pixels.
  QByteArray png = testing_support::pngOfSize(20000, 10000);
  QBuffer huge(&png);
  ASSERT_TRUE(huge.open(QIODevice::ReadOnly));
  picture::ReadInfo info;
  EXPECT_TRUE(picture::read(&huge, &info).isNull());
  EXPECT_TRUE(info.beyondLimit);
  EXPECT_EQ(info.size, QSize(20000, 10000));
}

}  // namespace
