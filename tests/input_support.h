// Input as a user gives it: keys and clicks delivered to the window, which
// hands them on to its focus widget through shortcut overrides, event
// filters and focus proxies, just as the window system's own do; real
// message boxes answered the same way; and what assistive technology reads
// of a control.
#pragma once

#include "modal_support.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace testing_support {

// The window that holds w, as the window system knows it.
inline QWindow* windowOf(const QWidget* w) { return w->window()->windowHandle(); }

// One key, pressed and released, to the window of w.
inline void pressKey(const QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(windowOf(w), key, mods);
}

// Text typed into the window of w, one character a key (any character, a
// Japanese one too: the key event carries its text).
inline void typeText(const QWidget* w, const QString& text) {
  for (const QChar ch : text) {
    const ushort u = ch.unicode();
    Qt::Key key = Qt::Key_unknown;
    if (u >= 'a' && u <= 'z')
      key = static_cast<Qt::Key>(Qt::Key_A + (u - 'a'));
    else if (u >= 0x20 && u < 0x7f)
      key = static_cast<Qt::Key>(QChar(u).toUpper().unicode());
    QTest::sendKeyEvent(QTest::Click, windowOf(w), key, QString(ch), Qt::NoModifier);
  }
}

// A left click on w (at pos, its centre by default) through its window,
// which must be shown.
inline void clickOn(QWidget* w, QPoint pos = QPoint(-1, -1)) {
  if (pos == QPoint(-1, -1)) pos = w->rect().center();
  ASSERT_NE(windowOf(w), nullptr) << "the window is not shown";
  QTest::mouseClick(windowOf(w), Qt::LeftButton, Qt::NoModifier, w->mapTo(w->window(), pos));
}

// The window's focus widget (nullptr when the window has none).
inline QWidget* focusIn(const QWidget* w) { return w->window()->focusWidget(); }

// Answers a message box with `button`: by a key through its window (Return
// for its default button, Escape for its escape button, else Tab to the
// button and Space) or by a click on the button.
inline void answerBox(QMessageBox* box, QMessageBox::StandardButton button, bool byKey) {
  QAbstractButton* b = box->button(button);
  if (!byKey) {
    if (b) clickOn(b);
  } else if (b == box->defaultButton()) {
    pressKey(box, Qt::Key_Return);
  } else if (b == box->escapeButton() || !b) {
    pressKey(box, Qt::Key_Escape);
  } else {
    for (int i = 0; i < 8 && box->focusWidget() != b; ++i) pressKey(box, Qt::Key_Tab);
    pressKey(box, Qt::Key_Space);
  }
}

// Answers each real message box that comes up modally with the next
// button of `answers`, by a key through its window (Return for its default
// button, Escape for its escape button) or by a click on the button; a box
// beyond the answers is a failure and is closed by Escape. `afterAnswer`
// runs right after each answer (to give the activation back to a window,
// as the window manager does).
class MessageBoxAnswerer {
 public:
  struct Answer {
    QMessageBox::StandardButton button;
    bool byKey;
  };
  explicit MessageBoxAnswerer(std::vector<Answer> answers, std::function<void()> afterAnswer = {})
      : answers_(std::move(answers)),
        afterAnswer_(std::move(afterAnswer)),
        driver_(modalOf<QMessageBox>, [this](QMessageBox* box) { answer(box); },
                {.times = 0, .delayMs = 20}) {}
  QStringList asked;  // the texts of the boxes shown

 private:
  void answer(QMessageBox* box) {
    asked << box->text();
    if (next_ >= answers_.size()) {
      ADD_FAILURE() << "a message box beyond the answers: " << box->text().toStdString();
      pressKey(box, Qt::Key_Escape);
      return;
    }
    const Answer a = answers_[next_++];
    answerBox(box, a.button, a.byKey);
    if (afterAnswer_) afterAnswer_();
  }
  std::vector<Answer> answers_;
  std::function<void()> afterAnswer_;
  size_t next_ = 0;
  ModalDriver driver_;
};

// Makes w's window the active one, as a click on its title bar does.
inline bool activate(QWidget* w) {
  QWidget* top = w->window();
  top->show();
  top->raise();
  top->activateWindow();
  QApplication::setActiveWindow(top);
  return QTest::qWaitForWindowActive(top);
}

// Presses Tab (or Shift+Tab) n times in the window holding w and returns
// the focus widget after each press.
inline QList<QWidget*> tabs(QWidget* w, int n, bool back = false) {
  QList<QWidget*> out;
  for (int i = 0; i < n; ++i) {
    pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Tab,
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

}  // namespace testing_support
