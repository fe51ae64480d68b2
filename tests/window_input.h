// Input as a user gives it: keys and clicks delivered to the window, which
// hands them on to its focus widget through shortcut overrides, event
// filters and focus proxies, just as the window system's own do.
#pragma once

#include <QApplication>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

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

// A left click on w (at pos, its centre by default) through its window.
inline void clickOn(QWidget* w, QPoint pos = QPoint(-1, -1)) {
  if (pos == QPoint(-1, -1)) pos = w->rect().center();
  QTest::mouseClick(windowOf(w), Qt::LeftButton, Qt::NoModifier, w->mapTo(w->window(), pos));
}

// The window's focus widget (nullptr when the window has none).
inline QWidget* focusIn(const QWidget* w) { return w->window()->focusWidget(); }

}  // namespace testing_support
