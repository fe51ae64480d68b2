// Long work of the capture off the window's thread: the lot-page fetch, and
// the reading of a copied picture. The work runs on a thread of its own
// while a small modal window, "車輌情報を取得しています..." (or the picture's
// message) with the button "中止", stands over the browser. The window's
// thread keeps running its events (paints, timers), but no other window
// takes input meanwhile, so no navigation, close or second capture can
// happen during the work.
#pragma once

#include "capture/HttpFetch.h"
#include "platform/forms.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

class QLabel;
class QPushButton;

// The window shown while the lot page is fetched. "中止", Escape and
// closing the window all end the fetch.
class frmFetchProgress : public forms::Form {
 public:
  explicit frmFetchProgress(QWidget* parent = nullptr);

  QLabel* lbl_Mess = nullptr;       // "車輌情報を取得しています..."
  QPushButton* cmdAbort = nullptr;  // "中止"
};

namespace FetchProgress {

// How a wait ended.
enum class Ended {
  Done,       // the work has ended
  Aborted,    // "中止", Escape or the window closed
  Cancelled,  // Wait::cancel
};

// One piece of work on a thread of its own while the window's thread waits
// for it, running its events. Until the work has taken `showAfter`, no
// window shows and the user's input waits (it comes after the work); from
// then on the progress window with `message` stands modally over `over`
// (the active window when null), and "中止" ends the wait. The work is told
// through its abort flag when the wait ends before it; it then ends by
// itself in the background, and what it leaves is dropped. The work must
// not throw. Without a widget application the work runs on the calling
// thread, without a window.
class Wait {
 public:
  Wait(QString message, QWidget* over, std::chrono::milliseconds showAfter);
  Wait(const Wait&) = delete;
  Wait& operator=(const Wait&) = delete;
  Ended run(const std::function<void(const std::atomic<bool>& abort)>& work);
  // Ends a running wait as Cancelled (from the window's thread, while run
  // waits: a signal, a timer).
  void cancel();

 private:
  QString message_;
  QPointer<QWidget> over_;
  std::chrono::milliseconds showAfter_;
  bool running_ = false;
  bool cancelled_ = false;
  QPointer<frmFetchProgress> window_;
  std::function<void()> quitQuietWait_;
};

// Fetches the address as HttpFetch::fetch does, on a thread of its own,
// while frmFetchProgress is shown modally over `over` (the active window
// when null). Returns when the fetch has ended; when the user ends the
// window first ("中止"), at once, with a failed result whose `aborted` is
// set: the transfer then ends by itself in the background and its result
// is dropped. Without a widget application the fetch runs on the calling
// thread, without a window. An error raised by the fetch never ends the
// program: the result is a failed one that holds it (Result::exception).
HttpFetch::Result fetch(const QString& url, const QList<HttpFetch::Cookie>& cookies, QWidget* over = nullptr);

}  // namespace FetchProgress
