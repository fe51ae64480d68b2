#include "capture/FetchProgress.h"

#include "platform/controls.h"
#include "platform/formkit.h"
#include "platform/msgbox.h"
#include "platform/twips.h"

#include <QApplication>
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

HttpFetch::Result fetch(const QString& url, const QList<HttpFetch::Cookie>& cookies, QWidget* over) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return fetchCaught(url, cookies, nullptr);

  // Over the given window, else over the active one while it is on screen.
  // A window that has just closed can still be the active one for a moment
  // (and be waiting for its deletion, which would take the progress window
  // with it): the progress window then stands on its own.
  QWidget* owner = over ? over->window() : QApplication::activeWindow();
  if (owner && (!owner->isVisible() || owner->objectName() == QLatin1String("frmFetchProgress")))
    owner = nullptr;
  auto* window = new frmFetchProgress(owner);
  auto job = std::make_shared<Job>();
  job->window = window;
  // Nothing escapes the thread's body (an error there would end the
  // program): the result, failed or not, is stored and the window closed.
  threads().start(job, [job, url, cookies]() noexcept {
    HttpFetch::Result r = fetchCaught(url, cookies, &job->abort);
    try {
      std::lock_guard<std::mutex> lock(job->mutex);
      job->result = std::move(r);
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

  // The window goes by itself once its modal loop has ended.
  const int answer = window->showModal();
  std::lock_guard<std::mutex> lock(job->mutex);
  job->window = nullptr;
  if (answer == QDialog::Accepted) return std::move(job->result);
  // Ended by the user: the fetch goes on to its end unseen.
  job->abort = true;
  HttpFetch::Result aborted;
  aborted.aborted = true;
  aborted.error = QStringLiteral("aborted by the user");
  return aborted;
}

}  // namespace FetchProgress
