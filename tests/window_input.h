// Input as a user gives it: keys and clicks delivered to the window, which
// hands them on to its focus widget through shortcut overrides, event
// filters and focus proxies, just as the window system's own do.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>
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

// A left click on w (at pos, its centre by default) through its window.
inline void clickOn(QWidget* w, QPoint pos = QPoint(-1, -1)) {
  if (pos == QPoint(-1, -1)) pos = w->rect().center();
  QTest::mouseClick(windowOf(w), Qt::LeftButton, Qt::NoModifier, w->mapTo(w->window(), pos));
}

// The window's focus widget (nullptr when the window has none).
inline QWidget* focusIn(const QWidget* w) { return w->window()->focusWidget(); }

// Answers each real message box that comes up modally with the next
// button of `answers`, by a key through its window (Return for its default
// button, Escape for its escape button) or by a click on the button.
class MessageBoxAnswerer {
 public:
  struct Answer {
    QMessageBox::StandardButton button;
    bool byKey;
  };
  explicit MessageBoxAnswerer(std::vector<Answer> answers) : answers_(std::move(answers)) {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] { check(); });
    poll_.start();
  }
  QStringList asked;  // the texts of the boxes shown

 private:
  void check() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == last_ || next_ >= answers_.size()) return;
    last_ = box;
    asked << box->text();
    const Answer a = answers_[next_++];
    QTimer::singleShot(20, box, [box, a] {
      QAbstractButton* b = box->button(a.button);
      if (!a.byKey) {
        if (b) clickOn(b);
      } else if (b == box->defaultButton()) {
        pressKey(box, Qt::Key_Return);
      } else {
        pressKey(box, Qt::Key_Escape);
      }
    });
  }
  std::vector<Answer> answers_;
  size_t next_ = 0;
  QPointer<QMessageBox> last_;
  QTimer poll_;
};

}  // namespace testing_support
