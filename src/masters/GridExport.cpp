/*
 * Shared by the grid exporters: fixing a file's extension, the checks and single question before
 * writing, wording a failure from an error number or from what the folder shows, and a progress
 * window tied to an object's lifetime. askBeforeWriting runs before anything is written;
 * writeFailure runs after a write fails.
 */
#include "masters/GridExport.h"

#include "masters/frmGage.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/statvfs.h>
#include <unistd.h>

namespace gridexport {

QString withExtension(const QString& name, const QString& ext) {
  const qsizetype slash = name.lastIndexOf('/');
  const qsizetype dot = name.lastIndexOf('.');
  // A point at or before the first character of the name begins no extension. With ext "csv",
  // "dir.x/name" gives "dir.x/name.csv" and ".hidden" gives ".hidden.csv". "a.CSV" stays as it is,
  // "a.txt" gives "a.csv" and "a." gives "a.csv".
  if (dot <= slash + 1) return name + '.' + ext;
  if (QStringView(name).mid(dot + 1).compare(ext, Qt::CaseInsensitive) == 0) return name;
  return name.left(dot + 1) + ext;
}

bool isReadOnly(const QString& path) {
  const QFileInfo fi(path);
  // A missing file is not read-only, so it may be created.
  if (!fi.exists()) return false;
  // The owner's write bit, not access(): a superuser could write anyway.
  return !(fi.permissions() & QFileDevice::WriteOwner);
}

namespace {

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

Outcome failure(const QString& path, const QString& cause) {
  return failed(path, QStringLiteral("ファイル %1 に書き込めません！\r\n%2").arg(fileName(path), cause));
}

QString causeOf(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("ディスクがいっぱいです。");
    case EACCES:
    case EPERM:
      return QStringLiteral("保存先に書き込む権限がありません。");
    case EROFS:
      return QStringLiteral("保存先は読み取り専用です。");
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("保存先のフォルダがありません。");
    case EISDIR:
      return QStringLiteral("同じ名前のフォルダがあります。");
    case ENAMETOOLONG:
      return QStringLiteral("ファイル名が長すぎます。");
    case EFBIG:
      return QStringLiteral("ファイルが大きすぎます。");
    case EIO:
      return QStringLiteral("ディスクの読み書き中にエラーが発生しました。");
    default:
      return {};
  }
}

// What the file's folder shows about a failure whose cause is not known.
int diagnose(const QString& path) {
  // The checks run in order: a missing folder, a folder with the file's name, a read-only file
  // system, no blocks free to an unprivileged user, then a folder that cannot be written. 0 means
  // nothing was found. When statvfs fails, the two file-system checks are skipped.
  const QFileInfo fi(path);
  const QFileInfo folder(fi.absolutePath());
  if (!folder.exists() || !folder.isDir()) return ENOENT;
  if (fi.isDir()) return EISDIR;
  const QByteArray dir = QFile::encodeName(folder.absoluteFilePath());
  struct statvfs vfs {};
  if (::statvfs(dir.constData(), &vfs) == 0) {
    if (vfs.f_flag & ST_RDONLY) return EROFS;
    if (vfs.f_bavail == 0) return ENOSPC;
  }
  if (::access(dir.constData(), W_OK) != 0) return EACCES;
  return 0;
}

Outcome readOnlyFailure(const QString& path) {
  return failed(path,
                QStringLiteral("ファイル %1 は読み取り専用のため置き換えられません！").arg(fileName(path)));
}

}  // namespace

std::optional<Outcome> askBeforeWriting(const QString& path) {
  const QFileInfo fi(path);
  // Only a missing folder or a folder with the file's name stops the export before the question. A
  // full disk or a missing permission found by diagnose is not reported here.
  if (const int err = diagnose(path); err == ENOENT || err == EISDIR) return failure(path, causeOf(err));
  if (isReadOnly(path)) return readOnlyFailure(path);
  const bool exists = fi.exists();
  const QString ask = exists ? QStringLiteral("%1 は既にあります。\r\n置き換えますか？")
                             : QStringLiteral("%1 は存在しません。\r\n作成しますか？");
  // Replacing a file is not done by a mere Enter: いいえ is the default.
  const int style =
      exists ? ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2 : ui::vbYesNo + ui::vbQuestion;
  // Any answer other than Yes cancels. nullopt means the caller may go on and write.
  if (ui::msgBox(ask.arg(fi.fileName()), style) != ui::vbYes) return cancelled();
  return std::nullopt;
}

QString writeFailureCause(const QString& path, int err) {
  // The cause comes from the given error number, then from the folder's diagnosis, then from the
  // plain fallback text, so the message never lacks a cause.
  QString cause = causeOf(err);
  if (cause.isEmpty()) cause = causeOf(diagnose(path));
  if (cause.isEmpty()) cause = QStringLiteral("ファイルを書き込めませんでした。");
  return cause;
}

Outcome writeFailure(const QString& path, int err, const QString& detail) {
  std::fprintf(stderr, "export to %s failed (%d): %s\n", qUtf8Printable(path), err, qUtf8Printable(detail));
  std::fflush(stderr);
  return failure(path, writeFailureCause(path, err));
}

Progress::Progress(const QString& status) : gage_(new frmGage(QApplication::activeWindow())) {
  gage_->setProgress(0);
  gage_->setStatus(status);
  gage_->showModeless();
  gage_->repaint();
}

Progress::~Progress() { gage_->unload(); }

void Progress::cell(long long k, long long total) {
  // A total of zero or less leaves the bar where it is. Otherwise the percentage is truncated: k =
  // 50 and total = 200 give 25.
  if (total <= 0) return;
  gage_->setProgress(static_cast<int>(static_cast<double>(k) / static_cast<double>(total) * 100.0));
}

void Progress::setStatus(const QString& text) { gage_->setStatus(text); }

// std::clamp needs its upper bound to be at least 0, so the grid's counts must not be negative.
int clampRows(const grid::GridModel& g, int rows) { return std::clamp(rows, 0, g.rows()); }
int clampCols(const grid::GridModel& g, int cols) { return std::clamp(cols, 0, g.cols()); }

}  // namespace gridexport
