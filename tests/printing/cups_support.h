// A print server of the test's own: cupsd started with a private
// configuration (its folder, a port on 127.0.0.1, its spool, state and
// logs), with queues that write PDF files through the cups-pdf backend into
// a folder of the test's, and the program pointed at it. Needs root (cupsd
// runs its backend as root) and the packages cups-daemon, cups-client and
// printer-driver-cups-pdf; without them the test that asks is skipped with
// the reason.
//
// cups-pdf reads its settings from the system's configuration folder only:
// each queue gets a file of its own there, /etc/cups/cups-pdf-<tag>.conf
// (the device "cups-pdf:/<tag>" reads it), removed again when the server
// stops.
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>
#include <QThread>
#include <QUrl>
#include <cups/cups.h>
#include <csignal>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support::cups {

inline const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");
inline const QString kLpadmin = QStringLiteral("/usr/sbin/lpadmin");
inline const QString kCupsPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
inline const QString kCupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
inline const QString kSystemConfig = QStringLiteral("/etc/cups");

// A job the server knows: its queue, its name and whether it is finished.
struct Job {
  int id = 0;
  QString queue, title;
  bool completed = false;
};

// While alive, this machine has no print server installed as the program
// sees it: the server's configuration folder (CUPS_SERVERROOT) is an empty
// folder of the test's, and no server is named.
class NoServerInstalled {
 public:
  NoServerInstalled() : root_(qgetenv("CUPS_SERVERROOT")), server_(qgetenv("CUPS_SERVER")) {
    qputenv("CUPS_SERVERROOT", QFile::encodeName(dir_.path()));
    qunsetenv("CUPS_SERVER");
  }
  ~NoServerInstalled() {
    restore("CUPS_SERVERROOT", root_);
    if (!server_.isNull()) qputenv("CUPS_SERVER", server_);
  }
  // Sets `name` back to `value`, unset when it was.
  static void restore(const char* name, const QByteArray& value) {
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
  NoServerInstalled(const NoServerInstalled&) = delete;
  NoServerInstalled& operator=(const NoServerInstalled&) = delete;

 private:
  QTemporaryDir dir_;
  QByteArray root_, server_;
};

// While alive, the machine's own print server is installed (a cupsd.conf in
// CUPS_SERVERROOT) and named by a local socket that nothing listens on:
// installed, and stopped.
class StoppedServer {
 public:
  explicit StoppedServer(bool installed = true)
      : root_(qgetenv("CUPS_SERVERROOT")), server_(qgetenv("CUPS_SERVER")) {
    if (installed) {
      QFile conf(dir_.filePath(QStringLiteral("cupsd.conf")));
      if (conf.open(QIODevice::WriteOnly)) conf.write("Listen /nonexistent/cups.sock\n");
    }
    qputenv("CUPS_SERVERROOT", QFile::encodeName(dir_.path()));
    const QByteArray socket = QFile::encodeName(dir_.filePath(QStringLiteral("cups.sock")));
    qputenv("CUPS_SERVER", socket);
    cupsSetServer(socket.constData());
  }
  ~StoppedServer() {
    restore("CUPS_SERVERROOT", root_);
    restore("CUPS_SERVER", server_);
    cupsSetServer(server_.isNull() ? nullptr : server_.constData());
  }
  StoppedServer(const StoppedServer&) = delete;
  static void restore(const char* name, const QByteArray& value) { NoServerInstalled::restore(name, value); }
  StoppedServer& operator=(const StoppedServer&) = delete;

 private:
  QTemporaryDir dir_;
  QByteArray root_, server_;
};

class PrivateCups {
 public:
  // Starts the server; ok() tells whether it runs (why() says why not). The
  // program (this process, on this thread) and the commands run() starts
  // talk to it from here on.
  PrivateCups() { start(); }
  ~PrivateCups() { stop(); }
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool ok() const { return running_; }
  const QString& why() const { return why_; }
  QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  quint16 port() const { return port_; }
  // The folder the queues write their PDF files to.
  QString outputDir() const { return dir_.filePath(QStringLiteral("out")); }

  // A cups-pdf driver that knows US Letter alone (no other paper, no
  // custom sizes); its path.
  QString letterOnlyDriver() {
    QFile in(kCupsPdfPpd);
    if (!in.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression paperEntry(
        QStringLiteral(R"(^\*(PageSize|PageRegion|ImageableArea|PaperDimension) (\S+)/)"));
    QStringList out;
    bool inCustom = false;
    for (const QString& line : QString::fromLatin1(in.readAll()).split(QLatin1Char('\n'))) {
      if (inCustom) {
        inCustom = !line.startsWith(QLatin1String("*End"));
        continue;
      }
      if (line.startsWith(QLatin1String("*CustomPageSize"))) {
        inCustom = !line.endsWith(QLatin1Char('"')) || line.count(QLatin1Char('"')) < 2;
        continue;
      }
      if (line.startsWith(QLatin1String("*ParamCustomPageSize")) ||
          line.contains(QLatin1String("*CustomPageSize")))
        continue;
      const auto m = paperEntry.match(line);
      if (m.hasMatch() && m.captured(2) != QLatin1String("Letter")) continue;
      QString l = line;
      if (l.startsWith(QLatin1String("*VariablePaperSize"))) l = QStringLiteral("*VariablePaperSize: False");
      for (const char* d : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"})
        if (l.startsWith(QStringLiteral("*Default%1:").arg(QLatin1String(d))))
          l = QStringLiteral("*Default%1: Letter").arg(QLatin1String(d));
      out << l;
    }
    const QString path = dir_.filePath(QStringLiteral("letter-only.ppd"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(out.join(QLatin1Char('\n')).toLatin1());
    return path;
  }

  // Adds a cups-pdf queue that accepts jobs, its default paper as given
  // (the queue's own PageSize option), with the cups-pdf driver or the one
  // given.
  bool addQueue(const QString& name, const QString& defaultPaper = QStringLiteral("A4"),
                const QString& driver = kCupsPdfPpd) {
    const QString tag = QStringLiteral("lotscope-test-%1-%2").arg(::getpid()).arg(++queues_);
    const QString conf = kSystemConfig + QStringLiteral("/cups-pdf-") + tag + QStringLiteral(".conf");
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QString spool = dir_.filePath(QStringLiteral("cups-pdf-spool"));
    QDir().mkpath(spool);
    f.write(QStringLiteral("Out %1\nAnonDirName %1\nSpool %2\nLog %3\nGrp root\nLabel 1\n")
                .arg(outputDir(), spool, dir_.filePath(QStringLiteral("log")))
                .toUtf8());
    f.close();
    confs_ << conf;
    return run(kLpadmin, {"-p", name, "-E", "-v", "cups-pdf:/" + tag, "-P", driver, "-o",
                          "PageSize-default=" + defaultPaper});
  }
  // The queue refuses jobs from now on (cupsreject).
  bool reject(const QString& name) { return run(QStringLiteral("/usr/sbin/cupsreject"), {name}); }
  // The queue keeps jobs without printing them (cupsdisable).
  bool stopQueue(const QString& name) { return run(QStringLiteral("/usr/sbin/cupsdisable"), {name}); }
  // The queue leaves the server (lpadmin -x).
  bool deleteQueue(const QString& name) { return run(kLpadmin, {"-x", name}); }

  // The server goes away while the program still names its address: from
  // now on nothing answers there (a connection is refused).
  void goAway() {
    if (cupsd_.state() != QProcess::NotRunning) {
      cupsd_.terminate();
      if (!cupsd_.waitForFinished(10000)) {
        cupsd_.kill();
        cupsd_.waitForFinished(5000);
      }
    }
  }
  // The server goes away and something takes its place that accepts every
  // connection and never answers. The listener stays until the process
  // ends, so that a question still waiting never wakes into a test that
  // is ending.
  bool hang() {
    goAway();
    return hungListener(port_) >= 0;
  }
  // A port on 127.0.0.1 that nothing listens on.
  static quint16 unusedPort() { return freePort(); }
  // The address of `port` on 127.0.0.1.
  static sockaddr_in loopback(quint16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  // A listener on 127.0.0.1:`port` (0: any free port) that accepts and
  // never answers; its socket, kept open until the process ends, or -1.
  static int hungListener(quint16 port, quint16* chosen = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = loopback(port);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ::close(fd);
      return -1;
    }
    if (chosen) *chosen = ntohs(a.sin_port);
    return fd;
  }

  // Runs a command of the print server's against this server; true when it
  // succeeded.
  bool run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), server());
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
      p.kill();
      p.waitForFinished();
      return false;
    }
    lastOutput_ = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  const QString& lastOutput() const { return lastOutput_; }

  // Every job the server knows, oldest first.
  std::vector<Job> jobs() const {
    std::vector<Job> out;
    cups_job_t* list = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i)
      out.push_back({list[i].id, QUrl::fromPercentEncoding(list[i].dest), QString::fromUtf8(list[i].title),
                     list[i].state >= IPP_JSTATE_STOPPED});
    if (n > 0) cupsFreeJobs(n, list);
    std::sort(out.begin(), out.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    return out;
  }
  // Waits until every job on a started queue is finished (at most a
  // minute); true when they are.
  bool waitForJobs() const {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
      bool busy = false;
      for (const Job& j : jobs()) busy = busy || !j.completed;
      if (!busy) return true;
      QThread::msleep(100);
    }
    return false;
  }
  // The PDF files the queues wrote, in name order.
  QStringList outputs() const {
    QStringList out;
    for (const QFileInfo& fi : QDir(outputDir()).entryInfoList({"*.pdf"}, QDir::Files, QDir::Name))
      out << fi.absoluteFilePath();
    return out;
  }

 private:
  void start() {
    if (::geteuid() != 0) {
      why_ = QStringLiteral("the print server's backend needs root");
      return;
    }
    for (const QString& need : {kCupsd, kLpadmin, kCupsPdfBackend, kCupsPdfPpd}) {
      if (!QFileInfo::exists(need)) {
        why_ =
            need + QStringLiteral(" is missing (packages cups-daemon, cups-client, printer-driver-cups-pdf)");
        return;
      }
    }
    if (!dir_.isValid() || !QFileInfo(kSystemConfig).isDir()) {
      why_ = QStringLiteral("no folder for the print server");
      return;
    }
    // The server's filters run as lp and read the spool below this folder.
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
    for (const char* sub : {"spool", "tmp", "state", "cache", "log", "out"})
      QDir(dir_.path()).mkpath(QString::fromLatin1(sub));
    ::chmod(QFile::encodeName(dir_.filePath("tmp")).constData(), 01777);
    ::chmod(QFile::encodeName(outputDir()).constData(), 0777);
    port_ = freePort();
    if (port_ == 0) {
      why_ = QStringLiteral("no free port");
      return;
    }
    const auto write = [](const QString& path, const QString& text) {
      QFile f(path);
      return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
             f.write(text.toUtf8()) == text.toUtf8().size();
    };
    const QString d = dir_.path();
    const bool written =
        write(d + "/cups-files.conf",
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nStateDir %1/state\n"
                             "CacheDir %1/cache\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                             "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                             "User lp\nGroup lp\nSystemGroup root\nSandboxing relaxed\n")
                  .arg(d)) &&
        write(d + "/cupsd.conf",
              QStringLiteral("Listen 127.0.0.1:%1\nLogLevel info\nBrowsing No\nWebInterface No\n"
                             "DefaultAuthType None\nJobRetryLimit 0\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                             "  </Limit>\n</Policy>\n")
                  .arg(port_));
    if (!written) {
      why_ = QStringLiteral("cannot write the server's configuration");
      return;
    }
    for (const char* f : {"raw.types", "raw.convs"})
      QFile::copy(kSystemConfig + "/" + QString::fromLatin1(f), d + "/" + QString::fromLatin1(f));
    cupsd_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server ends with the test's process, however that ends.
    cupsd_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    cupsd_.start(kCupsd, {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
    if (!cupsd_.waitForStarted(10000)) {
      why_ = QStringLiteral("cupsd does not start");
      return;
    }
    // Up when it answers on its port.
    QDeadlineTimer deadline(20000);
    bool up = false;
    while (!up && !deadline.hasExpired() && cupsd_.state() == QProcess::Running) {
      up = answers(port_);
      if (!up) QThread::msleep(100);
    }
    if (!up) {
      why_ = QStringLiteral("cupsd does not answer on its port: ") + readFile(d + "/log/error_log");
      stop();
      return;
    }
    qputenv("CUPS_SERVER", server().toLatin1());
    cupsSetServer(server().toLatin1().constData());
    running_ = true;
  }

  void stop() {
    if (cupsd_.state() != QProcess::NotRunning) {
      cupsd_.terminate();
      if (!cupsd_.waitForFinished(10000)) {
        cupsd_.kill();
        cupsd_.waitForFinished(5000);
      }
    }
    for (const QString& c : confs_) QFile::remove(c);
    confs_.clear();
    if (running_) {
      qunsetenv("CUPS_SERVER");
      cupsSetServer(nullptr);
      running_ = false;
    }
  }

  // A port on 127.0.0.1 that nothing listens on (given back at once).
  static quint16 freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    ::close(fd);
    return port;
  }
  // Whether something listens on that port of 127.0.0.1.
  static bool answers(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
  }

  static QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(2000)) : QString();
  }

  // In /tmp whatever TMPDIR says: the server's filters run as lp and must
  // reach the spool through every folder above it.
  QTemporaryDir dir_{QStringLiteral("/tmp/lotscope-cups-XXXXXX")};
  QProcess cupsd_;
  quint16 port_ = 0;
  bool running_ = false;
  QString why_;
  QString lastOutput_;
  QStringList confs_;
  int queues_ = 0;
};

}  // namespace testing_support::cups
