// The picture the page's "画像をコピー" names, read from its address: over
// http (as the browser asks: its cookies and agent, the page as the
// referer), from a
// data: address and from a local file; a picture too large is told by its
// header, and its transfer ends there.
#include "capture/PictureOffer.h"
#include "local_http_server.h"
#include "test_support.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LocalHttpServer;
using testing_support::pngOfSize;
using testing_support::Q;

namespace {

QByteArray png(QColor colour, int w = 30, int h = 20) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&buffer, "PNG"));
  return bytes;
}

TEST(PagePicture, ReadFromItsAddress) {
  using Kind = PictureOffer::Offer::Kind;
  // A header that tells 200 megapixels, followed by more than a transfer
  // that ends at the header would ever read.
  QByteArray huge = pngOfSize(20000, 10000);
  huge.append(QByteArray(8 * 1024 * 1024, '\0'));
  LocalHttpServer site([&](const HttpRequest& r) {
    HttpResponse out;
    out.headers = {{"Content-Type", "image/png"}};
    if (r.path == "/car.png") {
      out.body = png(QColor(200, 30, 30));
    } else if (r.path == "/huge.png") {
      out.body = huge;
    } else if (r.path == "/text") {
      out.body = "not a picture";
    } else {
      out.status = 404;
      out.reason = "Not Found";
      out.body = png(QColor(0, 0, 0));  // an error page that is a picture is no picture
    }
    return out;
  });
  QTemporaryDir dir;
  const QString file = dir.filePath("car.png");
  testing_support::writeFile(file, png(QColor(20, 160, 20)));
  const QUrl page(Q(site.url("/shosai.asp?no=1")));
  const QList<HttpFetch::Cookie> cookies = {{"lotsession", "ok", QString(), QString(), false}};
  const struct {
    const char* name;
    QUrl address;
    Kind kind;
    QColor colour;
    QSize size;
  } cases[] = {
      {"http", QUrl(Q(site.url("/car.png"))), Kind::Picture, QColor(200, 30, 30), {30, 20}},
      {"http, too large", QUrl(Q(site.url("/huge.png"))), Kind::TooLarge, {}, {20000, 10000}},
      {"http, no picture", QUrl(Q(site.url("/text"))), Kind::None, {}, {}},
      {"http, not found", QUrl(Q(site.url("/gone.png"))), Kind::None, {}, {}},
      {"data",
       QUrl(QStringLiteral("data:image/png;base64,") +
            QString::fromLatin1(png(QColor(20, 20, 200)).toBase64())),
       Kind::Picture,
       QColor(20, 20, 200),
       {30, 20}},
      {"local file, on a site's page", QUrl::fromLocalFile(file), Kind::None, {}, {}},
      {"other", QUrl(QStringLiteral("blob:http://127.0.0.1/abc")), Kind::None, {}, {}},
  };
  const std::atomic<bool> never{false};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureOffer::Offer o = PictureOffer::readAt(c.address, cookies, "Browser/1.0", page, never);
    ASSERT_EQ(o.kind, c.kind);
    if (c.kind == Kind::Picture) {
      EXPECT_EQ(o.picture.size(), c.size);
      EXPECT_EQ(o.picture.pixelColor(1, 1), c.colour);
    }
    if (c.kind == Kind::TooLarge) {
      EXPECT_EQ(o.size, c.size);
      EXPECT_TRUE(o.picture.isNull());
    }
  }
  EXPECT_FALSE(PictureOffer::readsAt(QUrl(QStringLiteral("blob:http://127.0.0.1/abc")), page));
  EXPECT_TRUE(PictureOffer::readsAt(QUrl(Q(site.url("/car.png"))), page));
  EXPECT_FALSE(PictureOffer::readsAt(QUrl::fromLocalFile(file), page));
  // A local page's own pictures are read from their files; a folder is none.
  const QUrl localPage = QUrl::fromLocalFile(dir.filePath("page.html"));
  EXPECT_TRUE(PictureOffer::readsAt(QUrl::fromLocalFile(file), localPage));
  const PictureOffer::Offer local =
      PictureOffer::readAt(QUrl::fromLocalFile(file), cookies, "Browser/1.0", localPage, never);
  ASSERT_EQ(local.kind, Kind::Picture);
  EXPECT_EQ(local.picture.pixelColor(1, 1), QColor(20, 160, 20));
  EXPECT_EQ(PictureOffer::readAt(QUrl::fromLocalFile(dir.path()), cookies, "Browser/1.0", localPage, never).kind,
            Kind::None);
  // The picture's request went with the page as its referer and the cookie.
  bool seen = false;
  for (const HttpRequest& r : site.requests())
    if (r.path == "/car.png") {
      seen = true;
      EXPECT_EQ(r.headers.at("referer"), site.url("/shosai.asp?no=1"));
      EXPECT_EQ(r.headers.at("user-agent"), "Browser/1.0");
      EXPECT_NE(r.headers.at("cookie").find("lotsession=ok"), std::string::npos);
    }
  EXPECT_TRUE(seen);
}

}  // namespace
