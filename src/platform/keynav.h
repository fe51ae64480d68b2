// Keyboard ways into controls that have none of their own: a choice group
// entered by Tab at its checked choice, a number box stepped by the arrow
// keys through its spinner, a picture scrolled by keys through its bars.
#pragma once

#include <initializer_list>

class QAbstractButton;
class QAbstractSlider;
class QLineEdit;
class QWidget;

namespace keynav {

// Tab and Shift+Tab enter the group at its checked choice (the arrow keys
// move between the choices), as they do in a group a user has already
// clicked in. Follows the checked choice as it changes.
void tabToCheckedChoice(std::initializer_list<QAbstractButton*> choices);

// Up and Down in the box step its spinner by one step up or down, as its
// arrows do.
void stepWithArrows(QLineEdit* box, QAbstractSlider* spinner);

// The view takes the focus by Tab or a click; the arrow keys, Page Up and
// Page Down, Home and End then move its scroll bars (either may be null).
void scrollWithKeys(QWidget* view, QAbstractSlider* horizontal, QAbstractSlider* vertical);

}  // namespace keynav
