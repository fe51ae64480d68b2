// The browser's cookie file: its owner's alone, and whole or unchanged.
#include "capture/CookieJar.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testing_support::fileMode;

TEST(CookieJar, OwnerOnlyAndWholeOrUnchanged) {
  QTemporaryDir dir;
  const QString path = dir.filePath("cookies.txt");
  QNetworkCookie login("lotsession", "ok");
  login.setDomain("127.0.0.1");
  login.setPath("/");
  ASSERT_TRUE(CookieJar::save(path, {login}));
  EXPECT_EQ(fileMode(path), 0600u);
  const QByteArray one = testing_support::fileBytes(path);
  EXPECT_EQ(QNetworkCookie::parseCookies(one.trimmed()).value(0).value(), "ok");

  // A jar that an earlier version left readable to others becomes the
  // owner's alone on its next write.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
  ASSERT_TRUE(CookieJar::save(path, {login}));
  EXPECT_EQ(fileMode(path), 0600u);

  // A full disk leaves the jar as it was, still the owner's alone.
  QNetworkCookie other("second", "value");
  other.setDomain("127.0.0.1");
  testing_support::expectFailedWritesKeepTheOldFile(path, [&] {
    return CookieJar::save(path, {login, other});
  });
  EXPECT_EQ(testing_support::fileBytes(path), one);
  EXPECT_EQ(fileMode(path), 0600u);
}

}  // namespace
