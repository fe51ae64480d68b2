/*
 * Chooses and readies the program folder, takes its one-copy lock and starts the main menu. main
 * calls these in order: readDealerOptions, then either prepareDealerFolder with endPrepare (no
 * application), or prepareDealerFolderShowingProgress with useDealerFolder, or
 * useDataFolderOption, and last start. Only useDataFolderOption and useDealerFolder set progdir's
 * folder, so start locks whichever folder they left. The leftover sweeps run from the event loop,
 * after start returns.
 */
#include "app/start.h"

#include "capture/BrowserProfile.h"
#include "core/ModuleZQ.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/safefile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>
#include <cstdio>
#include <cstring>
#include <optional>

namespace app {

namespace {

// Shown by start when the lock's path is a folder; %1 receives the lock file's full path.
const char* const kLockIsAFolder =
    "ロックファイル %1 がフォルダになっているため、Lotscope を起動できません。\n"
    "このフォルダを別の場所へ移すか削除してから、もう一度起動してください。";

}  // namespace

// Scanning starts at 1 to skip the program name, and a later occurrence overwrites an earlier one:
// "--data-folder a --data-folder=b" uses b.
bool useDataFolderOption(const QStringList& arguments, QString* refusal) {
  static const QString option = QStringLiteral("--data-folder");
  std::optional<QString> dir;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == option) {
      // The option as the last argument, with no value after it.
      if (i + 1 >= arguments.size()) {
        std::fprintf(stderr, "lotscope: --data-folder needs a folder\n");
        return false;
      }
      dir = arguments[++i];
    } else if (a.startsWith(option + u'=')) {
      dir = a.mid(option.size() + 1);
    }
  }
  // No option given: success, and the folder stays the executable's.
  if (!dir) return true;
  const QFileInfo fi(*dir);
  // "--data-folder=" gives an empty value and fails here; refusal stays empty, so main shows no
  // message box.
  if (dir->isEmpty() || !fi.isDir()) {
    std::fprintf(stderr, "lotscope: the data folder %s is not a folder\n", qUtf8Printable(*dir));
    return false;
  }
  // A folder that a move from an old folder fills and has not finished.
  if (datafolder::holdsMoveMarker(fi.absoluteFilePath())) {
    const QString text =
        QStringLiteral("データフォルダー %1 へのデータの移動が終わっていません（%2 があります）。"
                       "scripts/run.sh で起動して移動を終えてから、もう一度起動してください。")
            .arg(fi.absoluteFilePath(), QString::fromLatin1(datafolder::kMoveMarker));
    std::fprintf(stderr, "lotscope: %s\n", qUtf8Printable(text));
    if (refusal) *refusal = text;
    return false;
  }
  progdir::setFolder(fi.absoluteFilePath());
  return true;
}

DealerStart readDealerOptions(int argc, char** argv) {
  DealerStart d;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kDealerFolderOption) == 0) d.asked = true;
    if (std::strcmp(argv[i], kPrepareOption) == 0) d.prepareOnly = true;
  }
  // --prepare without --dealer-folder is ignored.
  d.prepareOnly = d.prepareOnly && d.asked;
  if (d.asked) d.folder = datafolder::dealerFolder();
  return d;
}

void prepareDealerFolder(DealerStart& d) {
  if (d.asked) d.report = datafolder::prepare(datafolder::executableFolder(), d.folder);
}

void prepareDealerFolderShowingProgress(DealerStart& d) {
  if (!d.asked) return;
  // The worker captures d and done by reference; the join at the end keeps both alive until it
  // finishes.
  std::atomic<bool> done = false;
  std::thread worker([&] {
    prepareDealerFolder(d);
    done = true;
  });
  QElapsedTimer waited;
  waited.start();
  std::unique_ptr<QProgressDialog> progress;
  while (!done) {
    // The window appears at most once, and only after kProgressAfterMs; a quicker set-up shows
    // nothing. A 0..0 range makes it a busy indicator with no cancel button.
    if (!progress && waited.elapsed() >= kProgressAfterMs) {
      progress = std::make_unique<QProgressDialog>(
          QStringLiteral("データフォルダー %1 を準備しています。しばらくお待ちください。").arg(d.folder), QString(),
          0, 0);
      progress->setWindowTitle(QStringLiteral("Lotscope"));
      progress->setCancelButton(nullptr);
      progress->setMinimumDuration(0);
      progress->show();
    }
    // Events run for up to 20 ms, then a 20 ms sleep keeps the loop from spinning while the worker
    // runs.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!done) QThread::msleep(20);
  }
  worker.join();
}

int endPrepare(const DealerStart& d) { return datafolder::printPrepared(d.folder, d.report); }

bool useDealerFolder(const DealerStart& d) {
  // A failed set-up stops the start before the folder is set or any note is shown.
  if (!d.report.ok()) {
    std::fprintf(stderr, "lotscope: %s\n", qUtf8Printable(d.report.error));
    ui::msgBox(d.report.error, ui::vbOKOnly + ui::vbCritical);
    return false;
  }
  for (const QString& note : d.report.notes) {
    std::fprintf(stderr, "lotscope: %s\n", qUtf8Printable(note));
    ui::msgBox(note, ui::vbOKOnly + ui::vbInformation);
  }
  progdir::setFolder(d.folder);
  // Whatever is written by a relative name lands in the data folder.
  QDir::setCurrent(d.folder);
  return true;
}

void setLockHook(LockHook hook) { datafolder::setLockHook(std::move(hook)); }

bool start() {
  // Only Held and Folder stop the start; Taken and Unavailable both go on to the menu.
  switch (datafolder::takeProgramLock(progdir::folder())) {
    case datafolder::Lock::Taken:
      break;
    case datafolder::Lock::Held:
      ui::msgBox(QStringLiteral("Lotscope は既に起動しています。"), ui::vbOKOnly + ui::vbInformation);
      return false;
    case datafolder::Lock::Folder:
      ui::msgBox(QString::fromUtf8(kLockIsAFolder).arg(progdir::path(QString::fromLatin1(kLockFileName))),
                 ui::vbOKOnly + ui::vbCritical);
      return false;
    case datafolder::Lock::Unavailable:
      // A read-only folder, where nothing can be saved either: the program
      // runs without the lock.
      break;
  }

  ModuleZQ::Main();
  // After the menu's first drawing, so that the start is not held up.
  const QString folder = progdir::folder();
  // A zero-delay timer fires once main's event loop runs; the folder is captured by value as it
  // was at this point.
  QTimer::singleShot(0, [folder] {
    removeLeftovers(folder);
    removeCookieLeftovers(BrowserProfile::folder());
  });
  return true;
}

int removeLeftovers(const QString& folder) { return datafolder::sweep(folder); }

int removeCookieLeftovers(const QString& browserFolder) {
  static const QString prefix =
      QStringLiteral(".") + QLatin1String(BrowserProfile::kCookieFileName) + QStringLiteral(".");
  int removed = 0;
  const QDir dir(browserFolder);
  // The cutoff is 60 seconds ago: a file changed 30 seconds ago is kept.
  const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kCookieLeftoverAgeSeconds);
  const QFileInfoList files =
      dir.entryInfoList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& fi : files) {
    // Files that match the prefix but that safefile does not call temporary are left alone.
    if (!safefile::isTemporaryName(fi.fileName())) continue;
    if (fi.lastModified() > before) continue;  // a running copy may be writing it
    if (QFile::remove(fi.filePath())) ++removed;
  }
  return removed;
}

}  // namespace app
