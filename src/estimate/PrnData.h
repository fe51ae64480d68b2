// The print-data file ZQData.vsg: the estimate just saved as a grid of 285
// columns and 2 rows of text, row 0 the item titles and row 1 the values.
// Column n is item n; items 1 to 267 are defined, columns 0 and 268 to 284
// stay empty. Stored page layouts refer to an item by its column number, so
// no item may ever move to another column.
//
// The sheet writes it after a successful save and before it shows the
// print menu: SetPrnTitle, then SavePrnData, on the same grid.
#pragma once

#include "core/ModuleZQ.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace grid {
class GridModel;
}

namespace PrnData {

constexpr int kCols = 285;
constexpr int kRows = 2;
constexpr int kLastItem = 267;

// What the print data takes from the sheet besides MitsumoriRec.
struct PrnSheetValues {
  // Item 2 "伝票ID": the number under which the sheet has just saved the
  // estimate. The stored-estimate sheet frmZQ2 gives its ACwId (shown in
  // Text2); the new-estimate sheet frmZQ gives ModuleZQ::NewMitsumoriID.
  int32_t 伝票ID = 0;
};

// The title of item n (0..284); empty for the items without one.
QString PrnTitle(int item);

// Empties every cell of the grid, sets it to 285 columns and 2 rows and
// writes the titles into row 0.
void SetPrnTitle(grid::GridModel& FGrid);

// Writes the values of `rec` into row 1 of a grid prepared by SetPrnTitle:
// the estimate number, and today's date in items 10 to 12. Cells that have
// no value are left as SetPrnTitle emptied them.
void setPrnValues(grid::GridModel& FGrid, const ModuleZQ::MitsumoriType& rec, const PrnSheetValues& sheet,
                  const QDate& today);

// Writes row 1 from ModuleZQ::MitsumoriRec, the sheet's values and the
// platform clock (clk::today()), then saves the grid as ZQData.vsg in the
// program folder (our grid-file format, through a temporary file and a
// rename, so a failure leaves the previous file whole). True when written;
// on failure kNotWrittenMessage with the estimate's number (exclamation,
// program title) and false. The sheet calls it only after the estimate has
// been saved, which the message says.
bool SavePrnData(grid::GridModel& FGrid, const PrnSheetValues& sheet);

// "%1": the estimate's number.
extern const char* const kNotWrittenMessage;

}  // namespace PrnData
