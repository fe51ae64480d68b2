/*
 * Exports a grid to a Shift-JIS text file chosen in a save dialog. puf_CSVWrite forces the chosen
 * name's extension through pf_ExtCheck and asks before writing. It then builds the whole text in
 * memory while the progress gauge follows each cell. Finally it writes the text in one call
 * through safefile.
 */
#include "masters/ModuleCSV.h"

#include "platform/msgbox.h"
#include "platform/safefile.h"
#include "platform/sjis.h"

#include <QFileInfo>
#include <cerrno>

namespace ModuleCSV {

using gridexport::Outcome;

QString pf_ExtCheck(const QString& name) { return gridexport::withExtension(name, QStringLiteral("txt")); }

Outcome puf_CSVWrite(QWidget* parent, const grid::GridModel& grid, int colCount, int rowCount) {
  const QString chosen = ui::getSaveFileName(parent, QStringLiteral("名前を付けて保存"),
                                             ui::proposedSavePath(QStringLiteral("DATA.txt")),
                                             QStringLiteral("DATA.txt (*.txt);;ALL FILE (*)"));
  if (chosen.isEmpty()) return gridexport::cancelled();
  const QString name = pf_ExtCheck(chosen);
  // Asked about the name that will be written, after its extension changed.
  if (auto stop = gridexport::askBeforeWriting(name)) return *stop;

  gridexport::Progress progress(QStringLiteral("テキストファイルへ書き出し中！"));
  const int rows = gridexport::clampRows(grid, rowCount);
  const int cols = gridexport::clampCols(grid, colCount);
  // Multiplied in long long so the cell count cannot overflow int; for example, 50,000 rows by
  // 50,000 columns is 2.5 billion.
  const long long total = static_cast<long long>(rows) * cols;
  QString text;
  for (int r = 0; r < rows; ++r) {
    text += '"';
    for (int c = 0; c < cols; ++c) {
      text += grid.text(r, c);
      text += ',';
      // The cell's position in row-major order; for example, row 2, column 3 of a 10-column grid
      // is cell 23.
      progress.cell(static_cast<long long>(cols) * r + c, total);
    }
    text += QLatin1String("\"\r\n");
  }

  QString cause;
  errno = 0;
  // errno is cleared so that writeFailure sees only this write's error.
  if (!safefile::write(name, sjis::toSjis(text), &cause)) return gridexport::writeFailure(name, errno, cause);
  progress.setStatus(QStringLiteral("終了しました！"));
  return {gridexport::Result::Written, name, {}};
}

}  // namespace ModuleCSV
