// Test entry: a QApplication for widget tests, headless unless told otherwise,
// with the user's data, cache and runtime folders in a temporary folder.
#include "platform/glshare.h"
#include "platform/startup.h"
#include "platform/style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <gtest/gtest.h>

namespace {
QtMessageHandler previousHandler = nullptr;

// The headless platform reports every window operation it lacks; keep the
// test output to what matters.
void quietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (msg.startsWith(QStringLiteral("This plugin does not support"))) return;
  if (previousHandler) previousHandler(type, ctx, msg);
}

// Marks a process whose folders a test program has set already: a test that
// starts this program again with its own folders keeps them.
constexpr char kFoldersSet[] = "LOTSCOPE_TEST_FOLDERS";
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Nothing a test does (the browser's profile, caches, settings) lands in
  // the user's home.
  std::optional<QTemporaryDir> home;
  if (!qEnvironmentVariableIsSet(kFoldersSet)) {
    home.emplace(QDir::tempPath() + QStringLiteral("/lotscope-test-XXXXXX"));
    if (!home->isValid()) {
      fprintf(stderr, "no temporary folder for the tests' home\n");
      return 1;
    }
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
      const QString folder = home->path() + "/" + QString::fromLatin1(name).toLower();
      if (!QDir().mkpath(folder) ||
          !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
      }
      qputenv(name, folder.toUtf8());
    }
    qputenv(kFoldersSet, "1");
  }
  // The tests' HTTP servers listen on this machine: a proxy that the
  // environment names (a machine behind an office proxy) must not get their
  // requests. Set before any thread starts.
  QByteArray noProxy = qgetenv("no_proxy");
  noProxy += QByteArray(noProxy.isEmpty() ? "" : ",") + "127.0.0.1,localhost";
  qputenv("no_proxy", noProxy);
  previousHandler = qInstallMessageHandler(quietHandler);
  // Started as the program starts: the start-up settings, the browser's
  // OpenGL set-up deferred, the program's style.
  startup::beforeApplication();
  glshare::defer();
  QApplication app(argc, argv);
  glshare::applicationBuilt();
  app.setStyle(new appstyle::Style);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
