// The equipment and option name editor.
#pragma once

#include "platform/forms.h"

class frm装備選択 : public forms::Form {
  // No Q_OBJECT: the meta-object compiler cannot take a name in Japanese.
 public:
  explicit frm装備選択(QWidget* parent = nullptr);
};
