#include "platform/safefile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace safefile {

namespace {

constexpr char kMark[] = ".tmp-lotscope-";
constexpr int kRandomChars = 6;

QString describe(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Records a failure with errno `err`; always false.
bool fail(const QString& path, int err, QString* error) {
  const QString cause = describe(err);
  if (error) *error = cause;
  qWarning().noquote() << QStringLiteral("cannot write %1: %2").arg(path, cause);
  errno = err;  // for callers that word the failure by its cause
  return false;
}

mode_t modeOf(QFileDevice::Permissions p) {
  mode_t m = 0;
  if (p & QFileDevice::ReadOwner) m |= S_IRUSR;
  if (p & QFileDevice::WriteOwner) m |= S_IWUSR;
  if (p & QFileDevice::ExeOwner) m |= S_IXUSR;
  if (p & QFileDevice::ReadGroup) m |= S_IRGRP;
  if (p & QFileDevice::WriteGroup) m |= S_IWGRP;
  if (p & QFileDevice::ExeGroup) m |= S_IXGRP;
  if (p & QFileDevice::ReadOther) m |= S_IROTH;
  if (p & QFileDevice::WriteOther) m |= S_IWOTH;
  if (p & QFileDevice::ExeOther) m |= S_IXOTH;
  return m;
}

// Writes every byte, going on after a short write or an interruption.
bool writeAll(int fd, const QByteArray& data) {
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(std::min<qsizetype>(left, 1 << 30)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

FolderSyncHook& folderSyncHook() {
  static FolderSyncHook hook;
  return hook;
}

}  // namespace

bool syncFolder(const QString& folder) {
  if (folderSyncHook()) folderSyncHook()(folder);
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // EINVAL: a file system that has no such sync (its entries are kept as
  // they are written).
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

void setFolderSyncHook(FolderSyncHook hook) { folderSyncHook() = std::move(hook); }

QString temporaryName(const QString& target, bool placeholder) {
  const QFileInfo info(target);
  QString suffix;
  if (placeholder) {
    suffix = QString(kRandomChars, u'X');
  } else {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < kRandomChars; ++i)
      suffix += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
  }
  return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1String(kMark) + suffix;
}

bool isTemporaryName(const QString& fileName) {
  static const QRegularExpression form(QStringLiteral("^\\..+\\.tmp-lotscope-[A-Za-z0-9]{6}\\z"),
                                       QRegularExpression::DotMatchesEverythingOption);
  return form.match(fileName).hasMatch();
}

bool write(const QString& path, const QByteArray& data, QString* error,
           std::optional<QFileDevice::Permissions> permissions) {
  const QFileInfo info(path);
  if (path.isEmpty() || info.fileName().isEmpty()) return fail(path, EINVAL, error);
  const QByteArray target = QFile::encodeName(info.absoluteFilePath());

  // What the new file's permissions will be, and whether the old file may
  // be replaced at all.
  struct stat old {};
  const bool exists = ::stat(target.constData(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return fail(path, EISDIR, error);
  if (exists && ::access(target.constData(), W_OK) != 0) return fail(path, errno, error);
  std::optional<mode_t> mode;
  if (permissions)
    mode = modeOf(*permissions);
  else if (exists)
    mode = old.st_mode & 0777;

  // A new temporary name; with no mode to keep it is created as any new
  // file is (0666 less the umask), otherwise its owner's alone until it has
  // its final permissions.
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = QFile::encodeName(temporaryName(info.absoluteFilePath()));
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? S_IRUSR | S_IWUSR : 0666);
    if (fd < 0 && errno != EEXIST) return fail(path, errno, error);
  }
  if (fd < 0) return fail(path, EEXIST, error);

  const auto abandon = [&](int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.constData());
    return fail(path, err, error);
  };
  if (mode && ::fchmod(fd, *mode) != 0) return abandon(errno);
  if (!writeAll(fd, data)) return abandon(errno);
  if (::fsync(fd) != 0) return abandon(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errno);
  if (::rename(temp.constData(), target.constData()) != 0) return abandon(errno);
  // The rename itself is kept by syncing the folder; a failure there leaves
  // the new file in place all the same, so it is not reported.
  syncFolder(info.absolutePath());
  return true;
}

bool sync(const QString& path, QString* error) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(path, errno, error);
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(path, err, error);
  }
  ::close(fd);
  return true;
}

}  // namespace safefile
