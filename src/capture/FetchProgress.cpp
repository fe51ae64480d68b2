#include "capture/FetchProgress.h"

#include "platform/controls.h"
#include "platform/formkit.h"
#include "platform/msgbox.h"
#include "platform/twips.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

frmFetchProgress::frmFetchProgress(QWidget* parent) : forms::Form(parent) {
  setObjectName("frmFetchProgress");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(ui::appTitle());
  twips::resizeClient(this, 4800, 1320);
  setFixedSize(size());
  lbl_Mess = new ctl::PlainLabel(QStringLiteral("車輌情報を取得しています..."), this);
  lbl_Mess->setObjectName("lbl_Mess");
  lbl_Mess->setAlignment(Qt::AlignCenter);
  twips::place(lbl_Mess, 120, 180, 4560, 330);
  cmdAbort = formkit::button(this, "cmdAbort", QStringLiteral("中止"), {1800, 690, 1200, 420});
  setCancelButton(cmdAbort);
  cmdAbort->setFocus();
  connect(cmdAbort, &QPushButton::clicked, this, &QDialog::reject);
}

namespace FetchProgress {

namespace {

// One fetch on its thread. The thread writes the result and tells the
// window (while it still listens); the window's thread sets the abort flag
// when the user ends the window first.
struct Job {
  std::atomic<bool> abort{false};
  std::atomic<bool> finished{false};
  std::mutex mutex;
  HttpFetch::Result result;  // under the mutex
  QPointer<QDialog> window;  // under the mutex; null once nobody listens
};

// The fetch threads. A finished one is joined when the next fetch starts
// (it has nothing left to do); at the program's end the ones still running
// are told to abort and joined, which takes at most about a second.
class Threads {
 public:
  void start(const std::shared_ptr<Job>& job, std::function<void()> body) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = running_.begin(); it != running_.end();) {
      if (it->second->finished.load()) {
        it->first.join();
        it = running_.erase(it);
      } else {
        ++it;
      }
    }
    running_.emplace_back(std::thread(std::move(body)), job);
  }
  ~Threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [thread, job] : running_) job->abort = true;
    for (auto& [thread, job] : running_) thread.join();
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::thread, std::shared_ptr<Job>>> running_;
};

Threads& threads() {
  static Threads t;
  return t;
}

// The fetch; an error it raises becomes a failed result that holds it.
HttpFetch::Result fetchCaught(const QString& url, const QList<HttpFetch::Cookie>& cookies,
                              const std::atomic<bool>* abort) noexcept {
  try {
    return HttpFetch::fetch(url, cookies, abort);
  } catch (...) {
    HttpFetch::Result failed;
    failed.exception = std::current_exception();
    return failed;
  }
}

}  // namespace

Wait::Wait(QString message, QWidget* over, std::chrono::milliseconds showAfter)
    : message_(std::move(message)), over_(over), showAfter_(showAfter) {}

void Wait::cancel() {
  if (!running_ || cancelled_) return;
  cancelled_ = true;
  if (quitQuietWait_) quitQuietWait_();
  if (window_) window_->reject();
}

Ended Wait::run(const std::function<void(const std::atomic<bool>& abort)>& work) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    const std::atomic<bool> never{false};
    work(never);
    return Ended::Done;
  }
  // Over the given window, else over the active one while it is on screen.
  // A window that has just closed can still be the active one for a moment
  // (and be waiting for its deletion, which would take the progress window
  // with it): the progress window then stands on its own.
  QWidget* owner = over_ ? over_->window() : QApplication::activeWindow();
  if (owner && (!owner->isVisible() || owner->objectName() == QLatin1String("frmFetchProgress")))
    owner = nullptr;
  auto* window = new frmFetchProgress(owner);
  window->lbl_Mess->setText(message_);
  window_ = window;
  running_ = true;
  cancelled_ = false;
  auto job = std::make_shared<Job>();
  job->window = window;
  // Nothing escapes the thread's body (an error there would end the
  // program); the window is told when the work has ended.
  threads().start(job, [job, work]() noexcept {
    work(job->abort);
    try {
      std::lock_guard<std::mutex> lock(job->mutex);
      // The window lives while it is named here: its thread takes it out
      // under the mutex before it goes.
      if (QDialog* w = job->window.data())
        QMetaObject::invokeMethod(
            w, [w] { w->accept(); }, Qt::QueuedConnection);
    } catch (...) {
      // No memory left even to tell the window: "中止" still ends it.
    }
    job->finished = true;
  });

  // First the quiet wait: events run, the user's input waits, no window.
  bool ended = false;  // the window's modal part is over before it began
  int answer = QDialog::Rejected;
  if (showAfter_.count() > 0) {
    QEventLoop loop;
    QTimer::singleShot(showAfter_, &loop, &QEventLoop::quit);
    const QMetaObject::Connection c = QObject::connect(window, &QDialog::finished, &loop, [&](int r) {
      ended = true;
      answer = r;
      loop.quit();
    });
    quitQuietWait_ = [&loop] { loop.quit(); };
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    quitQuietWait_ = nullptr;
    QObject::disconnect(c);
  }
  // The window goes by itself once its modal loop has ended (or once it
  // ended without showing).
  if (!ended && !cancelled_) answer = window->showModal();
  if (!ended && cancelled_ && window_) window_->reject();
  running_ = false;
  window_ = nullptr;
  std::lock_guard<std::mutex> lock(job->mutex);
  job->window = nullptr;
  if (answer == QDialog::Accepted && !cancelled_) return Ended::Done;
  // Ended first: the work goes on to its end unseen.
  job->abort = true;
  return cancelled_ ? Ended::Cancelled : Ended::Aborted;
}

HttpFetch::Result fetch(const QString& url, const QList<HttpFetch::Cookie>& cookies, QWidget* over) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return fetchCaught(url, cookies, nullptr);
  auto result = std::make_shared<HttpFetch::Result>();
  Wait wait(QStringLiteral("車輌情報を取得しています..."), over, std::chrono::milliseconds(0));
  const Ended ended = wait.run([result, url, cookies](const std::atomic<bool>& abort) {
    *result = fetchCaught(url, cookies, &abort);
  });
  if (ended == Ended::Done) return std::move(*result);
  HttpFetch::Result aborted;
  aborted.aborted = true;
  aborted.error = QStringLiteral("aborted by the user");
  return aborted;
}

}  // namespace FetchProgress
