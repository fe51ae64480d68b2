// The program's start in a process of its own, on the program folder given
// as its argument: every message box is written to standard output
// ("message <icon> <text>") and answered with OK. It prints "running" once
// the program runs and "swept" after the start's removal of leftovers, then
// runs until it is killed or closed. With LOTSCOPE_PROBE_LOCK_DELAY_MS set
// it prints "created" once it has created its lock file and waits that
// long before it locks it. Given "--dealer-folder" in place of a folder it
// starts as scripts/run.sh starts the program: on the dealer's data folder
// ($LOTSCOPE_HOME), set up before the application is made.
#include "app/start.h"
#include "app/wiring.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  const app::DealerStart dealer = app::prepareDealerFolder(argc, argv);
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  ui::setMsgBoxHandler([](const ui::MsgBoxCall& c) {
    std::printf("message %d %s\n", c.icon, c.text.toUtf8().constData());
    std::fflush(stdout);
    return static_cast<int>(ui::vbOK);
  });
  if (dealer.asked) {
    if (!app::useDealerFolder(dealer)) return 1;
  } else {
    progdir::setFolder(QString::fromLocal8Bit(argv[1]));
  }
  app::wireForms();
  if (qEnvironmentVariableIsSet("LOTSCOPE_PROBE_LOCK_DELAY_MS")) {
    const unsigned long delay = qEnvironmentVariableIntValue("LOTSCOPE_PROBE_LOCK_DELAY_MS");
    app::setLockHook([delay] {
      std::printf("created\n");
      std::fflush(stdout);
      QThread::msleep(delay);
    });
  }
  if (!app::start()) return 0;
  std::printf("running\n");
  std::fflush(stdout);
  // Queued after the start's own removal of leftovers.
  QTimer::singleShot(0, [] {
    std::printf("swept\n");
    std::fflush(stdout);
  });
  return app.exec();
}
