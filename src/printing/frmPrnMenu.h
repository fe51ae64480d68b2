// The print menu: the customer copy, the office copy, or both in turn, each
// through the layout printer frmPrnZQ shown modally on top of the menu. The
// menu stays open until "終了" or its close box.
#pragma once

#include "platform/forms.h"

#include <QPushButton>
#include <functional>

class frmPrnZQ;

class frmPrnMenu : public forms::Form {
  Q_OBJECT
 public:
  explicit frmPrnMenu(QWidget* parent = nullptr);

  QPushButton* Command1 = nullptr;  // "見積(控え)印刷": office copy
  QPushButton* Command2 = nullptr;  // "見積(提示)印刷": customer copy
  QPushButton* Command3 = nullptr;  // "終了"
  QPushButton* Command4 = nullptr;  // "見積（提示・控え）印刷": both

  // The shared layout printer with OpMode 1, modally.
  void Command1_Click();
  // The shared layout printer with OpMode 0, modally.
  void Command2_Click();
  // Unloads the menu.
  void Command3_Click();
  // A new layout printer with OpMode 0, modally; once it has closed, a
  // second new one with OpMode 1.
  void Command4_Click();

  // How the buttons show a layout printer: modally. Tests put their own here.
  static std::function<void(frmPrnZQ*)>& showPrinter();
};
