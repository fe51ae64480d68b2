#include "masters/ModuleExcel.h"

#include "platform/msgbox.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace ModuleExcel {

using gridexport::Outcome;

namespace {

// The largest sheet a workbook holds.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

// A failure of the workbook library: a cell too long for a sheet is named;
// anything else is a file that could not be written.
Outcome lxwFailure(const QString& name, lxw_error e, int err) {
  if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
    std::fprintf(stderr, "export to %s failed: %s\n", qUtf8Printable(name), lxw_strerror(e));
    std::fflush(stderr);
    return gridexport::failed(
        name, QStringLiteral("ファイル %1 に書き込めません！\r\n1 "
                             "つのセルの文字数が多すぎます（シートのセルは 32,767 文字まで）。")
                  .arg(QFileInfo(name).fileName()));
  }
  return gridexport::writeFailure(name, err, QString::fromUtf8(lxw_strerror(e)));
}

}  // namespace

Outcome puf_ExcelWrite(QWidget* parent, const grid::GridModel& grid, int colCount, int rowCount) {
  QString name = ui::getSaveFileName(parent, QStringLiteral("名前を付けて保存"),
                                     ui::proposedSavePath(QStringLiteral("DATA.xlsx")),
                                     QStringLiteral("DATA.xlsx (*.xlsx);;ALL FILE (*)"));
  if (name.isEmpty()) return gridexport::cancelled();
  // A workbook always goes under an .xlsx name, so that spreadsheet
  // programs open it without a warning; asked about that name.
  name = gridexport::withExtension(name, QStringLiteral("xlsx"));
  const int rows = gridexport::clampRows(grid, rowCount);
  const int cols = gridexport::clampCols(grid, colCount);
  if (rows > kMaxRows || cols > kMaxCols)
    return gridexport::failed(name, QStringLiteral("行または列が多すぎてシートに入りません！"));
  if (auto stop = gridexport::askBeforeWriting(name)) return *stop;

  gridexport::Progress progress(QStringLiteral("エクセルファイルへ書き出し中！"));
  // The workbook goes to a temporary name in the same folder first.
  const QFileInfo target(name);
  QTemporaryFile tmp(safefile::temporaryName(target.absoluteFilePath(), true));
  if (!tmp.open()) return gridexport::writeFailure(name, errno, tmp.errorString());
  tmp.close();
  // The new file keeps the old one's permissions, or gets the usual ones.
  tmp.setPermissions(target.exists() ? target.permissions()
                                     : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther);
  const QByteArray tmpPath = QFile::encodeName(tmp.fileName());

  lxw_workbook* wb = workbook_new(tmpPath.constData());
  if (!wb) return lxwFailure(name, LXW_ERROR_CREATING_XLSX_FILE, errno);
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  const long long total = static_cast<long long>(rows) * cols;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const QString& text = grid.text(r, c);
      if (!text.isEmpty()) {
        const lxw_error e = worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                                   text.toUtf8().constData(), nullptr);
        if (e != LXW_NO_ERROR) {
          lxw_workbook_free(wb);
          return lxwFailure(name, e, 0);
        }
      }
      progress.cell(static_cast<long long>(cols) * r + c, total);
    }
  }
  progress.cell(1, 1);
  errno = 0;
  const lxw_error e = workbook_close(wb);
  if (e != LXW_NO_ERROR) return lxwFailure(name, e, errno);
  // On the disk before it takes the old file's place.
  QString cause;
  errno = 0;
  if (!safefile::sync(tmp.fileName(), &cause)) return gridexport::writeFailure(name, errno, cause);
  // An atomic replace of the chosen file.
  if (std::rename(tmpPath.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
    return gridexport::writeFailure(name, errno, QString::fromLocal8Bit(std::strerror(errno)));
  tmp.setAutoRemove(false);
  progress.setStatus(QStringLiteral("終了しました！"));
  return {gridexport::Result::Written, name, {}};
}

}  // namespace ModuleExcel
