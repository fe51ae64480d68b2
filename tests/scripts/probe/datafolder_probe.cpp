// The dealer's data folder set up in a process of its own, as the program
// does it before its window (`lotscope --dealer-folder --prepare`), with the
// folder beside the executable given as the argument: prints what the
// program prints and ends as it ends. With KILL_AT=N it kills itself before
// the N-th step that changes a file, counting the steps in the file
// KILL_COUNTER.
#include "platform/datafolder.h"

#include <QByteArray>
#include <QString>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const QByteArray counter = qgetenv("KILL_COUNTER");
  const int killAt = qEnvironmentVariableIntValue("KILL_AT");
  if (!counter.isEmpty()) {
    datafolder::setStepHook([counter, killAt, n = 0](const char*) mutable {
      ++n;
      if (FILE* f = std::fopen(counter.constData(), "w")) {
        std::fprintf(f, "%d\n", n);
        std::fclose(f);
      }
      if (n == killAt) std::raise(SIGKILL);
    });
  }
  const QString folder = datafolder::dealerFolder();
  return datafolder::printPrepared(folder, datafolder::prepare(QString::fromLocal8Bit(argv[1]), folder));
}
