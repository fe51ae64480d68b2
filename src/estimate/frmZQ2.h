// The estimate sheet for a stored estimate: the estimate list sets ACwId
// and shows it; "印刷(保存)" saves it back under the same number.
#pragma once

#include "estimate/ZQSheet.h"

#include <cstdint>

class frmZQ2 : public ZQSheet {
 public:
  explicit frmZQ2(QWidget* parent = nullptr);

  // The number (ZQ見積.ID) of the estimate to show. Setting it only stores
  // the number; the sheet loads that estimate when it is shown.
  int32_t ACwId = 0;

  // The auction service's name at the head of the window's caption.
  static const char* const kServiceName;

  // Saves the estimate under ACwId, writes the print data and shows the
  // print menu; the sheet stays open with its number.
  void Command2_Click() override;

 protected:
  // Shows ACwId, fills the lists, sets the class defaults, loads the
  // estimate with its classes, shows it and computes the totals. An estimate that cannot be
  // loaded (no such number, or a read error) is reported and the sheet
  // closes: it never shows another estimate under this number.
  void formLoad() override;
};
