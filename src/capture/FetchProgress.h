// The lot-page fetch off the window's thread: the GET runs on a thread of
// its own while a small modal window, "車輌情報を取得しています..." with the
// button "中止", stands over the browser. The window's thread keeps running
// its events (paints, timers), but no other window takes input meanwhile, so
// no navigation, close or second capture can happen during the fetch.
#pragma once

#include "capture/HttpFetch.h"
#include "platform/forms.h"

#include <QList>
#include <QString>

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
