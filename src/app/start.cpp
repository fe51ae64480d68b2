#include "app/start.h"

#include "capture/BrowserProfile.h"
#include "core/ModuleZQ.h"
#include "estimate/ZQSave.h"
#include "platform/database.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/safefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// How long a lock file that nothing holds is left alone while it is empty
// or this young: a copy that is starting has created it and is about to
// lock it.
constexpr int kLockSettleMs = 3000;

const char* const kLockIsAFolder =
    "ロックファイル %1 がフォルダになっているため、Lotscope を起動できません。\n"
    "このフォルダを別の場所へ移すか削除してから、もう一度起動してください。";

LockHook& lockHook() {
  static LockHook hook;
  return hook;
}

// Whether the file open at `fd` is still the one at `path` (not removed or
// replaced meanwhile); `opened` gets its status.
bool stillNamed(int fd, const QByteArray& path, struct stat* opened = nullptr) {
  struct stat o = {};
  struct stat named = {};
  if (::fstat(fd, &o) != 0 || ::lstat(path.constData(), &named) != 0) return false;
  if (opened) *opened = o;
  return o.st_dev == named.st_dev && o.st_ino == named.st_ino;
}

// The folder's lock, held for the program's life: an exclusive lock (flock)
// on the lock file, which the system releases however the program ends. On
// a normal end the file is removed while it is still held.
struct HeldLock {
  int fd = -1;
  QByteArray path;
  ~HeldLock() {
    if (fd < 0) return;
    if (stillNamed(fd, path)) ::unlink(path.constData());
    ::close(fd);
  }
};

HeldLock& heldLock() {
  static HeldLock lock;
  return lock;
}

// What the lock's owner writes in it: its process, the program, the
// machine (for a reader; only the hold counts).
QByteArray lockContent() {
  return QByteArray::number(static_cast<qint64>(::getpid())) + "\nLotscope\n" +
         QSysInfo::machineHostName().toUtf8() + '\n';
}

// Whether the lock file open at `fd` names a process of this machine that
// has ended: a killed copy's file, not one that a copy is still making (its
// maker is alive). Only shortens the wait; the hold alone tells a running
// copy.
bool namesAnEndedProcess(int fd) {
  char buf[512];
  const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  if (n <= 0) return false;
  const QList<QByteArray> lines = QByteArray(buf, n).split('\n');
  bool ok = false;
  const qint64 pid = lines.value(0).toLongLong(&ok);
  if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  if (lines.size() < 3 || lines[2] != QSysInfo::machineHostName().toUtf8()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

enum class Lock { Taken, Held, Folder, Unavailable };

// Takes the lock at `path` (the descriptor in `fd`). A lock file that no
// running copy holds belongs to none, whatever it says (empty, garbled, a
// dead or reused process number): it is taken over, under the lock and only
// when it is still the file that was looked at, except while it is empty or
// younger than kLockSettleMs, when it is looked at again until it is older
// (a copy that is starting has created it and not yet locked it), unless
// it names a process of this machine that has ended. Anything
// at the lock's name other than a file or a folder (a link, dangling or
// not) is no copy's lock, whose file is always created by its own name: it
// is replaced. Folder: a folder stands at the name. Unavailable: the lock
// cannot be made (a read-only folder, with or without a killed copy's lock
// in it).
Lock takeLock(const QByteArray& path, int& fd) {
  QElapsedTimer waited;
  waited.start();
  for (int round = 0; round < 1000; ++round) {
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (lockHook()) lockHook()();
      // Waits: a copy that looks at the file holds it only for a moment.
      if (::flock(fd, LOCK_EX) != 0) {
        ::unlink(path.constData());
        ::close(fd);
        fd = -1;
        return Lock::Unavailable;  // a file system without such locks
      }
      if (!stillNamed(fd, path)) {
        ::close(fd);  // taken over meanwhile: look again
        fd = -1;
        continue;
      }
      const QByteArray content = lockContent();
      if (::write(fd, content.constData(), static_cast<size_t>(content.size())) < 0) {
        // Held all the same; the content only informs.
      }
      return Lock::Taken;
    }
    if (errno != EEXIST) return Lock::Unavailable;
    struct stat found = {};
    if (::lstat(path.constData(), &found) != 0) continue;  // gone meanwhile
    if (S_ISDIR(found.st_mode)) return Lock::Folder;
    if (!S_ISREG(found.st_mode)) {
      if (::unlink(path.constData()) != 0 && errno != ENOENT) return Lock::Unavailable;
      continue;
    }
    const int other = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (other < 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      // Unreadable to us: it names nothing we can see.
      if (::unlink(path.constData()) == 0 || errno == ENOENT) continue;
      return Lock::Unavailable;
    }
    if (::flock(other, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(other);
      // Held; a file system without such locks cannot tell: the program
      // runs without the lock there, as in a read-only folder.
      return err == EWOULDBLOCK ? Lock::Held : Lock::Unavailable;
    }
    struct stat opened = {};
    if (!stillNamed(other, path, &opened)) {
      ::close(other);  // replaced meanwhile: look again
      continue;
    }
    const qint64 ageMs = QDateTime::currentMSecsSinceEpoch() -
                         (qint64(opened.st_mtim.tv_sec) * 1000 + opened.st_mtim.tv_nsec / 1000000);
    if ((opened.st_size == 0 || (ageMs < kLockSettleMs && !namesAnEndedProcess(other))) &&
        waited.elapsed() < 2 * kLockSettleMs) {
      ::close(other);
      QThread::msleep(100);
      continue;
    }
    const bool removed = ::unlink(path.constData()) == 0 || errno == ENOENT;
    ::close(other);
    if (!removed) return Lock::Unavailable;  // a read-only folder: kept as it is
  }
  return Lock::Unavailable;
}

// The picture names (without folder) that stored estimates hold, read from
// the folder's estimate database; none when it has no database. Nothing
// when it cannot be read.
std::optional<QSet<QString>> storedPictureNames(const QString& folder) {
  QSet<QString> names;
  const QString file = QDir(folder).filePath(QStringLiteral("ZQD97.db"));
  if (!QFileInfo::exists(file)) return names;
  try {
    db::Database d(file);
    db::Statement st = d.prepare(
        QStringLiteral("SELECT \"画像ファイル名\" FROM \"ZQ見積\" WHERE \"画像ファイル名\" IS NOT NULL"));
    while (st.step()) {
      // Stored paths are whole and may name an earlier folder: the name counts.
      const QString stored = st.value(0).toText();
      names.insert(stored.mid(std::max(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\')) + 1));
    }
  } catch (...) {
    return std::nullopt;
  }
  return names;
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

void setLockHook(LockHook hook) { lockHook() = std::move(hook); }

bool start() {
  const QString path = progdir::path(QString::fromLatin1(kLockFileName));
  int fd = -1;
  switch (takeLock(QFile::encodeName(path), fd)) {
    case Lock::Taken:
      heldLock().fd = fd;
      heldLock().path = QFile::encodeName(path);
      break;
    case Lock::Held:
      ui::msgBox(QStringLiteral("Lotscope は既に起動しています。"), ui::vbOKOnly + ui::vbInformation);
      return false;
    case Lock::Folder:
      ui::msgBox(QString::fromUtf8(kLockIsAFolder).arg(path), ui::vbOKOnly + ui::vbCritical);
      return false;
    case Lock::Unavailable:
      // A read-only folder, where nothing can be saved either: the program
      // runs without the lock.
      break;
  }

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
  const QFileInfoList files =
      dir.entryInfoList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  // Staged pictures by the file they stand for.
  QMap<QString, QFileInfoList> staged;
  for (const QFileInfo& fi : files) {
    const QString target = ZQSave::stagedPictureTarget(fi.fileName());
    if (!target.isEmpty())
      staged[target] << fi;
    else if (safefile::isTemporaryName(fi.fileName()) && QFile::remove(fi.filePath()))
      ++removed;
  }
  if (staged.isEmpty()) return removed;
  // A save stopped after its commit: the stored estimate's picture is still
  // under its staged name, and takes its place now (the newest, when
  // several stand for one name), whatever stands there. Nothing is removed
  // while the estimates cannot be read.
  const std::optional<QSet<QString>> stored = storedPictureNames(folder);
  if (!stored) return removed;
  bool placed = false;
  for (auto it = staged.begin(); it != staged.end(); ++it) {
    QFileInfoList& list = it.value();
    if (stored->contains(it.key())) {
      std::stable_sort(list.begin(), list.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
      });
      const QByteArray from = QFile::encodeName(list.front().filePath());
      const QByteArray to = QFile::encodeName(dir.filePath(it.key()));
      if (::rename(from.constData(), to.constData()) == 0) placed = true;
      list.removeFirst();
    }
    for (const QFileInfo& fi : list)
      if (QFile::remove(fi.filePath())) ++removed;
  }
  if (placed || removed > 0) safefile::syncFolder(folder);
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
