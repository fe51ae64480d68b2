// The list of stored estimates: one row per estimate (and customer row),
// highest number first; F1/F2 sort on the current column, F3 deletes the
// selected estimate, F4 opens it in the stored-estimate sheet, F8 hands the
// list to the list printer, F10 closes. Closing shows the main menu again.
#pragma once

#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/grid.h"

#include <QPointer>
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

  // The selected estimate: the grid row it stands in (meaningful only while
  // SelID > 0) and its number; 0 means nothing is selected. The row follows
  // the estimate through a sort; after a delete nothing is selected.
  int32_t SelRow = 0;
  int32_t SelID = 0;

  // The command of button (and key F1 + Index); any other index does nothing.
  void cmdFkey_Click(int Index);

 protected:
  void formLoad() override;
  bool formUnload() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Form_KeyDown(int keyCode);
  void FGrid_Click();
  void FGrid_KeyDown(int keyCode);
  void sortCommand(bool descending);
  void deleteCommand();
  void openCommand();
  void printCommand();
  void reload();

  // The key press last looked at and where it arrived first.
  const QEvent* lastKey_ = nullptr;
  QPointer<QWidget> lastReceiver_;
};
