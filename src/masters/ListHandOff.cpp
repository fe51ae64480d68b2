/*
 * Writes the two files that hand the list to the list printer, and holds the hook that opens that
 * printer. writeAll writes TITL.DAT with the fixed title, then hyou.vsg from the grid, and stops
 * at the first failure. It reports that failure on standard error and in a message box.
 * showPrintAll runs whatever hook setPrintAll stored.
 */
#include "masters/ListHandOff.h"

#include "masters/GridExport.h"
#include "platform/gridfile.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/sjis.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ListHandOff {

namespace {
PrintAllHook& hook() {
  // A function-local static, so setPrintAll and showPrintAll share one hook that already exists on
  // its first use.
  static PrintAllHook h;
  return h;
}
}  // namespace

QString kTitle() { return QStringLiteral("ZQ登録一覧表"); }

QString titlPath() { return progdir::path(QStringLiteral("TITL.DAT")); }
QString hyouPath() { return progdir::path(QStringLiteral("hyou.vsg")); }

bool writeTitl(const QString& title) {
  return sjis::writeTextFile(titlPath(), u'"' + title + QStringLiteral("\"\r\n"));
}

bool writeHyou(const grid::GridModel& m) { return grid::saveGrid(m, hyouPath()); }

bool writeAll(const grid::GridModel& m) {
  QString failed;
  // Cleared first, so an earlier call's errno is not reported as the cause; a failure that leaves
  // it 0 prints "unknown error".
  errno = 0;
  if (!writeTitl(kTitle()))
    failed = titlPath();
  else if (!writeHyou(m))
    failed = hyouPath();
  if (failed.isEmpty()) return true;
  const int err = errno;
  std::fprintf(stderr, "list hand-off to %s failed: %s\n", qUtf8Printable(failed),
               err ? std::strerror(err) : "unknown error");
  std::fflush(stderr);
  ui::msgBox(QStringLiteral("一覧表印刷用のファイルを書き込めませんでした！\r\n%1\r\n%2")
                 .arg(QFileInfo(failed).fileName(), gridexport::writeFailureCause(failed, err)),
             ui::vbOKOnly + ui::vbCritical);
  return false;
}

void setPrintAll(PrintAllHook h) { hook() = std::move(h); }

void showPrintAll() {
  if (hook()) {
    hook()();
    return;
  }
  ui::msgBox(QStringLiteral("一覧表印刷を開けません！"), ui::vbOKOnly + ui::vbExclamation);
}

}  // namespace ListHandOff
