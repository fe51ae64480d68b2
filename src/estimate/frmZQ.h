// The estimate sheet for a new estimate: the capture fills the record and
// the lot's controls and shows it; it saves under the next free number.
// The customer page (見積先) is in front when it opens.
#pragma once

#include "estimate/ZQSheet.h"

class frmZQ : public ZQSheet {
 public:
  explicit frmZQ(QWidget* parent = nullptr);
};
