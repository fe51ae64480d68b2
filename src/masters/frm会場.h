// The venue form: a grid and two buttons; only "終了" does anything.
#pragma once

#include "platform/forms.h"
#include "platform/grid.h"

#include <QPushButton>

class frm会場 : public forms::Form {
  // No Q_OBJECT: the meta-object compiler cannot take a name in Japanese.
 public:
  explicit frm会場(QWidget* parent = nullptr);

  grid::Grid* vsF;
  QPushButton* Command2;  // "更新"
  QPushButton* Command1;  // "終了"
};
