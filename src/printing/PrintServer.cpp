#include "printing/PrintServer.h"

#include "platform/controls.h"
#include "platform/formkit.h"
#include "platform/msgbox.h"
#include "platform/twips.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QThread>
#include <QWindow>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cups/cups.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>

namespace PrintServer {

namespace {

// The server this thread talks to, as cupsSetServer takes it.
QByteArray serverAddress() {
  const QByteArray server = cupsServer();
  if (server.startsWith('/')) return server;
  return server + ':' + QByteArray::number(ippPort());
}

// The print server's configuration folder.
QString serverRoot() {
  const QString root = qEnvironmentVariable("CUPS_SERVERROOT");
  return root.isEmpty() ? QStringLiteral("/etc/cups") : root;
}

// Whether a print server is named for this program (the environment or a
// client configuration), rather than the local one taken by default.
bool serverNamed() {
  if (!qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
    // A local socket named is the machine's own server, installed or not.
    return !qEnvironmentVariable("CUPS_SERVER").startsWith(QLatin1Char('/'));
  }
  const auto names = [](const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.trimmed().startsWith("ServerName")) return true;
    return false;
  };
  return names(serverRoot() + QStringLiteral("/client.conf")) ||
         names(QDir::homePath() + QStringLiteral("/.cups/client.conf"));
}

// A question is answered quickly as a rule: the window's thread first
// waits this long without running its events, and only then keeps the
// window alive while it waits on.
constexpr int kQuickMs = 150;
// The busy window shows once a question has waited this long.
constexpr int kBusyAfterMs = 400;
// How often a request waiting for the server looks whether to give up.
constexpr double kLookSeconds = 0.2;

// A server that has just failed to answer is not asked again at once: the
// questions of one command would otherwise each wait their full time. (A
// refused connection fails at once, and is asked again.)
constexpr int kRecentMs = 3000;
struct Failure {
  QByteArray server;
  Reach reach = Reach::Answered;
  QElapsedTimer when;
};
Failure& lastFailure() {
  static Failure f;
  return f;
}

// One question on its way: the thread that asks, and the window that waits.
struct Job {
  std::mutex mutex;
  std::condition_variable doneChanged;
  bool done = false;
  Reach reach = Reach::NoAnswer;
  QByteArray server;                   // the server asked
  std::atomic<bool> abandoned{false};  // nobody waits any more: give up
  std::atomic<bool> timedOut{false};   // a request went unanswered
  // For a connection whose idle time the system does not tell: when the
  // current wait began, as seen by the checks.
  std::chrono::steady_clock::time_point lastLook{}, waitBegan{};

  bool isDone() {
    std::lock_guard<std::mutex> lock(mutex);
    return done;
  }
};

// The question still on its way, if any.
std::shared_ptr<Job>& pendingJob() {
  static std::shared_ptr<Job> job;
  return job;
}

// How long (ms) the connection has had nothing from or to the server.
qint64 idleMs(http_t* http, Job& job) {
  const auto now = std::chrono::steady_clock::now();
  const auto sinceLast = now - job.lastLook;
  job.lastLook = now;
  tcp_info info{};
  socklen_t len = sizeof info;
  if (::getsockopt(httpGetFd(http), IPPROTO_TCP, TCP_INFO, &info, &len) == 0)
    return std::min(info.tcpi_last_data_recv, info.tcpi_last_data_sent);
  // A local socket: checks in a row belong to one wait; a longer pause
  // between two means the server answered meanwhile.
  const auto look = std::chrono::milliseconds(static_cast<int>(kLookSeconds * 1000));
  if (sinceLast > look * 3 / 2) job.waitBegan = now - look;
  return std::chrono::duration_cast<std::chrono::milliseconds>(now - job.waitBegan).count();
}

// Called by libcups while a request of the asking thread waits: go on
// waiting (1) while the server has been quiet for less than kRequestMs and
// someone still waits for the answer.
int keepWaiting(http_t* http, void* data) {
  auto* job = static_cast<Job*>(data);
  if (job->abandoned) return 0;
  if (idleMs(http, *job) < kRequestMs) return 1;
  job->timedOut = true;
  return 0;
}

// The job the asking thread works for.
thread_local Job* tJob = nullptr;

void limitWaits(http_t* http) {
  if (http && tJob) httpSetTimeout(http, kLookSeconds, keepWaiting, tJob);
}

}  // namespace

// libcups's connection of this thread for requests made without one (Qt's
// lookups and job submission make them so).
extern "C" http_t* _cupsConnect(void);

namespace {

// ------------------------------------------------------------ user's stop

// Set when the user ends a wait; see aborted().
struct Stop {
  bool on = false;
  int level = 0;  // the event-loop level the command runs at
  int depth = 0;  // the commands under way when it was stopped
};
int& commandDepth() {
  static int depth = 0;
  return depth;
}
Stop& stopState() {
  static Stop s;
  return s;
}

// Ends the stop when the user presses a key or a button (a new command).
class EndStopOnInput : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) endStop();
    return false;
  }
  static void endStop();
};
EndStopOnInput& stopWatch() {
  static EndStopOnInput w;
  return w;
}
void EndStopOnInput::endStop() {
  stopState().on = false;
  qApp->removeEventFilter(&stopWatch());
}

void beginStop(int level) {
  stopState().on = true;
  stopState().level = level;
  stopState().depth = commandDepth();
  qApp->installEventFilter(&stopWatch());
  // The command has ended once the window's events run at its level again.
  auto* check = new QTimer(qApp);
  check->setInterval(50);
  QObject::connect(check, &QTimer::timeout, check, [check] {
    if (!stopState().on) {
      check->deleteLater();
      return;
    }
    if (QThread::currentThread()->loopLevel() <= stopState().level) {
      EndStopOnInput::endStop();
      check->deleteLater();
    }
  });
  check->start();
}

// ----------------------------------------------------------- the waiting

// Holds the input of every window but the busy one while a question
// waits; closing a window ends the wait instead, and the window is asked
// to close again once the wait has ended.
class HoldInput : public QObject {
 public:
  std::function<void()> onClose;
  QPointer<QWidget> open;     // the busy window, which takes input
  QPointer<QWidget> closing;  // the window whose closing ended the wait

  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
        return !inBusyWindow(o);
      case QEvent::Close: {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow() || inBusyWindow(o)) return false;
        e->ignore();
        if (!closing) closing = w;
        if (onClose) onClose();
        return true;
      }
      default:
        return false;
    }
  }

 private:
  bool inBusyWindow(QObject* o) const {
    if (!open) return false;
    if (auto* w = qobject_cast<QWidget*>(o)) return w == open || open->isAncestorOf(w);
    if (auto* win = qobject_cast<QWindow*>(o)) return open->windowHandle() == win;
    return false;
  }
};

QDialog* makeBusyWindow() {
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  auto* w = new QDialog(owner);
  w->setObjectName(QStringLiteral("frmPrintServerWait"));
  w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  w->setWindowTitle(ui::appTitle());
  w->setWindowModality(Qt::ApplicationModal);
  twips::resizeClient(w, 4800, 1320);
  w->setFixedSize(w->size());
  auto* text = new ctl::PlainLabel(QStringLiteral("プリントサーバーに問い合わせています..."), w);
  text->setObjectName(QStringLiteral("lbl_Mess"));
  text->setAlignment(Qt::AlignCenter);
  twips::place(text, 120, 180, 4560, 330);
  QPushButton* abort = formkit::button(w, "cmdAbort", QStringLiteral("中止"), {1800, 690, 1200, 420});
  abort->setDefault(true);
  abort->setFocus();
  QObject::connect(abort, &QPushButton::clicked, w, &QDialog::reject);
  return w;
}

// Waits for `job` on the window's thread: first a moment without running
// events, then with the window alive and the busy window over it. Aborted
// when the user ends the wait (the job is then abandoned; with `join` the
// wait goes on, without the busy window, until the job has ended).
Reach waitFor(const std::shared_ptr<Job>& job, bool join) {
  {
    std::unique_lock<std::mutex> lock(job->mutex);
    const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (!widgets) {
      job->doneChanged.wait(lock, [&] { return job->done; });
      return job->reach;
    }
    if (job->doneChanged.wait_for(lock, std::chrono::milliseconds(kQuickMs), [&] { return job->done; }))
      return job->reach;
  }

  // The window's thread runs its events (paints, timers) while the question
  // waits; input is held.
  const int level = QThread::currentThread()->loopLevel();
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  bool stopped = false;
  Reach outcome = Reach::NoAnswer;
  HoldInput hold;
  QPointer<QDialog> busy;  // goes with its owner should that go first
  const auto closeBusy = [&] {
    if (!busy) return;
    QObject::disconnect(busy.data(), nullptr, &loop, nullptr);
    busy->hide();
    busy->deleteLater();  // it may be the sender of the signal being handled
  };
  const auto stop = [&] {
    if (stopped) return;
    stopped = true;
    job->abandoned = true;
    closeBusy();
    if (!join) loop.quit();
  };
  hold.onClose = stop;
  qApp->installEventFilter(&hold);
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (job->isDone()) {
      outcome = stopped ? Reach::Aborted : job->reach;
      loop.quit();
      return;
    }
    if (!stopped && !busy && clock.elapsed() + kQuickMs >= kBusyAfterMs) {
      busy = makeBusyWindow();
      hold.open = busy.data();
      QObject::connect(busy.data(), &QDialog::rejected, &loop, stop);
      busy->show();
    }
  });
  tick.start();
  loop.exec();
  tick.stop();
  qApp->removeEventFilter(&hold);
  closeBusy();
  if (stopped) {
    outcome = Reach::Aborted;
    beginStop(level);
    // The window that asked to close does so now, asking first where it
    // has work to lose.
    if (hold.closing) {
      QPointer<QWidget> w = hold.closing;
      QTimer::singleShot(0, qApp, [w] {
        if (w) w->close();
      });
    }
  }
  return outcome;
}

// The asking threads still running. Kept for the process's life: a thread
// may end after the statics are gone.
struct Askers {
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;
};
Askers& askers() {
  static Askers* a = new Askers;
  return *a;
}

// Before the application goes, its asking threads end: an abandoned one is
// told to give up, and each is waited for (a request ends within its
// time-out), so none is inside Qt's printing support as that is torn down.
void waitForAskers() {
  if (const std::shared_ptr<Job>& job = pendingJob()) job->abandoned = true;
  Askers& a = askers();
  std::unique_lock<std::mutex> lock(a.mutex);
  a.ended.wait_for(lock, std::chrono::milliseconds(2 * kRequestMs), [&] { return a.running == 0; });
}

// Starts `body` on a thread of its own; null when no thread can be made.
std::shared_ptr<Job> start(std::function<Reach()> body, const QByteArray& server) {
  auto job = std::make_shared<Job>();
  job->server = server;
  static QPointer<QCoreApplication> watched;
  if (watched != QCoreApplication::instance()) {
    watched = QCoreApplication::instance();
    qAddPostRoutine(waitForAskers);
  }
  {
    std::lock_guard<std::mutex> lock(askers().mutex);
    ++askers().running;
  }
  const auto ended = [] {
    Askers& a = askers();
    std::lock_guard<std::mutex> lock(a.mutex);
    --a.running;
    a.ended.notify_all();
  };
  try {
    // The thread asks the server this thread asks; nothing escapes it.
    std::thread([job, body = std::move(body), server, ended]() mutable noexcept {
      Reach r = Reach::NoConnection;
      try {
        cupsSetServer(server.constData());
        tJob = job.get();
        // The requests libcups makes for Qt go through this connection:
        // they wait as ours do.
        limitWaits(_cupsConnect());
        r = body();
        if (job->abandoned)
          r = Reach::Aborted;
        else if (job->timedOut && r == Reach::Answered)
          r = Reach::NoAnswer;
      } catch (...) {
        r = Reach::NoConnection;
      }
      tJob = nullptr;
      {
        std::lock_guard<std::mutex> lock(job->mutex);
        job->reach = r;
        job->done = true;
        job->doneChanged.notify_all();
      }
      ended();
    }).detach();
  } catch (...) {
    ended();
    return nullptr;
  }
  return job;
}

}  // namespace

QString problem(Reach reach) {
  switch (reach) {
    case Reach::NoConnection:
      return kNoConnection;
    case Reach::NoAnswer:
      return kNoAnswer;
    default:
      return {};
  }
}

bool aborted() { return stopState().on; }

Command::Command() { ++commandDepth(); }

Command::~Command() {
  if (stopState().on && stopState().depth == commandDepth()) EndStopOnInput::endStop();
  --commandDepth();
}

bool serverInstalled() {
  return QFileInfo::exists(serverRoot() + QStringLiteral("/cupsd.conf")) || serverNamed();
}

Reach request(ipp_t* req, const char* resource, ipp_t** response) {
  *response = nullptr;
  const QByteArray server = cupsServer();
  http_t* http = httpConnect2(server.constData(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kRequestMs, nullptr);
  if (!http) {
    ippDelete(req);
    // A machine without a print server installed has nothing to connect
    // to, and names no server of its own.
    return serverInstalled() ? Reach::NoConnection : Reach::NoServer;
  }
  // Each wait for the server ends after the time-out, or when nobody waits
  // for the answer any more.
  if (tJob)
    limitWaits(http);
  else
    httpSetTimeout(
        http, kRequestMs / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
  const bool timedOutBefore = tJob && tJob->timedOut;
  QElapsedTimer clock;
  clock.start();
  *response = cupsDoRequest(http, req, resource);
  const int error = httpError(http);
  httpClose(http);
  if (*response) return Reach::Answered;
  if (tJob && tJob->abandoned) return Reach::Aborted;
  if ((tJob && tJob->timedOut && !timedOutBefore) || error == ETIMEDOUT || clock.elapsed() >= kRequestMs)
    return Reach::NoAnswer;
  return Reach::NoConnection;
}

Reach probe() {
  ipp_t* response = nullptr;
  const Reach r = request(ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/", &response);
  ippDelete(response);
  return r;
}

namespace detail {

Reach run(std::function<Reach()> body, bool join) {
  if (aborted()) return Reach::Aborted;
  const QByteArray server = serverAddress();
  // One question at a time: one still on its way to this server is waited
  // for first.
  if (std::shared_ptr<Job> earlier = pendingJob();
      earlier && earlier->server == server && !earlier->isDone()) {
    const Reach r = waitFor(earlier, false);
    if (aborted()) return Reach::Aborted;  // the user stopped this wait
    // Only a question that went unanswered is the server's word.
    if (r == Reach::NoAnswer || r == Reach::NoConnection) return r;
  }
  pendingJob().reset();
  Failure& failed = lastFailure();
  if (failed.when.isValid() && failed.server == server && failed.when.elapsed() < kRecentMs)
    return failed.reach;
  const std::shared_ptr<Job> job = start(std::move(body), server);
  if (!job) return Reach::NoConnection;  // no thread to ask on
  const Reach r = waitFor(job, join);
  if (!job->isDone()) pendingJob() = job;
  if (r == Reach::NoAnswer) {
    failed.server = server;
    failed.reach = r;
    failed.when.start();
  } else if (r != Reach::Aborted) {
    failed.when.invalidate();
  }
  return r;
}

}  // namespace detail

NoServerHere::NoServerHere() : saved_(serverAddress()) {
  cupsSetServer("/nonexistent/lotscope-no-print-server");
}

NoServerHere::~NoServerHere() { cupsSetServer(saved_.constData()); }

}  // namespace PrintServer
