// The progress window of the grid exporters: a status text and a bar from
// 0 to 100, shown beside the form that exports.
#pragma once

#include "platform/controls.h"
#include "platform/forms.h"

#include <QLabel>
#include <QProgressBar>

class frmGage : public forms::Form {
 public:
  explicit frmGage(QWidget* parent = nullptr);

  ctl::Panel3D* SSPanel1;
  QLabel* lbl_Mess;
  QProgressBar* ProgressBar1;

  // Sets the bar and repaints the window at once (the export does not
  // return to the event loop until it ends).
  void setProgress(int percent);
  void setStatus(const QString& text);
};
