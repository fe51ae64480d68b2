// Our grid file format: the saving and loading of a grid model
// (saveGrid, loadGrid) and the error a file that cannot be loaded raises.
#pragma once

#include <QString>
#include <stdexcept>

namespace grid {

class GridModel;

// Thrown by loadGrid for a file of another format or version, or damaged.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Our grid file: UTF-8 text; a first line naming the format, its version,
// the row and column counts and the fixed rows and columns; then one line per
// row with the cells separated by tabs (tab, CR, LF and backslash escaped as
// \t, \r, \n and \\); then the column widths, the row heights and (from
// version 2 on) which columns are hidden. Written to a temporary file and
// renamed. saveGrid writes version 3 and returns false when the file cannot
// be written; loadGrid reads versions 1 to 3 and throws FormatError, with a
// Japanese message, for another format or version, a damaged file, or a file
// that cannot be read. Versions 1 and 2 are Shift-JIS, where the yen sign
// and the backslash share a byte: there both start an escape (a version 1
// file has no hidden columns). From version 3 every character survives and
// the yen sign is an ordinary one.
bool saveGrid(const GridModel& m, const QString& path);
void loadGrid(GridModel& m, const QString& path);

}  // namespace grid
