// Small builders for a form's controls: each makes one control, names it,
// and places it at a twip rectangle. Forms laid out on a grid of screen
// pixels give their rectangles through px().
#pragma once

#include "platform/twips.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace grid {
class Grid;
}

namespace formkit {

// A rectangle given in pixels of the layout grid (15 twips to a pixel).
constexpr twips::Rect px(double x, double y, double width, double height) {
  return {x * twips::kPerPixel, y * twips::kPerPixel, width * twips::kPerPixel,
          height * twips::kPerPixel};
}
inline void place(QWidget* w, const twips::Rect& r) {
  twips::place(w, r.left, r.top, r.width, r.height);
}
// Places a widget at a pixel-grid position and size.
inline void at(QWidget* w, double x, double y, double width, double height) {
  place(w, px(x, y, width, height));
}

// The object name of a control array's member: "Name_3".
QString indexed(const char* name, int index);

// A command button; its caption is also its accessible name.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption,
                    const twips::Rect& r);

// A caption beside a control: plain text and the control's buddy. It
// names the control for assistive tools unless the control has a name of
// its own; beside a label that shows a value, it becomes that label's
// description (the label's name is the value it shows).
QLabel* caption(QWidget* parent, const QString& name, const QString& text, QWidget* buddy,
                const twips::Rect& r);

QLineEdit* lineEdit(QWidget* parent, const QString& name, const twips::Rect& r);

// A drop-down list that also takes typing: typed text is never added to
// the list or completed from it.
QComboBox* listCombo(QWidget* parent, const QString& name, const twips::Rect& r);

grid::Grid* grid(QWidget* parent, const QString& name, const QString& accessibleName,
                 const twips::Rect& r);

}  // namespace formkit
