#include "masters/ListHandOff.h"

#include "platform/gridfile.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/sjis.h"

namespace ListHandOff {

namespace {
PrintAllHook& hook() {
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
  if (!writeTitl(kTitle()))
    failed = titlPath();
  else if (!writeHyou(m))
    failed = hyouPath();
  if (failed.isEmpty()) return true;
  ui::msgBox(QStringLiteral("一覧表印刷用のファイルを書き込めませんでした！\r\n%1").arg(failed),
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
