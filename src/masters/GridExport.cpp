#include "masters/GridExport.h"

#include "masters/frmGage.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>

namespace gridexport {

bool isReadOnly(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.exists()) return false;
  // The owner's write bit, not access(): a superuser could write anyway.
  return !(fi.permissions() & QFileDevice::WriteOwner);
}

bool mayReplace(const QString& path) {
  if (!QFileInfo::exists(path)) return true;
  return ui::msgBox(QStringLiteral("%1 は既にあります。\r\n置き換えますか？").arg(QFileInfo(path).fileName()),
                    ui::vbYesNo + ui::vbExclamation) == ui::vbYes;
}

Outcome readOnlyFailure(const QString& path) {
  return failed(path, QStringLiteral("ファイル %1 は読み取り専用のため置き換えられません！")
                          .arg(QFileInfo(path).fileName()));
}

Progress::Progress(const QString& status) : gage_(new frmGage(QApplication::activeWindow())) {
  gage_->setProgress(0);
  gage_->setStatus(status);
  gage_->showModeless();
  gage_->repaint();
}

Progress::~Progress() {
  gage_->unload();
}

void Progress::cell(long long k, long long total) {
  if (total <= 0) return;
  gage_->setProgress(static_cast<int>(static_cast<double>(k) / static_cast<double>(total) * 100.0));
}

void Progress::setStatus(const QString& text) { gage_->setStatus(text); }

int clampRows(const grid::GridModel& g, int rows) { return std::clamp(rows, 0, g.rows()); }
int clampCols(const grid::GridModel& g, int cols) { return std::clamp(cols, 0, g.cols()); }

}  // namespace gridexport
