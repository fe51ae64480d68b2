// Drives the lot-page fetch's progress window from the event loop, as a
// user would: once it stands as the active modal window, it watches that a
// timer of the window's thread keeps firing, runs the test's checks, and
// then ends the fetch with "中止" (a mouse click through the window, Escape
// or Space on the focused button).
#pragma once

#include "capture/FetchProgress.h"
#include "modal_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace testing_support {

class FetchProgressDriver {
 public:
  enum class Abort { Mouse, Escape, Space };
  static constexpr int kTicks = 10;

  // `shown` runs when the window first stands, `beforeAbort` right before
  // "中止", once the window has stood for `standMs` milliseconds and the
  // timer has fired at least kTicks times meanwhile (on a loaded machine the
  // first show of a window may hold the thread for a while).
  explicit FetchProgressDriver(Abort how, std::function<void(frmFetchProgress*)> shown = {},
                               std::function<void(frmFetchProgress*)> beforeAbort = {}, int standMs = 400)
      : how_(how),
        shown_(std::move(shown)),
        beforeAbort_(std::move(beforeAbort)),
        standMs_(standMs),
        window_(modalOf<frmFetchProgress>, [this](frmFetchProgress* w) { stands(w); }) {
    ticker_.setInterval(10);
    QObject::connect(&ticker_, &QTimer::timeout, [this] { ++ticks_; });
    ticker_.start();
    standing_.setInterval(10);
    QObject::connect(&standing_, &QTimer::timeout, [this] { watch(); });
  }

  bool seen() const { return window_.seen(); }
  bool aborted() const { return aborted_; }

  static const char* name(Abort how) {
    switch (how) {
      case Abort::Mouse:
        return "mouse click on 中止";
      case Abort::Escape:
        return "Escape";
      case Abort::Space:
        return "Space on the focused 中止";
    }
    return "";
  }

 private:
  // The window stands: its looks, the test's checks, and the watch until
  // "中止".
  void stands(frmFetchProgress* w) {
    shownWindow_ = w;
    ticksAtShow_ = ticks_;
    stood_.start();
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(w->lbl_Mess->text(), QStringLiteral("車輌情報を取得しています..."));
    EXPECT_EQ(w->cmdAbort->text(), QStringLiteral("中止"));
    if (shown_) shown_(w);
    standing_.start();
  }

  void watch() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!shownWindow_ || modal != shownWindow_) {
      // Nothing may come up over the progress window: closed, so that the
      // test fails instead of waiting for it.
      if (modal) {
        ADD_FAILURE() << "a window came up over the progress window: " << modal->objectName().toStdString();
        modal->close();
      }
      return;
    }
    if (stood_.elapsed() < standMs_ || ticks_ - ticksAtShow_ < kTicks) return;
    standing_.stop();
    frmFetchProgress* w = shownWindow_;
    if (beforeAbort_) beforeAbort_(w);
    aborted_ = true;
    QWindow* window = w->windowHandle();
    switch (how_) {
      case Abort::Mouse:
        QTest::mouseClick(window, Qt::LeftButton, {}, w->cmdAbort->mapTo(w, w->cmdAbort->rect().center()));
        break;
      case Abort::Escape:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
      case Abort::Space:
        EXPECT_EQ(QApplication::focusWidget(), w->cmdAbort);
        QTest::keyClick(window, Qt::Key_Space);
        break;
    }
  }

  Abort how_;
  std::function<void(frmFetchProgress*)> shown_;
  std::function<void(frmFetchProgress*)> beforeAbort_;
  int standMs_;
  QTimer ticker_;
  QTimer standing_;
  QElapsedTimer stood_;
  QPointer<frmFetchProgress> shownWindow_;
  int ticks_ = 0;
  int ticksAtShow_ = 0;
  bool aborted_ = false;
  ModalDriver window_;
};

}  // namespace testing_support
