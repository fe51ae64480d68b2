// The program's start in a process of its own, on the program folder given
// as its argument: every message box is written to standard output
// ("message <icon> <text>") and answered with OK. It prints "running" once
// the program runs and "swept" after the start's removal of leftovers, then
// runs until it is killed or closed. With LOTSCOPE_PROBE_LOCK_DELAY_MS set
// it prints "created" once it has created its lock file and waits that
// long before it locks it. Given "--dealer-folder" in place of a folder it
// starts as scripts/run.sh starts the program: on the dealer's data folder
// ($LOTSCOPE_HOME), set up with a progress window once it takes long; with
// LOTSCOPE_PROBE_STEP_DELAY_MS each step of the set-up takes that long.
#include "app/start.h"
#include "app/wiring.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  app::DealerStart dealer = app::readDealerOptions(argc, argv);
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  ui::setMsgBoxHandler([](const ui::MsgBoxCall& c) {
    std::printf("message %d %s\n", c.icon, c.text.toUtf8().constData());
    std::fflush(stdout);
    return static_cast<int>(ui::vbOK);
  });
  if (dealer.asked) {
    if (qEnvironmentVariableIsSet("LOTSCOPE_PROBE_STEP_DELAY_MS")) {
      const unsigned long delay = qEnvironmentVariableIntValue("LOTSCOPE_PROBE_STEP_DELAY_MS");
      datafolder::setStepHook([delay](const char*) { QThread::msleep(delay); });
    }
    // A progress window, once it shows: "progress <its text>".
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
          std::printf("progress %s\n", p->labelText().toUtf8().constData());
          std::fflush(stdout);
          watch.stop();
        }
      }
    });
    watch.start(20);
    app::prepareDealerFolderShowingProgress(dealer);
    watch.stop();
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
