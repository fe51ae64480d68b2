// The text export of a grid: one quoted line per row, Shift-JIS, CR LF.
#pragma once

#include "masters/GridExport.h"

class QWidget;

namespace ModuleCSV {

// Asks for a file in the save dialog and writes rows 0 to rowCount - 1 and
// columns 0 to colCount - 1 of the grid: each line is a double quote, every
// cell's text followed by a comma, a double quote. The chosen name's last
// extension becomes .txt; before writing, one question about that name:
// create it, or replace the file there (never a read-only one). The file is
// written to a temporary name and renamed. A failure says its cause in
// Japanese.
gridexport::Outcome puf_CSVWrite(QWidget* parent, const grid::GridModel& grid, int colCount, int rowCount);

// The file name with its last extension made "txt" (gridexport::withExtension).
QString pf_ExtCheck(const QString& name);

}  // namespace ModuleCSV
