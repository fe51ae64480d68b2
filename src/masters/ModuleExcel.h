// The spreadsheet export of a grid: an .xlsx workbook, every cell as text.
#pragma once

#include "masters/GridExport.h"

class QWidget;

namespace ModuleExcel {

// Asks for a file in the save dialog (a name whose last extension is not
// "xlsx" in any letter case gets ".xlsx" in its place, or appended when it
// has none) and writes grid cell (r, c) into cell (r + 1, c + 1) of the
// workbook's sheet as text. Before writing, one question about that name:
// create it, or replace the file there (never a read-only one). Written to
// a temporary name and renamed. A failure says its cause in Japanese.
gridexport::Outcome puf_ExcelWrite(QWidget* parent, const grid::GridModel& grid, int colCount, int rowCount);

}  // namespace ModuleExcel
