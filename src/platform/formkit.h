// Small builders for a form's controls: each makes one control, names it,
// and places it at a twip rectangle. Forms laid out on a grid of screen
// pixels build through a PixelGrid holding their usual control heights.
#pragma once

#include "platform/twips.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace ctl {
class NumberBox;
class PlainLabel;
}  // namespace ctl

namespace grid {
class Grid;
}

namespace formkit {

// A rectangle given in pixels of the layout grid (15 twips to a pixel).
constexpr twips::Rect px(double x, double y, double width, double height) {
  return {x * twips::kPerPixel, y * twips::kPerPixel, width * twips::kPerPixel, height * twips::kPerPixel};
}
inline void place(QWidget* w, const twips::Rect& r) { twips::place(w, r.left, r.top, r.width, r.height); }
// Places a widget at a pixel-grid position and size.
inline void at(QWidget* w, double x, double y, double width, double height) {
  place(w, px(x, y, width, height));
}

// The object name of a control array's member: "Name_3".
QString indexed(const char* name, int index);

// A command button; its caption is also its accessible name.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const twips::Rect& r);

// A caption beside a control: plain text and the control's buddy. It
// names the control for assistive tools unless the control has a name of
// its own; beside a label that shows a value, it becomes that label's
// description (the label's name is the value it shows).
QLabel* caption(QWidget* parent, const QString& name, const QString& text, QWidget* buddy,
                const twips::Rect& r);

// A caption in a sunken frame, to the left of its box; the caption names the
// box. The caption is the box's sibling lying over the frame, so that
// assistive technology ties it to the box (a list box is otherwise read by
// its value alone).
QLabel* framedCaption(QWidget* parent, const QString& text, QWidget* box, const twips::Rect& r);

QLineEdit* lineEdit(QWidget* parent, const QString& name, const twips::Rect& r);

// A drop-down list that also takes typing: typed text is never added to
// the list or completed from it.
QComboBox* listCombo(QWidget* parent, const QString& name, const twips::Rect& r);
// A drop-down list that also takes typing: typed text is completed from the
// list and never added to it.
QComboBox* completingCombo(QWidget* parent, const QString& name, const twips::Rect& r);

grid::Grid* grid(QWidget* parent, const QString& name, const QString& accessibleName, const twips::Rect& r);

// A page of a tab control, named and titled; assistive tools read the title.
QWidget* tabPage(QTabWidget* tabs, const QString& name, const QString& title);

// The builders of a form laid out on a grid of screen pixels. A form gives
// its usual heights once; each builder places its control at x, y (pixels,
// relative to the parent) and width w, with the height given or, when h is
// 0, the form's usual height for that kind of control.
struct PixelGrid {
  double labelHeight = 20;             // captions and value labels
  double boxHeight = 22;               // line edits and number boxes
  double comboHeight = 22;             // drop-down lists
  double buttonHeight = 28;            // command buttons
  int comboRows = 0;                   // the items a list shows when dropped; 0: Qt's own
  const char* numberFormat = nullptr;  // number boxes' display format; null: none

  QLabel* caption(QWidget* parent, const QString& name, const QString& text, QWidget* buddy, double x,
                  double y, double w, double h = 0) const;
  // A label showing page text: never rendered as markup; sunken and selectable.
  ctl::PlainLabel* valueLabel(QWidget* parent, const QString& name, double x, double y, double w,
                              double h = 0) const;
  ctl::NumberBox* numberBox(QWidget* parent, const QString& name, double x, double y, double w,
                            double h = 0) const;
  QLineEdit* lineEdit(QWidget* parent, const QString& name, double x, double y, double w, double h = 0) const;
  QComboBox* listCombo(QWidget* parent, const QString& name, double x, double y, double w,
                       double h = 0) const;
  QComboBox* completingCombo(QWidget* parent, const QString& name, double x, double y, double w,
                             double h = 0) const;
  QPushButton* button(QWidget* parent, const QString& name, const QString& caption, double x, double y,
                      double w, double h = 0) const;
  // A flat group titled with the caption: the controls in it are tied to
  // the caption for assistive technology.
  QGroupBox* titledGroup(QWidget* parent, const QString& name, const QString& title, double x, double y,
                         double w, double h) const;
  grid::Grid* grid(QWidget* parent, const QString& name, const QString& accessibleName, double x, double y,
                   double w, double h) const;
};

}  // namespace formkit
