// The list of stored estimates: one row per estimate (and customer row),
// highest number first; F1/F2 sort on the current column, F3 deletes the
// selected estimate, F4 opens it in the stored-estimate sheet (the list is
// read again when the sheet saved it), F8 hands the list to the list
// printer, F10 closes. Closing shows the main menu again.
//
// The selected estimate is always the one in the grid's highlighted current
// row, whatever moved it (a click, a cursor key, a sort). At opening and
// after a delete no cell is current and nothing is selected; the first
// cursor key moves to the first row.
#pragma once

#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/grid.h"

#include <QPushButton>
#include <array>
#include <cstdint>

class frmZQ一覧表 : public forms::Form {
  // No Q_OBJECT: the meta-object compiler cannot take a name in Japanese.
 public:
  explicit frmZQ一覧表(QWidget* parent = nullptr);
  ~frmZQ一覧表() override;

  grid::Grid* FGrid;
  ctl::Panel3D* SSPFkey;
  std::array<QPushButton*, 10> cmdFkey{};

  // The selected estimate: the grid's current row while it is highlighted
  // (meaningful only while SelID > 0) and the number in its column 20; 0
  // means nothing is selected.
  int32_t SelRow = 0;
  int32_t SelID = 0;

  // The command of button (and key F1 + Index); any other index does nothing.
  void cmdFkey_Click(int Index);

 protected:
  void formLoad() override;
  bool formUnload() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The command of an F key (a key code 112 to 121) that has one; whether
  // one ran.
  bool Form_KeyDown(int keyCode);
  // The grid's current cell or its highlight changed: the selection follows.
  void FGrid_RowColChange();
  void sortCommand(bool descending);
  void deleteCommand();
  void openCommand();
  void printCommand();
  // Reads the list again in number order, with no current cell.
  void reload();
  // No current cell, nothing highlighted, nothing selected.
  void clearCurrent();

  // The last F1/F2 sort since the list was read in number order: its column
  // and direction (column -1: none).
  struct Sort {
    int col = -1;
    bool descending = true;
  } lastSort_;
};
