// The program's own browser for the auction site.
#pragma once

#include "platform/forms.h"

class frmBrowser : public forms::Form {
  Q_OBJECT
 public:
  explicit frmBrowser(QWidget* parent = nullptr);

 protected:
  void formLoad() override;
  bool formUnload() override;
};
