#include "platform/datafolder.h"

#include "platform/safefile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <vector>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace datafolder {

namespace {

// The schema texts, generated from data/*.sql at build time.
struct EmbeddedSchema {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};
#include "lotscope_schemas.inc"

StepHook& stepHook() {
  static StepHook hook;
  return hook;
}
RoundHook& roundHook() {
  static RoundHook hook;
  return hook;
}
LockHook& lockHook() {
  static LockHook hook;
  return hook;
}

void step(const char* name) {
  if (stepHook()) stepHook()(name);
}

QByteArray enc(const QString& path) { return QFile::encodeName(path); }

QString joined(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Whether anything stands at `path`, a link that leads nowhere included.
bool standsAt(const QString& path) {
  struct stat st = {};
  return ::lstat(enc(path).constData(), &st) == 0;
}

// The part's own scratch names beside a database: a creation's temporary
// file (".<name>.db.setup-XXXXXX"), and those of the set-up script of
// earlier versions (".<name>.db.XXXXXX", ".<name>.db.fresh.XXXXXX",
// ".<name>.db.plan.XXXXXX"), each with a journal SQLite may have left.
const QRegularExpression& scratchForm() {
  static const QRegularExpression form(
      QStringLiteral("^\\.(.+\\.db)\\.(?:setup-|fresh\\.|plan\\.)?[A-Za-z0-9]{6}(?:-journal)?\\z"));
  return form;
}

QString scratchTemplate(const QString& dbPath) {
  const QFileInfo fi(dbPath);
  return joined(fi.path(), u'.' + fi.fileName() + QStringLiteral(".setup-XXXXXX"));
}

// Removes the scratch files of the databases `dbNames` in `folder`.
int removeScratch(const QString& folder, const QSet<QString>& dbNames) {
  int removed = 0;
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& n : names) {
    const QRegularExpressionMatch m = scratchForm().match(n);
    if (!m.hasMatch() || !dbNames.contains(m.captured(1))) continue;
    step("remove scratch");
    if (QFile::remove(joined(folder, n))) ++removed;
  }
  return removed;
}

QSet<QString> shippedDbNames() {
  QSet<QString> names;
  for (const Schema& s : shippedSchemas()) names.insert(s.name + QStringLiteral(".db"));
  return names;
}

// ---- The folder's lock -----------------------------------------------------

// What the lock's owner writes in it: its process, the program, the machine
// and, while a start updates the databases, "setup" (for a reader and for a
// start that waits; only the hold tells a running copy).
QByteArray lockContent(bool setup) {
  return QByteArray::number(static_cast<qint64>(::getpid())) + "\nLotscope\n" +
         QSysInfo::machineHostName().toUtf8() + '\n' + (setup ? "setup\n" : "");
}

// Whether the file open at `fd` is still the one at `path` (not removed or
// replaced meanwhile); `opened` gets its status.
bool stillNamed(int fd, const QByteArray& path, struct stat* opened = nullptr) {
  struct stat o = {};
  struct stat named = {};
  if (::fstat(fd, &o) != 0 || ::lstat(path.constData(), &named) != 0) return false;
  if (opened) *opened = o;
  return o.st_dev == named.st_dev && o.st_ino == named.st_ino;
}

QList<QByteArray> lockLines(int fd) {
  char buf[512];
  const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  if (n <= 0) return {};
  return QByteArray(buf, n).split('\n');
}

// Whether the lock file open at `fd` names a process of this machine that
// has ended: a killed copy's file, not one a copy is still making.
bool namesAnEndedProcess(int fd) {
  const QList<QByteArray> lines = lockLines(fd);
  bool ok = false;
  const qint64 pid = lines.value(0).toLongLong(&ok);
  if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  if (lines.size() < 3 || lines[2] != QSysInfo::machineHostName().toUtf8()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

qint64 ageMs(const struct stat& st) {
  return QDateTime::currentMSecsSinceEpoch() -
         (qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

// One round of a wait: the seam hears of it, then a short pause.
void waitRound() {
  if (roundHook()) roundHook()();
  QThread::msleep(50);
}

// A lock file held by this process: released (and removed while it is still
// held and still ours) when it goes.
struct HeldLock {
  int fd = -1;
  QByteArray path;
  HeldLock() = default;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() { release(); }
  void release() {
    if (fd < 0) return;
    if (stillNamed(fd, path)) ::unlink(path.constData());
    ::close(fd);
    fd = -1;
  }
};

// Takes the lock at `path` into `held` (`setup`: for an update of the
// databases only). A lock file that no running copy holds belongs to none,
// whatever it says: it is taken over, under the lock and only when it is
// still the file that was looked at, except while it is younger than
// kSettleSeconds and names no ended process of this machine (a copy that is
// starting has created it and not yet locked it): until then it is looked
// at again. A held file that a start holds for an update (or that its
// owner has not yet written) is waited for; one that a running copy holds
// gives Held. Anything at the lock's name other than a file or a folder (a
// link, dangling or not) is no copy's lock, whose file is always created by
// its own name: it is replaced. Every wait is measured by the clock.
Lock takeLock(const QByteArray& path, bool setup, HeldLock& held) {
  QElapsedTimer waited;
  waited.start();
  const qint64 settleMs = qint64(kSettleSeconds) * 1000;
  while (waited.elapsed() < (qint64(kUpdateWaitSeconds) + kSettleSeconds) * 1000) {
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (lockHook()) lockHook()();
      // Waits: a copy that looks at the file holds it only for a moment.
      if (::flock(fd, LOCK_EX) != 0) {
        ::unlink(path.constData());
        ::close(fd);
        return Lock::Unavailable;  // a file system without such locks
      }
      if (!stillNamed(fd, path)) {
        ::close(fd);  // taken over meanwhile: look again
        continue;
      }
      const QByteArray content = lockContent(setup);
      if (::write(fd, content.constData(), static_cast<size_t>(content.size())) < 0) {
        // Held all the same; the content only informs.
      }
      held.fd = fd;
      held.path = path;
      return Lock::Taken;
    }
    if (errno != EEXIST) return Lock::Unavailable;
    struct stat found = {};
    if (::lstat(path.constData(), &found) != 0) continue;  // gone meanwhile
    if (S_ISDIR(found.st_mode)) return Lock::Folder;
    if (!S_ISREG(found.st_mode)) {
      if (::unlink(path.constData()) != 0 && errno != ENOENT) return Lock::Unavailable;
      continue;
    }
    const int other = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (other < 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      // Unreadable to us: it names nothing we can see.
      if (::unlink(path.constData()) == 0 || errno == ENOENT) continue;
      return Lock::Unavailable;
    }
    struct stat opened = {};
    if (::flock(other, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      if (err != EWOULDBLOCK) {
        ::close(other);
        // A file system without such locks cannot tell: the program runs
        // without the lock there, as in a read-only folder.
        return Lock::Unavailable;
      }
      const QList<QByteArray> lines = lockLines(other);
      const bool fresh = ::fstat(other, &opened) == 0 && opened.st_size == 0 && ageMs(opened) < settleMs;
      ::close(other);
      // Another start's update (or a copy that has not yet written its
      // lock): it ends soon, and this start then finds the work done.
      if (lines.value(3) == "setup" || fresh) {
        waitRound();
        continue;
      }
      return Lock::Held;
    }
    if (!stillNamed(other, path, &opened)) {
      ::close(other);  // replaced meanwhile: look again
      continue;
    }
    if (ageMs(opened) < settleMs && !namesAnEndedProcess(other) && waited.elapsed() < 2 * settleMs) {
      ::close(other);
      waitRound();
      continue;
    }
    const bool removed = ::unlink(path.constData()) == 0 || errno == ENOENT;
    ::close(other);
    if (!removed) return Lock::Unavailable;  // a read-only folder: kept as it is
  }
  return Lock::Held;
}

HeldLock& programLock() {
  static HeldLock lock;
  return lock;
}

// Whether a running copy holds `folder`'s lock, as it tells by its hold. A
// file that nothing holds is looked at again while it is younger than
// kSettleSeconds (a copy that is starting has created it and not yet locked
// it). nullopt: it cannot be told.
std::optional<bool> copyRuns(const QString& folder) {
  const QByteArray path = enc(joined(folder, QString::fromLatin1(kLockFileName)));
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    struct stat st = {};
    // Missing, a link that leads nowhere, a folder: no copy runs there.
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::optional<bool>(false) : std::nullopt;
    const int rc = ::flock(fd, LOCK_SH | LOCK_NB);
    const int err = errno;
    ::fstat(fd, &st);
    if (rc == 0) ::flock(fd, LOCK_UN);
    ::close(fd);
    if (rc != 0) {
      if (err == EWOULDBLOCK) return true;
      return std::nullopt;
    }
    if (ageMs(st) < qint64(kSettleSeconds) * 1000 && waited.elapsed() < 2 * qint64(kSettleSeconds) * 1000) {
      waitRound();
      continue;
    }
    return false;
  }
}

// ---- Databases ---------------------------------------------------------------

// One SQLite connection, closed on every path.
struct Connection {
  sqlite3* h = nullptr;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (h) sqlite3_close_v2(h);
  }
  int open(const QByteArray& name, int flags) {
    const int rc = sqlite3_open_v2(name.constData(), &h, flags, nullptr);
    if (rc == SQLITE_OK) sqlite3_busy_timeout(h, 10000);
    return rc;
  }
  QString error() const { return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory"); }
  // Runs SQL text, stopping at the first error (its text in `why`).
  bool exec(const QByteArray& sql, QString* why = nullptr) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(h, sql.constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && why) *why = msg ? QString::fromUtf8(msg) : error();
    sqlite3_free(msg);
    return rc == SQLITE_OK;
  }
  // The first column of every row of a query; nullopt when it fails.
  std::optional<QStringList> column(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return std::nullopt;
    return out;
  }
};

const char* const kTablesSql =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
    "ORDER BY rowid";

// The script as one transaction: a BEGIN or COMMIT of its own is dropped.
QByteArray asOneTransaction(const QByteArray& sql) {
  static const QRegularExpression own(
      QStringLiteral("^\\s*(BEGIN(\\s+(DEFERRED|IMMEDIATE|EXCLUSIVE))?(\\s+TRANSACTION)?|"
                     "COMMIT(\\s+TRANSACTION)?|END\\s+TRANSACTION)\\s*;\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  QByteArray out = "BEGIN;\n";
  for (const QByteArray& line : sql.split('\n')) {
    if (own.match(QString::fromUtf8(line)).hasMatch()) continue;
    out += line + '\n';
  }
  return out;
}

// The script built into a database in memory; nullptr with `why` set when
// it fails.
bool buildInMemory(const Schema& s, Connection& mem, QString& why) {
  if (mem.open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
    why = mem.error();
    return false;
  }
  return mem.exec(asOneTransaction(s.sql) + "\nCOMMIT;", &why);
}

QString sqlName(const Schema& s) { return s.name + QStringLiteral(".sql"); }
QString dbName(const Schema& s) { return s.name + QStringLiteral(".db"); }

enum class Need { Nothing, Create, Update, Unreadable };

QString unreadable(const QString& path) {
  return QStringLiteral("データベース %1 を読み込めません。このファイルはそのまま残しています。").arg(path);
}

// What a database needs, told by reading it only; `missing` gets the tables
// it lacks.
Need needOf(const QString& path, const QStringList& tables, QStringList& missing) {
  missing.clear();
  struct stat st = {};
  if (::lstat(enc(path).constData(), &st) != 0) return errno == ENOENT ? Need::Create : Need::Unreadable;
  if (::access(enc(path).constData(), R_OK) != 0) return Need::Unreadable;
  Connection c;
  if (c.open(enc(path), SQLITE_OPEN_READONLY) != SQLITE_OK) return Need::Update;  // told under the lock
  const std::optional<QStringList> have = c.column(kTablesSql);
  if (!have) {
    // A journal a killed run left needs a writer to roll it back; a file
    // that is no database stays unreadable under the lock too.
    return sqlite3_errcode(c.h) == SQLITE_NOTADB ? Need::Unreadable : Need::Update;
  }
  for (const QString& t : tables)
    if (!have->contains(t)) missing << t;
  return missing.isEmpty() ? Need::Nothing : Need::Update;
}

bool isWriteFailure(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN ||
         primary == SQLITE_IOERR || primary == SQLITE_PERM;
}

// Creates a database from its script: into a temporary file beside it,
// renamed into place only when whole and only when no file of its name has
// appeared.
bool createDb(const Schema& s, const QString& path, Report& report, bool& cannotWrite) {
  step("create");
  QByteArray tmpl = enc(scratchTemplate(path));
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    cannotWrite = true;
    return false;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  const QString tmp = QFile::decodeName(tmpl);
  const auto discard = [&] {
    QFile::remove(tmp);
    QFile::remove(tmp + QStringLiteral("-journal"));
  };
  {
    Connection c;
    QString why;
    if (c.open(tmpl, SQLITE_OPEN_READWRITE) != SQLITE_OK || !c.exec(asOneTransaction(s.sql), &why)) {
      const int rc = c.h ? sqlite3_extended_errcode(c.h) : SQLITE_CANTOPEN;
      c.exec("ROLLBACK");
      if (isWriteFailure(rc)) {
        cannotWrite = true;
      } else {
        report.notes << QStringLiteral("%1 が失敗したため、%2 を作成できませんでした（%3）。")
                            .arg(sqlName(s), dbName(s), why);
      }
      sqlite3_close_v2(c.h);
      c.h = nullptr;
      discard();
      return false;
    }
    step("create commit");
    if (!c.exec("COMMIT", &why)) {
      cannotWrite = true;
      c.exec("ROLLBACK");
      sqlite3_close_v2(c.h);
      c.h = nullptr;
      discard();
      return false;
    }
  }
  if (!safefile::sync(tmp)) {
    cannotWrite = true;
    discard();
    return false;
  }
  step("create place");
  // Never over a database that another start made meanwhile (its program
  // may have written it already): that one stays.
  if (::renameat2(AT_FDCWD, tmpl.constData(), AT_FDCWD, enc(path).constData(), RENAME_NOREPLACE) != 0) {
    const bool taken = errno == EEXIST;
    discard();
    if (!taken) cannotWrite = true;
    return taken;
  }
  safefile::syncFolder(QFileInfo(path).path());
  return true;
}

// Adds the tables a database lacks, with their rows, indexes and triggers,
// in one transaction, compared against the script built in memory.
bool updateDb(const Schema& s, const QString& path, Connection& fresh, Report& report, bool& cannotWrite) {
  Connection c;
  if (c.open(enc(path), SQLITE_OPEN_READWRITE) != SQLITE_OK) {
    cannotWrite = true;
    return false;
  }
  const std::optional<QStringList> have = c.column(kTablesSql);
  if (!have) {
    if (isWriteFailure(sqlite3_extended_errcode(c.h))) {
      cannotWrite = true;
    } else {
      report.notes << unreadable(path);
    }
    return false;
  }
  sqlite3_int64 size = 0;
  unsigned char* image = sqlite3_serialize(fresh.h, "main", &size, 0);
  if (!image || !c.exec("ATTACH ':memory:' AS fresh") ||
      sqlite3_deserialize(c.h, "fresh", image, size, size,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK) {
    report.notes << QStringLiteral("%1 を更新できませんでした（%2）。").arg(dbName(s), c.error());
    return false;
  }
  step("update");
  QString why;
  if (!c.exec("BEGIN IMMEDIATE", &why)) {
    cannotWrite = true;
    return false;
  }
  // Told again in the transaction: what the database lacks now.
  const QByteArray plan =
      "CREATE TEMP TABLE missing AS SELECT name FROM fresh.sqlite_master "
      "  WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
      "    AND name NOT IN (SELECT name FROM main.sqlite_master WHERE type = 'table');";
  std::optional<QStringList> statements;
  if (c.exec(plan, &why))
    statements = c.column(
        "SELECT sql FROM (SELECT 0 AS part, rowid AS r, sql FROM fresh.sqlite_master "
        "  WHERE type = 'table' AND name IN (SELECT name FROM temp.missing) "
        "UNION ALL SELECT 1, rowid, printf('INSERT INTO main.\"%w\" SELECT * FROM fresh.\"%w\"', name, name) "
        "  FROM fresh.sqlite_master WHERE type = 'table' AND name IN (SELECT name FROM temp.missing) "
        "UNION ALL SELECT 2, rowid, sql FROM fresh.sqlite_master "
        "  WHERE type IN ('index', 'trigger') AND sql IS NOT NULL "
        "    AND tbl_name IN (SELECT name FROM temp.missing)) ORDER BY part, r");
  bool ok = statements.has_value();
  if (!ok) why = c.error();
  for (qsizetype i = 0; ok && statements && i < statements->size(); ++i)
    ok = c.exec((*statements)[i].toUtf8(), &why);
  if (ok) {
    step("update commit");
    ok = c.exec("COMMIT", &why);
  }
  if (!ok) {
    const int rc = sqlite3_extended_errcode(c.h);
    c.exec("ROLLBACK");
    if (isWriteFailure(rc))
      cannotWrite = true;
    else
      report.notes << QStringLiteral("%1 を更新できませんでした（%2）。そのまま残しています。").arg(dbName(s), why);
    return false;
  }
  return true;
}

// ---- The move ------------------------------------------------------------------

// Whether a folder holds a database.
bool hasDb(const QString& folder) {
  const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.db")}, QDir::Files);
  return std::any_of(files.begin(), files.end(),
                     [](const QFileInfo& fi) { return !fi.fileName().startsWith(u'.') && fi.isFile(); });
}

// Whether the folder has its data: a database and no marker.
bool complete(const QString& folder) { return hasDb(folder) && !holdsMoveMarker(folder); }

bool sameFolder(const QString& a, const QString& b) {
  const QFileInfo fa(a), fb(b);
  return fa.isDir() && fb.isDir() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// The old folder's data set, in the order it is placed: every other file
// first, then each database after its journal.
QStringList dataSet(const QString& from) {
  QStringList others, dbs;
  const QFileInfoList files =
      QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& fi : files) {
    if (!fi.isFile()) continue;
    const QString n = fi.fileName();
    if ((n.startsWith(QStringLiteral("ZQ")) && n.endsWith(QStringLiteral(".Jpg"))) || isStagedPictureName(n) ||
        n == QStringLiteral("ZQData.vsg") || n == QStringLiteral("TITL.DAT") || n == QStringLiteral("hyou.vsg"))
      others << n;
    else if (n.endsWith(QStringLiteral(".db")) && !n.startsWith(u'.'))
      dbs << n;
  }
  for (const QString& db : dbs) {
    for (const QString& j : {db + QStringLiteral("-journal"), db + QStringLiteral("-wal")})
      if (QFileInfo(joined(from, j)).isFile()) others << j;
    others << db;
  }
  return others;
}

// Copies `from` to the new file `to` with its mode and times, compares the
// copy with its original and syncs it.
bool copyFile(const QString& from, const QString& to) {
  const int in = ::open(enc(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st = {};
  const int out = ::fstat(in, &st) == 0
                      ? ::open(enc(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777)
                      : -1;
  bool ok = out >= 0;
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w <= 0) ok = false;
      else done += w;
    }
  }
  if (ok) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ::fchmod(out, st.st_mode & 07777) == 0 && ::futimens(out, times) == 0 && ::fsync(out) == 0;
  }
  if (out >= 0 && ::close(out) != 0) ok = false;
  ::close(in);
  if (!ok) return false;
  // Compared with its original.
  QFile a(from), b(to);
  if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size()) return false;
  while (!a.atEnd()) {
    if (a.read(65536) != b.read(65536)) return false;
  }
  return a.error() == QFileDevice::NoError && b.error() == QFileDevice::NoError;
}

// A file that takes no place: one of that name exists, or it is a journal
// whose database exists (it is that database's no longer).
bool inTheWay(const QString& to, const QString& name) {
  if (standsAt(joined(to, name))) return true;
  for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")})
    if (name.endsWith(suffix)) return standsAt(joined(to, name.chopped(suffix.size())));
  return false;
}

bool renameNoReplace(const QString& from, const QString& to) {
  return ::renameat2(AT_FDCWD, enc(from).constData(), AT_FDCWD, enc(to).constData(), RENAME_NOREPLACE) == 0;
}

void removeTree(const QString& path) {
  if (standsAt(path)) QDir(path).removeRecursively();
}

QString makeStage(const QString& templ) {
  QByteArray t = enc(templ);
  if (!::mkdtemp(t.data())) return QString();
  // A folder as mkdir would make it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(t.constData(), 0777 & ~mask);
  return QFile::decodeName(t);
}

// Moves the old folder's data set into `to`, as prepare() describes. False
// with the cause in `why`.
bool moveData(const QString& from, const QString& to, Report& report, QString& why) {
  const QStringList names = dataSet(from);
  const QFileInfo toInfo(to);
  const QString parent = toInfo.path();
  const QString name = toInfo.fileName();
  // What a killed move left (the move's lock is held: no other move runs).
  static const QRegularExpression moving(QStringLiteral("\\.moving-[A-Za-z0-9]{6}\\z"));
  for (const QString& n : QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
    if (n.startsWith(u'.' + name + QStringLiteral(".moving-")) && n.size() == name.size() + 15 &&
        moving.match(n).hasMatch()) {
      step("remove stage");
      removeTree(joined(parent, n));
    }
  }
  int count = 0;
  QString stage;
  const auto fail = [&](const QString& cause) {
    why = cause;
    if (!stage.isEmpty()) removeTree(stage);
    return false;
  };
  const bool missing = !standsAt(to);
  if (missing || ::rmdir(enc(to).constData()) == 0) {
    // The whole set in one rename.
    step("stage");
    stage = makeStage(joined(parent, u'.' + name + QStringLiteral(".moving-XXXXXX")));
    if (stage.isEmpty()) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    for (const QString& n : names) {
      step("copy");
      if (!copyFile(joined(from, n), joined(stage, n)))
        return fail(QStringLiteral("%1 を複写できません").arg(joined(from, n)));
      ++count;
    }
    if (!safefile::syncFolder(stage)) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    step("place");
    if (!renameNoReplace(stage, to)) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    stage.clear();
    safefile::syncFolder(parent);
  } else {
    // Into a folder that holds other files, a mount point or a link: the
    // marker first, the files one by one, the marker last.
    if (!QFileInfo(to).isDir()) return fail(QStringLiteral("%1 はフォルダーではありません").arg(to));
    const QString marker = joined(to, QString::fromLatin1(kMoveMarker));
    if (!standsAt(marker)) {
      step("marker");
      if (!safefile::write(marker, "moving the data from " + enc(from) + '\n') || !safefile::syncFolder(to)) {
        QFile::remove(marker);
        return fail(QStringLiteral("%1 を書き込めません").arg(marker));
      }
    }
    static const QRegularExpression staged(QStringLiteral("^\\.lotscope-stage-[A-Za-z0-9]{6}\\z"));
    for (const QString& n : QDir(to).entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
      if (!staged.match(n).hasMatch()) continue;
      step("remove stage");
      removeTree(joined(to, n));
    }
    step("stage");
    stage = makeStage(joined(to, QStringLiteral(".lotscope-stage-XXXXXX")));
    if (stage.isEmpty()) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    QStringList left;
    for (const QString& n : names) {
      if (inTheWay(to, n)) continue;
      step("copy");
      if (!copyFile(joined(from, n), joined(stage, n)))
        return fail(QStringLiteral("%1 を複写できません").arg(joined(from, n)));
      left << n;
    }
    if (!safefile::syncFolder(stage)) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    for (const QString& n : left) {
      step("place");
      // Never over a file that appeared meanwhile.
      if (renameNoReplace(joined(stage, n), joined(to, n))) ++count;
      else if (errno != EEXIST) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!safefile::syncFolder(to)) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    step("remove stage");
    removeTree(stage);
    stage.clear();
    step("remove marker");
    if (!QFile::remove(marker) || !safefile::syncFolder(to))
      return fail(QStringLiteral("%1 を削除できません").arg(marker));
  }
  report.notes << QStringLiteral(
                      "データのファイル %1 個を %2 から %3 へ複写しました。元のファイルは %2 に残っています"
                      "（Lotscope が %3 で動くことを確かめてから削除してください）。")
                      .arg(count)
                      .arg(from, to);
  return true;
}

enum class Move { No, Yes, Unfinished };

Move needsMove(const QString& oldFolder, const QString& folder) {
  if (complete(folder)) return Move::No;
  if (!hasDb(oldFolder) || sameFolder(oldFolder, folder))
    return holdsMoveMarker(folder) ? Move::Unfinished : Move::No;
  return Move::Yes;
}

QString unfinishedMessage(const QString& oldFolder, const QString& folder) {
  return QStringLiteral(
             "%1 へのデータの移動が終わっていませんが、%2 には続きを行うデータがありません。"
             "元のデータを %2 に戻すか、%3 を削除して %1 にあるものから始めてください。")
      .arg(folder, oldFolder, joined(folder, QString::fromLatin1(kMoveMarker)));
}

// A move's lock: flock on the folder that holds the data folder, as the
// data-folder script of earlier versions took it, so that they never move
// at once.
struct MoveLock {
  int fd = -1;
  ~MoveLock() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// ---- Staged pictures ------------------------------------------------------------

bool isStagedPictureName(const QString& fileName) {
  static const QRegularExpression form(QStringLiteral("^\\.ZQ[\\p{L}\\p{Nd}_.\\-]*\\.Jpg\\.") +
                                       QLatin1String(kStagedPictureTag) + QStringLiteral("-[A-Za-z0-9]{6}\\z"));
  return form.match(fileName).hasMatch();
}

QString stagedPictureTarget(const QString& fileName) {
  if (!isStagedPictureName(fileName)) return QString();
  // "." + target + "." + tag + "-" + six characters.
  return fileName.mid(1, fileName.size() - 1 - (int(std::strlen(kStagedPictureTag)) + 8));
}

int removeStagedPictures(const QString& target) {
  const QFileInfo fi(target);
  int removed = 0;
  const QStringList names =
      fi.dir().entryList({u'.' + fi.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& n : names)
    if (stagedPictureTarget(n) == fi.fileName() && QFile::remove(joined(fi.path(), n))) ++removed;
  return removed;
}

// ---- Databases ---------------------------------------------------------------------

const QList<Schema>& shippedSchemas() {
  static const QList<Schema> schemas = [] {
    QList<Schema> out;
    for (const EmbeddedSchema& e : kEmbeddedSchemas)
      out.append({QString::fromUtf8(e.name), QByteArray(reinterpret_cast<const char*>(e.data), qsizetype(e.size))});
    return out;
  }();
  return schemas;
}

QList<Schema> schemasIn(const QString& dir) {
  QList<Schema> out;
  for (const QFileInfo& fi : QDir(dir).entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    QFile f(fi.filePath());
    if (f.open(QIODevice::ReadOnly)) out.append({fi.completeBaseName(), f.readAll()});
  }
  return out;
}

bool setupDatabases(const QString& folder, const QList<Schema>& schemas, Report& report) {
  // What each database needs, told without writing anything.
  struct Work {
    const Schema* schema;
    Connection fresh;
    QStringList tables;
  };
  std::vector<std::unique_ptr<Work>> work;
  QSet<QString> names;
  bool ok = true;
  bool needed = false;
  for (const Schema& s : schemas) {
    names.insert(dbName(s));
    auto w = std::make_unique<Work>();
    w->schema = &s;
    QString why;
    if (!buildInMemory(s, w->fresh, why)) {
      report.notes << QStringLiteral("%1 が失敗したため、%2 を作成・更新できませんでした（%3）。")
                          .arg(sqlName(s), dbName(s), why);
      ok = false;
      continue;
    }
    w->tables = w->fresh.column(kTablesSql).value_or(QStringList());
    QStringList missing;
    const QString path = joined(folder, dbName(s));
    const Need need = needOf(path, w->tables, missing);
    if (need == Need::Unreadable) {
      report.notes << unreadable(path);
      ok = false;
      continue;
    }
    if (need != Need::Nothing) needed = true;
    work.push_back(std::move(w));
  }
  // Scratch files of a killed set-up call for the lock too.
  if (!needed) {
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    needed = std::any_of(all.begin(), all.end(), [&](const QString& n) {
      const QRegularExpressionMatch m = scratchForm().match(n);
      return m.hasMatch() && names.contains(m.captured(1));
    });
  }
  if (!needed) return ok;

  HeldLock lock;
  bool cannotWrite = false;
  switch (takeLock(enc(joined(folder, QString::fromLatin1(kLockFileName))), true, lock)) {
    case Lock::Taken:
      break;
    case Lock::Held:
      return ok;  // a running copy: no update while it runs
    case Lock::Folder:
    case Lock::Unavailable:
      cannotWrite = true;
      break;
  }
  if (!cannotWrite) {
    removeScratch(folder, names);
    for (const auto& w : work) {
      const QString path = joined(folder, dbName(*w->schema));
      QStringList missing;
      switch (needOf(path, w->tables, missing)) {
        case Need::Nothing:
          break;
        case Need::Unreadable:
          report.notes << unreadable(path);
          ok = false;
          break;
        case Need::Create:
          if (!createDb(*w->schema, path, report, cannotWrite)) ok = false;
          break;
        case Need::Update:
          if (!updateDb(*w->schema, path, w->fresh, report, cannotWrite)) ok = false;
          break;
      }
    }
  }
  if (cannotWrite) {
    ok = false;
    report.updateWaits = true;
    report.notes << QStringLiteral(
                        "データフォルダー %1 に書き込めないため、データベースの更新は書き込みのできる起動まで"
                        "待ちます。それまで見積の保存と印刷はできません。")
                        .arg(folder);
  }
  return ok;
}

// ---- The dealer's folder ---------------------------------------------------------

QString dealerFolder() {
  QString folder = qEnvironmentVariable("LOTSCOPE_HOME");
  if (folder.isEmpty()) {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is to be ignored.
    if (!base.startsWith(u'/')) {
      const QString home = qEnvironmentVariable("HOME");
      if (home.isEmpty()) return QString();
      base = home + QStringLiteral("/.local/share");
    }
    folder = base + QStringLiteral("/lotscope/data");
  }
  if (!folder.startsWith(u'/')) folder = QDir::currentPath() + u'/' + folder;
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

QString executableFolder() {
  const QFileInfo exe(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
  return exe.path();
}

bool holdsMoveMarker(const QString& folder) {
  return standsAt(joined(folder, QString::fromLatin1(kMoveMarker)));
}

Report prepare(const QString& oldFolder, const QString& folder, const QList<Schema>& schemas) {
  Report report;
  if (folder.isEmpty()) {
    report.error = QStringLiteral("データフォルダーの場所が決まりません（HOME が設定されていません）。");
    return report;
  }
  const QString oldDir = QFileInfo(oldFolder).absoluteFilePath();
  Move move = needsMove(oldDir, folder);
  if (move == Move::Unfinished) {
    report.error = unfinishedMessage(oldDir, folder);
    return report;
  }
  if (move == Move::Yes) {
    QString parent = QFileInfo(folder).path();
    if (!QDir().mkpath(parent)) {
      report.error = QStringLiteral("フォルダー %1 を作成できません。").arg(parent);
      return report;
    }
    // One move at a time: a second start waits here, then looks again.
    MoveLock lock;
    lock.fd = ::open(enc(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX) != 0) {
      report.error = QStringLiteral("データを移すために %1 をロックできません。").arg(parent);
      return report;
    }
    move = needsMove(oldDir, folder);
    if (move == Move::Unfinished) {
      report.error = unfinishedMessage(oldDir, folder);
      return report;
    }
    if (move == Move::Yes) {
      const std::optional<bool> runs = copyRuns(oldDir);
      if (!runs) {
        report.error = QStringLiteral(
                           "%1 で Lotscope が動いているかどうか確かめられないため（ロックファイル %2 を調べられません）、"
                           "データを %3 へ複写しませんでした。")
                           .arg(oldDir, joined(oldDir, QString::fromLatin1(kLockFileName)), folder);
        return report;
      }
      if (*runs) {
        report.error = QStringLiteral(
                           "Lotscope が %1 で動いています。終了してからもう一度起動すると、データが %2 へ複写されます。")
                           .arg(oldDir, folder);
        return report;
      }
      QString why;
      if (!moveData(oldDir, folder, report, why)) {
        report.error = QStringLiteral("データを %1 へ複写できませんでした（%2）。もう一度起動すると続きを行います。")
                           .arg(folder, why);
        return report;
      }
    }
  }
  if (!QDir().mkpath(folder)) {
    report.error = QStringLiteral("データフォルダー %1 を作成できません。").arg(folder);
    return report;
  }
  setupDatabases(folder, schemas, report);
  return report;
}

int printPrepared(const QString& folder, const Report& report) {
  if (!report.ok()) {
    std::fprintf(stderr, "lotscope: %s\n", qUtf8Printable(report.error));
    return 1;
  }
  for (const QString& note : report.notes) std::fprintf(stderr, "lotscope: %s\n", qUtf8Printable(note));
  std::fflush(stderr);
  std::printf("%s\n", qUtf8Printable(folder));
  std::fflush(stdout);
  return 0;
}

// ---- The folder's lock ---------------------------------------------------------

Lock takeProgramLock(const QString& folder) {
  HeldLock& held = programLock();
  held.release();
  const Lock got = takeLock(enc(joined(folder, QString::fromLatin1(kLockFileName))), false, held);
  return got;
}

void releaseProgramLock() { programLock().release(); }

// ---- Leftovers -----------------------------------------------------------------

namespace {

// The picture names (without folder) that stored estimates hold, read from
// the folder's estimate database; none when it has no database. Nothing
// when it cannot be read.
std::optional<QSet<QString>> storedPictureNames(const QString& folder) {
  QSet<QString> names;
  const QString file = joined(folder, QStringLiteral("ZQD97.db"));
  if (!QFileInfo::exists(file)) return names;
  Connection c;
  if (c.open(enc(file), SQLITE_OPEN_READWRITE) != SQLITE_OK) return std::nullopt;
  const std::optional<QStringList> stored =
      c.column("SELECT \"画像ファイル名\" FROM \"ZQ見積\" WHERE \"画像ファイル名\" IS NOT NULL");
  if (!stored) return std::nullopt;
  for (const QString& s : *stored)
    // Stored paths are whole and may name an earlier folder: the name counts.
    names.insert(s.mid(std::max(s.lastIndexOf(u'/'), s.lastIndexOf(u'\\')) + 1));
  return names;
}

}  // namespace

int sweep(const QString& folder) {
  int removed = removeScratch(folder, shippedDbNames());
  const QDir dir(folder);
  const QFileInfoList files =
      dir.entryInfoList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  // Staged pictures by the file they stand for.
  QMap<QString, QFileInfoList> staged;
  for (const QFileInfo& fi : files) {
    const QString target = stagedPictureTarget(fi.fileName());
    if (!target.isEmpty())
      staged[target] << fi;
    else if (safefile::isTemporaryName(fi.fileName()) && QFile::remove(fi.filePath()))
      ++removed;
  }
  if (staged.isEmpty()) {
    if (removed > 0) safefile::syncFolder(folder);
    return removed;
  }
  // A save stopped after its commit: the stored estimate's picture is still
  // under its staged name, and takes its place now (the newest, when
  // several stand for one name), whatever stands there. Nothing is removed
  // while the estimates cannot be read.
  const std::optional<QSet<QString>> stored = storedPictureNames(folder);
  if (!stored) return removed;
  bool placed = false;
  for (auto it = staged.begin(); it != staged.end(); ++it) {
    QFileInfoList& list = it.value();
    if (stored->contains(it.key())) {
      std::stable_sort(list.begin(), list.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
      });
      if (::rename(enc(list.front().filePath()).constData(), enc(dir.filePath(it.key())).constData()) == 0)
        placed = true;
      list.removeFirst();
    }
    for (const QFileInfo& fi : list)
      if (QFile::remove(fi.filePath())) ++removed;
  }
  if (placed || removed > 0) safefile::syncFolder(folder);
  return removed;
}

void setStepHook(StepHook hook) { stepHook() = std::move(hook); }
void setRoundHook(RoundHook hook) { roundHook() = std::move(hook); }
void setLockHook(LockHook hook) { lockHook() = std::move(hook); }

}  // namespace datafolder
