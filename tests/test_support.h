// Shared test helpers: a temporary program folder, databases built from the
// shipped schema files, a full estimate written into one, and recorders for
// the message-box and other seams; it brings the event-loop flush
// (event_support.h) along.
#pragma once

#include "event_support.h"
#include "platform/database.h"
#include "platform/msgbox.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <deque>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <string>
#include <vector>

namespace testing_support {

// A UTF-8 literal as text (test tables hold plain char strings).
inline QString S(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// A temporary folder set as the program folder for the test's lifetime.
class TempProgramDir {
 public:
  TempProgramDir();
  ~TempProgramDir();
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.path() + "/" + name; }
  // Creates <name>.db in the folder from data/<name>.sql; returns its path.
  QString createDatabase(const QString& name) const;

 private:
  QTemporaryDir dir_;
  QString oldFolder_;
};

// Runs an SQL script (the sqlite3 tool's input) into a new database file.
void runSqlScript(const QString& dbPath, const QString& script);
// data/<name>.sql as text.
QString schemaText(const QString& name);

// The header and detail tables of an estimate, in the order they are written.
const QStringList& estimateTables();

// How writeFullEstimate fills the row.
struct FullEstimate {
  QStringList tables = estimateTables();
  // Whole numbers count up from here, one per column, so that a member read
  // from or shown for a wrong column shows.
  int firstNumber = 101;
  // Reals take the next number + 0.25 and columns of any other type the text
  // "blob"; without it such columns are left out (Null).
  bool everyType = true;
  // "table.column" -> value, written in place of the column's own.
  QMap<QString, vb::Variant> overrides;
};

// Writes one row into each of the tables for estimate `id` with every column
// filled: ID and MID `id`, texts "table.column", numbers distinct. Returns
// the values written, keyed "table.column".
QMap<QString, vb::Variant> writeFullEstimate(db::Database& d, int id, const FullEstimate& how = {});

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);
// The permission bits of a file (0644 and the like); 01000 when it is missing.
unsigned fileMode(const QString& path);
// Writes the file (replacing it); a failure fails the test.
void writeFile(const QString& path, const QByteArray& bytes);

// A PNG whose header gives a picture of w x h pixels of `bits` bits a
// channel (its data is that of one pixel): readable up to its header, never
// decoded.
QByteArray pngOfSize(int w, int h, int bits = 8);

// Limits the size of files this process writes for its lifetime, the way a
// full disk refuses a write part way (writes beyond it fail with EFBIG).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit l = old_;
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = nullptr;
};

// Runs `write`, which replaces the existing file `path`, under file size
// limits that make its write fail: at the first byte (all of a small file
// waits in a buffer until the last flush) and part way, after 7 bytes. Each
// time `write` must report the failure (return false), `path` must keep
// exactly its bytes and permissions, and no other file may be left in its
// folder.
void expectFailedWritesKeepTheOldFile(const QString& path, const std::function<bool()>& write);

// Seeded random data, the same on every run: 0 to maxBytes random bytes;
// n pieces drawn from the alphabet.
QByteArray randomBytes(std::mt19937& rng, int maxBytes);
QString randomText(std::mt19937& rng, const QStringList& alphabet, int n);

// Records every message box and answers from a queue (vbOK when it is empty).
class MsgBoxRecorder {
 public:
  MsgBoxRecorder();
  ~MsgBoxRecorder();
  std::vector<ui::MsgBoxCall> calls;
  std::deque<int> answers;
  int beeps = 0;
  int ends = 0;  // endProgram() calls
};

}  // namespace testing_support
