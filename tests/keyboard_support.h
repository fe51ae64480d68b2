// Keys and clicks as a user gives them: through the window, so that focus
// proxies, shortcut overrides and application-wide filters see them; and
// what assistive technology reads of a control.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "window_input.h"

namespace keys {

using testing_support::windowOf;

// Makes w's window the active one, as a click on its title bar does.
inline bool activate(QWidget* w) {
  QWidget* top = w->window();
  top->show();
  top->raise();
  top->activateWindow();
  QApplication::setActiveWindow(top);
  return QTest::qWaitForWindowActive(top);
}

// A key pressed and released in the window holding w.
inline void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  testing_support::pressKey(w, key, mods);
}

// Text typed into the window holding w, one key a character.
inline void type(QWidget* w, const QString& text) { testing_support::typeText(w, text); }

// A left click in the middle of w, given to its window.
inline void click(QWidget* w) { testing_support::clickOn(w); }

// Presses Tab (or Shift+Tab) n times in the window holding w and returns
// the focus widget after each press.
inline QList<QWidget*> tabs(QWidget* w, int n, bool back = false) {
  QList<QWidget*> out;
  for (int i = 0; i < n; ++i) {
    press(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Tab,
          back ? Qt::ShiftModifier : Qt::NoModifier);
    out.push_back(QApplication::focusWidget());
  }
  return out;
}

// The names of what assistive technology reads as w's labels (its buddy
// captions and the title of a group around it).
inline QStringList labelsOf(QWidget* w) {
  QStringList out;
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  if (!a) return out;
  for (const auto& [label, relation] : a->relations(QAccessible::Label))
    if (label) out << label->text(QAccessible::Name);
  return out;
}

inline QString nameOf(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

// Every name and text of the accessible tree under w.
inline QStringList accessibleTexts(QAccessibleInterface* a) {
  QStringList out;
  if (!a) return out;
  if (!a->state().invisible) out << a->text(QAccessible::Name) << a->text(QAccessible::Value);
  for (int i = 0; i < a->childCount(); ++i) out << accessibleTexts(a->child(i));
  return out;
}

}  // namespace keys
