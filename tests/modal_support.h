// Driving the modal windows a test opens. A modal window runs a loop of its
// own until it closes, so the test's next line waits for it; a ModalDriver
// acts on the window from inside that loop instead: once a modal window of
// the wanted kind has become the active modal window, it runs the test's
// action on it (an answer by a key or a click through the window, a read of
// what it shows, a close), for one window or for each that comes. A safety
// time-out keeps a run from hanging: a modal window left open too long is
// closed and the test fails, saying which window it was.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace testing_support {

// Names the kind of modal window a driver acts on: `modalOf<frmPrnMenu>`.
template <class W>
struct ModalKind {};
template <class W>
inline constexpr ModalKind<W> modalOf{};

struct ModalOptions {
  // How many windows to act on, one after the other; 0: each one that
  // comes while the driver lives.
  int times = 1;
  // The action runs this many milliseconds after the window was seen up,
  // from an event of the window's own loop.
  int delayMs = 0;
  // A modal window (of any kind) open without a break for this long while
  // the driver lives is a failure: every modal window is then closed.
  int timeoutMs = 60000;
};

// Hides every modal window that is open, the top one first. Hiding ends a
// window's loop without asking anything (a close may ask, and nobody would
// answer).
inline void closeModalWindows() {
  for (int i = 0; i < 16; ++i) {
    QWidget* m = QApplication::activeModalWidget();
    if (!m) return;
    m->hide();
  }
}

// Acts on the modal windows that come up while it lives, e.g.
//
//   ModalDriver menu(modalOf<frmPrnMenu>, [](frmPrnMenu* m) { clickOn(m->Command3); });
//   clickOn(sheet->Command2);  // opens the menu, which the driver closes
//   EXPECT_TRUE(menu.seen());
//
// It looks every few milliseconds from whatever loop runs, so work done
// before the window opens (events processed on the way) cannot make it miss
// the window. It takes up one window at a time: the action's own windows are
// left to the action (or to another driver), and a window is taken up once
// for each time it is shown.
class ModalDriver {
 public:
  using Action = std::function<void(QWidget*)>;

  // Acts on modal windows of any kind.
  explicit ModalDriver(Action act, ModalOptions options = {})
      : ModalDriver([](QWidget*) { return true; }, std::move(act), options) {}

  // Acts on modal windows of type W only, handed to `act` as a W*.
  template <class W, class F>
  ModalDriver(ModalKind<W>, F act, ModalOptions options = {})
      : ModalDriver(
            [](QWidget* w) { return dynamic_cast<W*>(w) != nullptr; },
            [typed = std::function<void(W*)>(std::move(act))](QWidget* w) { typed(dynamic_cast<W*>(w)); },
            options) {}

  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  // How many windows the driver has taken up (acted on, or is about to).
  int count() const { return count_; }
  bool seen() const { return count_ > 0; }

 private:
  ModalDriver(std::function<bool(QWidget*)> wanted, Action act, ModalOptions options)
      : wanted_(std::move(wanted)), act_(std::move(act)), options_(options) {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
    poll_.start();
  }

  void poll() {
    QWidget* m = QApplication::activeModalWidget();
    watchTime(m);
    // A window hidden since it was acted on counts anew when it is shown
    // again.
    if (last_ && !last_->isVisible()) last_ = nullptr;
    if (busy_ || !m || !m->isVisible() || m == last_) return;
    if (options_.times > 0 && count_ >= options_.times) return;
    if (!wanted_(m)) return;
    busy_ = true;
    last_ = m;
    ++count_;
    // From an event of its own, so that this timer goes on ticking inside
    // whatever loop the action runs (windows the action opens, the time-out).
    QTimer::singleShot(options_.delayMs, &poll_, [this, w = QPointer<QWidget>(m)] {
      if (w) act_(w);
      busy_ = false;
      if (last_ && !last_->isVisible()) last_ = nullptr;
    });
  }

  void watchTime(QWidget* m) {
    if (!m) {
      openSince_.invalidate();
      return;
    }
    if (!openSince_.isValid()) {
      openSince_.start();
      return;
    }
    if (openSince_.elapsed() < options_.timeoutMs) return;
    openSince_.invalidate();
    ADD_FAILURE() << "a modal window stayed open for " << options_.timeoutMs
                  << " ms and was closed: " << m->metaObject()->className() << " \""
                  << m->windowTitle().toStdString() << "\"";
    closeModalWindows();
  }

  std::function<bool(QWidget*)> wanted_;
  Action act_;
  ModalOptions options_;
  QTimer poll_;
  QElapsedTimer openSince_;
  QPointer<QWidget> last_;
  int count_ = 0;
  bool busy_ = false;
};

}  // namespace testing_support
