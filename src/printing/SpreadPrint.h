// The list printer's print engine: what a print needs besides the sheet,
// the paging of the sheet's rows and columns, and the drawing of the sheet
// with its header and footer over the pages of a print document.
#pragma once

#include "printing/ModuleSpread.h"

#include <QString>
#include <stdexcept>
#include <vector>

class QPrinter;
class QSizeF;

namespace ModulePrnter {
class PrintDocument;
}

namespace ModuleSpread {

// What a print needs besides the sheet.
struct PrintJob {
  QString header, footer;  // code strings
  QString title, date;     // literal texts of the marks
  SpreadPrnRecord settings;
  int orientation = 0;  // 1 portrait, 2 landscape, 0 the printer's own
};

// One page of the table: its sheet rows and columns (inclusive; a last
// before its first when there is none), besides the headers.
struct PageSpan {
  int firstRow, lastRow, firstCol, lastCol;
};

class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The job's name, orientation (when set) and colour onto the printer,
// before its document begins.
void preparePrinter(QPrinter& printer, const PrintJob& job);
// Draws the sheet into a begun document (a painter in twips from the
// printable area's corner; `page` is that area's size in twips): rows flow
// down the page, columns that do not fit continue on further pages (across
// first, then down), the column headers repeat on every page and the row
// headers on every page across while their switches are on; a row is never
// split over two pages. The header and footer are drawn on every page.
// Returns the page count; throws PrintError when the margins leave no room
// or a page cannot be started (the caller drops the document).
int printSheet(ModulePrnter::PrintDocument& doc, const QSizeF& page, const Sheet& sheet, const PrintJob& job);

// The pages of a sheet for a body of the given size in twips (what
// printSheet lays out).
std::vector<PageSpan> paginate(const Sheet& sheet, const SpreadPrnRecord& s, double bodyWidth,
                               double bodyHeight);

}  // namespace ModuleSpread
