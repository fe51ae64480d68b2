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
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <cups/cups.h>
#include <mutex>
#include <thread>

namespace PrintServer {

namespace {

// The server this thread talks to, as cupsSetServer takes it.
QByteArray serverAddress() {
  const QByteArray server = cupsServer();
  if (server.startsWith('/')) return server;
  return server + ':' + QByteArray::number(ippPort());
}

// Whether a print server is named for this program (the environment or a
// client configuration), rather than the local one taken by default.
bool serverNamed() {
  if (!qEnvironmentVariableIsEmpty("CUPS_SERVER")) return true;
  const auto names = [](const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.trimmed().startsWith("ServerName")) return true;
    return false;
  };
  return names(QStringLiteral("/etc/cups/client.conf")) ||
         names(QDir::homePath() + QStringLiteral("/.cups/client.conf"));
}

// A question is answered quickly as a rule: the window's thread first
// waits this long without running its events, and only then keeps the
// window alive while it waits on.
constexpr int kQuickMs = 150;
// The busy window shows once a question has waited this long.
constexpr int kBusyAfterMs = 400;

// A server that has just failed to answer is not asked again at once: the
// questions of one command would otherwise each wait their full time.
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

struct Job {
  std::mutex mutex;
  std::condition_variable doneChanged;
  bool done = false;
  Reach reach = Reach::NoAnswer;
};

// Holds the input of every window but the busy one while a question
// waits; closing a window ends the wait instead.
class HoldInput : public QObject {
 public:
  std::function<void()> onClose;
  QPointer<QWidget> open;  // the busy window, which takes input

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

Reach request(ipp_t* req, const char* resource, ipp_t** response) {
  *response = nullptr;
  const QByteArray server = cupsServer();
  http_t* http = httpConnect2(server.constData(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kRequestMs, nullptr);
  if (!http) {
    ippDelete(req);
    // A machine without a print server has no local socket to it, and
    // names no server of its own.
    if (server.startsWith('/') && !QFileInfo::exists(QFile::decodeName(server))) return Reach::NoServer;
    if (!serverNamed()) return Reach::NoServer;
    return Reach::NoConnection;
  }
  // Each wait for the server ends after the time-out (the callback says
  // "give up").
  httpSetTimeout(
      http, kRequestMs / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
  QElapsedTimer clock;
  clock.start();
  *response = cupsDoRequest(http, req, resource);
  const int error = httpError(http);
  httpClose(http);
  if (*response) return Reach::Answered;
  if (error == ETIMEDOUT || clock.elapsed() >= kRequestMs) return Reach::NoAnswer;
  return Reach::NoConnection;
}

Reach probe() {
  ipp_t* response = nullptr;
  const Reach r = request(ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/", &response);
  ippDelete(response);
  return r;
}

namespace detail {

Reach runOnce(std::function<Reach()> body, const QByteArray& server);

Reach run(std::function<Reach()> body) {
  const QByteArray server = serverAddress();
  Failure& failed = lastFailure();
  if (failed.when.isValid() && failed.server == server && failed.when.elapsed() < kRecentMs)
    return failed.reach;
  const Reach r = runOnce(std::move(body), server);
  if (r == Reach::NoAnswer || r == Reach::NoConnection) {
    failed.server = server;
    failed.reach = r;
    failed.when.start();
  } else if (r == Reach::Answered) {
    failed.when.invalidate();
  }
  return r;
}

Reach runOnce(std::function<Reach()> body, const QByteArray& server) {
  auto job = std::make_shared<Job>();
  try {
    // The thread asks the server this thread asks; nothing escapes it.
    std::thread([job, body = std::move(body), server]() mutable noexcept {
      Reach r = Reach::NoConnection;
      try {
        cupsSetServer(server.constData());
        r = body();
      } catch (...) {
        r = Reach::NoConnection;
      }
      std::lock_guard<std::mutex> lock(job->mutex);
      job->reach = r;
      job->done = true;
      job->doneChanged.notify_all();
    }).detach();
  } catch (...) {
    return Reach::NoConnection;  // no thread to ask on
  }

  {
    std::unique_lock<std::mutex> lock(job->mutex);
    const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    const auto first = std::chrono::milliseconds(widgets ? kQuickMs : kWaitMs);
    if (job->doneChanged.wait_for(lock, first, [&] { return job->done; })) return job->reach;
    if (!widgets) return Reach::NoAnswer;
  }

  // The window's thread runs its events (paints, timers) while the question
  // waits; input is held.
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  Reach outcome = Reach::NoAnswer;
  HoldInput hold;
  hold.onClose = [&] {
    outcome = Reach::Aborted;
    loop.quit();
  };
  qApp->installEventFilter(&hold);
  QPointer<QDialog> busy;  // goes with its owner should that go first
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    {
      std::lock_guard<std::mutex> lock(job->mutex);
      if (job->done) {
        outcome = job->reach;
        loop.quit();
        return;
      }
    }
    if (clock.elapsed() + kQuickMs >= kWaitMs) {
      outcome = Reach::NoAnswer;
      loop.quit();
      return;
    }
    if (!busy && clock.elapsed() + kQuickMs >= kBusyAfterMs) {
      busy = makeBusyWindow();
      hold.open = busy.data();
      QObject::connect(busy.data(), &QDialog::rejected, &loop, [&] {
        outcome = Reach::Aborted;
        loop.quit();
      });
      busy->show();
    }
  });
  tick.start();
  loop.exec();
  tick.stop();
  qApp->removeEventFilter(&hold);
  if (busy) {
    QObject::disconnect(busy.data(), nullptr, &loop, nullptr);
    busy->hide();
    delete busy.data();
  }
  return outcome;
}

}  // namespace detail

NoServerHere::NoServerHere() : saved_(serverAddress()) {
  cupsSetServer("/nonexistent/lotscope-no-print-server");
}

NoServerHere::~NoServerHere() { cupsSetServer(saved_.constData()); }

}  // namespace PrintServer
