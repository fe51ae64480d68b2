// The estimate list's procedures: the list query and its one-pass fill into
// the grid's model, the grid's layout, the sort and the delete of one
// estimate. The list form moves values between these and its controls.
#pragma once

#include "platform/grid.h"

#include <QString>
#include <array>
#include <cstdint>

namespace ZQ一覧表 {

constexpr int kCols = 23;   // columns 21 and 22 have no header and no data
constexpr int kIdCol = 20;  // hidden: the estimate number

// Header text and width (twips) of columns 0 to 20.
struct Column {
  const char* header;
  int width;
};
const std::array<Column, 21>& columns();

// The list statement: every estimate with its customer rows, highest
// number first.
QString listSql();

// Empties the grid and lays it out: the header row and one empty data row,
// 23 columns, widths, headers, column 20 hidden; the current cell ends at
// row 0, column 20.
void FGridSettei(grid::Grid& g);

// Runs the list query on ZQD97.db and fills the rows under the header in
// one pass, drawing suspended. On any error "pf_伝票Set_Err" is shown and
// the fill ends; rows already written stay. Returns the number of rows
// written.
int pf_伝票Set(grid::GridModel& m);

// Deletes estimate `id` from ZQ見積, ZQ顧客, D下取, D仕様, D加修, D装備,
// D費用 and D区分 (where the database has it) in one transaction. On
// failure nothing is deleted, a message says so, and the result is false.
bool pf_伝票Del(int32_t id);

// The number of a cell: its text read as a whole number; an empty cell or
// a text that is no number (or does not fit 32 bits) gives 0.
int32_t cellNumber(const QString& text);

// Sorts the data rows by a column (numbers as numbers, texts as text).
void sortList(grid::GridModel& m, int col, bool descending);

}  // namespace ZQ一覧表
