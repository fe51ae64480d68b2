// The list of stored estimates.
#pragma once

#include "platform/forms.h"

class frmZQ一覧表 : public forms::Form {
  // No Q_OBJECT: the meta-object compiler cannot take a name in Japanese.
 public:
  explicit frmZQ一覧表(QWidget* parent = nullptr);

 protected:
  bool formUnload() override;
};
