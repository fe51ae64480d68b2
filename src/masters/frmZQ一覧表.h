// The list of stored estimates.
#pragma once

#include "platform/forms.h"

class frmZQ一覧表 : public forms::Form {
  Q_OBJECT
 public:
  explicit frmZQ一覧表(QWidget* parent = nullptr);

 protected:
  bool formUnload() override;
};
