// The estimate sheet for a new estimate: the capture fills the record and
// the lot's controls and shows it; it saves under the next free number.
// The customer page (見積先) is in front when it opens.
//
// It shares every reaction of the sheet. Its own start (number, lot,
// picture) and its "印刷(保存)", which runs ZQSheet::SaveAndPrint with its
// number, SaveMode::New and the lot's picture, belong to the capture; until
// then its "印刷(保存)" does nothing.
#pragma once

#include "estimate/ZQSheet.h"

class frmZQ : public ZQSheet {
 public:
  explicit frmZQ(QWidget* parent = nullptr);
};
