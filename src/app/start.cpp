#include "app/start.h"

#include "capture/BrowserProfile.h"
#include "core/ModuleZQ.h"
#include "estimate/ZQSave.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/safefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// The folder's lock, held for the program's life.
std::unique_ptr<QLockFile>& heldLock() {
  static std::unique_ptr<QLockFile> lock;
  return lock;
}

// What became of a lock file found in the lock's way.
enum class OldLock { Held, Removed, Kept };

// A running copy holds an exclusive lock (flock) on its lock file for its
// whole life, and the system releases it however the copy ends. So a lock
// file that nothing holds, whatever it says (empty, garbled by a power loss
// or a sync tool, a dead or reused process number), belongs to no running
// copy: it is removed, under that lock and only when it is still the file
// that was checked (Removed, also when it went meanwhile). Kept: it could
// not be removed (a read-only folder).
OldLock takeOverStale(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return OldLock::Removed;  // gone meanwhile
    // Unreadable to us: it names nothing we can see.
    return ::unlink(name.constData()) == 0 ? OldLock::Removed : OldLock::Kept;
  }
  OldLock result = OldLock::Kept;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Held; or the file system has no such locks, where only the lock's own
    // judgement counts.
    result = OldLock::Held;
  } else {
    struct stat opened = {};
    struct stat named = {};
    if (::fstat(fd, &opened) != 0)
      result = OldLock::Kept;
    else if (::stat(name.constData(), &named) != 0 || opened.st_dev != named.st_dev ||
             opened.st_ino != named.st_ino)
      result = OldLock::Removed;  // replaced or removed meanwhile: the lock decides again
    else if (::unlink(name.constData()) == 0)
      result = OldLock::Removed;
  }
  ::close(fd);
  return result;
}

}  // namespace

bool useDataFolderOption(const QStringList& arguments) {
  static const QString option = QStringLiteral("--data-folder");
  std::optional<QString> dir;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == option) {
      if (i + 1 >= arguments.size()) {
        std::fprintf(stderr, "lotscope: --data-folder needs a folder\n");
        return false;
      }
      dir = arguments[++i];
    } else if (a.startsWith(option + u'=')) {
      dir = a.mid(option.size() + 1);
    }
  }
  if (!dir) return true;
  const QFileInfo fi(*dir);
  if (dir->isEmpty() || !fi.isDir()) {
    std::fprintf(stderr, "lotscope: the data folder %s is not a folder\n", qUtf8Printable(*dir));
    return false;
  }
  progdir::setFolder(fi.absoluteFilePath());
  return true;
}

bool start() {
  auto lock = std::make_unique<QLockFile>(progdir::path(QString::fromLatin1(kLockFileName)));
  // No staleness by age: only an owner that is no longer running gives its
  // lock up, however long the program has run.
  lock->setStaleLockTime(0);
  bool locked = lock->tryLock(0);
  if (!locked && lock->error() == QLockFile::LockFailedError) {
    // The lock tells a killed copy's file by its process, but not one it
    // cannot read: only a running copy's hold counts.
    switch (takeOverStale(lock->fileName())) {
      case OldLock::Held:
        ui::msgBox(QStringLiteral("Lotscope は既に起動しています。"), ui::vbOKOnly + ui::vbInformation);
        return false;
      case OldLock::Removed:
        locked = lock->tryLock(0);
        if (!locked && lock->error() == QLockFile::LockFailedError) {
          // Another copy started meanwhile and holds it now.
          ui::msgBox(QStringLiteral("Lotscope は既に起動しています。"), ui::vbOKOnly + ui::vbInformation);
          return false;
        }
        break;
      case OldLock::Kept:
        break;
    }
  }
  // Otherwise the lock cannot be made (a read-only folder, where nothing
  // can be saved either, even with a killed copy's lock in it): the program
  // runs without it.
  if (locked) heldLock() = std::move(lock);

  ModuleZQ::Main();
  // After the menu's first drawing, so that the start is not held up.
  const QString folder = progdir::folder();
  QTimer::singleShot(0, [folder] {
    removeLeftovers(folder);
    removeCookieLeftovers(BrowserProfile::folder());
  });
  return true;
}

int removeLeftovers(const QString& folder) {
  int removed = 0;
  const QDir dir(folder);
  const QStringList names = dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    if (!ZQSave::isStagedPictureName(name) && !safefile::isTemporaryName(name)) continue;
    if (QFile::remove(dir.filePath(name))) ++removed;
  }
  return removed;
}

int removeCookieLeftovers(const QString& browserFolder) {
  static const QString prefix =
      QStringLiteral(".") + QLatin1String(BrowserProfile::kCookieFileName) + QStringLiteral(".");
  int removed = 0;
  const QDir dir(browserFolder);
  const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kCookieLeftoverAgeSeconds);
  const QFileInfoList files =
      dir.entryInfoList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& fi : files) {
    if (!safefile::isTemporaryName(fi.fileName())) continue;
    if (fi.lastModified() > before) continue;  // a running copy may be writing it
    if (QFile::remove(fi.filePath())) ++removed;
  }
  return removed;
}

}  // namespace app
