// The spreadsheet export of a grid: an .xlsx workbook, every cell as text.
#pragma once

#include "masters/GridExport.h"

class QWidget;

namespace ModuleExcel {

// Asks for a file in the save dialog (a name without an extension gets
// ".xlsx") and writes grid cell (r, c) into cell (r + 1, c + 1) of the
// workbook's sheet as text. An existing file of the chosen name is replaced
// after one question, never when it is read-only. Written to a temporary
// name and renamed.
gridexport::Outcome puf_ExcelWrite(QWidget* parent, const grid::GridModel& grid, int colCount,
                                   int rowCount);

}  // namespace ModuleExcel
