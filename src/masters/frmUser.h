// The company settings.
#pragma once

#include "platform/forms.h"

class frmUser : public forms::Form {
  Q_OBJECT
 public:
  explicit frmUser(QWidget* parent = nullptr);

  // Set while the settings are open and accepted; cleared when the form unloads.
  static inline bool USEROK = false;

 protected:
  bool formUnload() override;
};
