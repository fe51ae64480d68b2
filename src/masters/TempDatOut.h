// The name-list file TEMP.DAT: the rows of the estimate list written as
// five quoted fields each (listing number, maker, an empty field, the kept
// part of the name or nothing, the customer name with its company-form mark
// shortened to one sign). Nothing in the program calls these yet.
#pragma once

#include "platform/grid.h"

#include <QString>

namespace TempDatOut {

// A customer name with its company-form mark ("(有)", "（有）", "(株)",
// "（株）") shortened to "㈲" or "㈱"; `kept` is the rest of the name when
// a mark was shortened, empty otherwise.
struct Shortened {
  QString name;
  QString kept;
};
Shortened shortenMark(const QString& name);

// <current directory>/TEMP.DAT.
QString path();

// Writes TEMP.DAT from rows 1 onwards of the list grid (replacing an earlier
// file whole); the fourth field stays empty in TempDatOut and holds the kept
// part of the name in TempDatOut2. Returns the number of lines written;
// with none, "データがありません！" is shown and the file stays empty.
// Throws std::runtime_error when the file cannot be written.
int TempDatOut(const grid::GridModel& m);
int TempDatOut2(const grid::GridModel& m);

}  // namespace TempDatOut
