// The equipment and option name editor.
#pragma once

#include "platform/forms.h"

class frm装備選択 : public forms::Form {
  Q_OBJECT
 public:
  explicit frm装備選択(QWidget* parent = nullptr);
};
