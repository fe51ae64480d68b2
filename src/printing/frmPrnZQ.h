// The layout printer: prints the estimate in ZQData.vsg through the layout
// of one copy (OpMode 0 the customer copy, 1 the office copy).
//
// For now it is only the window: it records the copy it was opened for and
// closes itself as soon as it is shown; nothing is printed yet.
#pragma once

#include "platform/forms.h"

#include <cstdint>
#include <vector>

class frmPrnZQ : public forms::Form {
  Q_OBJECT
 public:
  explicit frmPrnZQ(QWidget* parent = nullptr);

  // 0 customer copy, 1 office copy; set before the form loads.
  int16_t OpMode = 0;

  // The OpMode of every load, in order (what was opened, for tests and
  // diagnostics).
  static std::vector<int16_t>& openedModes();

 protected:
  void formLoad() override;
};
