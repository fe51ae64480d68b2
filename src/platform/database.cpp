#include "platform/database.h"

#include <QFileInfo>
#include <cmath>
#include <sqlite3.h>

// Statements must be destroyed before their database. Should one outlive it
// anyway, sqlite3_close_v2 keeps the connection as a zombie until the last
// statement is finalized, so nothing is freed twice and nothing leaks.

namespace db {

namespace {

constexpr int kBusyTimeoutMs = 2000;

[[noreturn]] void fail(int code, const QString& context, const char* message) {
  QString text = context;
  if (message && *message) text += QStringLiteral(": ") + QString::fromUtf8(message);
  text += QStringLiteral(" (SQLite %1)").arg(code);
  throw Error(code, text.toStdString());
}

[[noreturn]] void failDb(sqlite3* db, int code, const QString& context) {
  fail(code, context, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

// Prepares the single statement in sql. Text after it other than blanks,
// semicolons and comments is refused: it would otherwise be dropped unseen.
sqlite3_stmt* prepareOne(sqlite3* db, const QString& sql) {
  if (!db) fail(SQLITE_MISUSE, QStringLiteral("Database is not open"), nullptr);
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &st, &tail);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    failDb(db, rc, QStringLiteral("Cannot prepare \"%1\"").arg(sql));
  }
  if (!st) fail(SQLITE_MISUSE, QStringLiteral("No statement in \"%1\"").arg(sql), nullptr);
  const char* end = utf8.constData() + utf8.size();
  while (tail && tail < end) {
    sqlite3_stmt* extra = nullptr;
    const char* next = nullptr;
    rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &extra, &next);
    if (extra || rc != SQLITE_OK || next == tail) {
      sqlite3_finalize(extra);
      sqlite3_finalize(st);
      fail(SQLITE_MISUSE, QStringLiteral("More than one statement in \"%1\"").arg(sql), nullptr);
    }
    tail = next;
  }
  return st;
}

}  // namespace

// ---- Database ------------------------------------------------------------

Database::Database(const QString& path) : path_(path) {
  // Only an existing file: SQLite itself would open an empty name or
  // ":memory:" as a fresh temporary database, and every write to it would
  // vanish with the connection.
  if (!QFileInfo(path).isFile())
    fail(SQLITE_CANTOPEN, QStringLiteral("Cannot open database %1").arg(path), "no such file");
  const QByteArray name = path.toUtf8();
  sqlite3* db = nullptr;
  // A connection is used only by the thread that opened it (the object is
  // neither copied nor shared): no lock around every call into it.
  int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    fail(rc, QStringLiteral("Cannot open database %1").arg(path), msg.c_str());
  }
  db_ = db;
  try {
    // A file of no bytes would pass for an empty database, and the first
    // write would turn it into one: such a file is no database of ours.
    if (QFileInfo(path).size() == 0)
      fail(SQLITE_NOTADB, QStringLiteral("Cannot open database %1").arg(path), "file is empty");
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Reading the schema checks the file's header and first page, so a file
    // that is no database (or a damaged one) fails here rather than later.
    scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
  } catch (...) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

Database::~Database() {
  if (db_) sqlite3_close_v2(db_);
}

int Database::exec(const QString& sql, const std::vector<vb::Variant>& params) {
  Statement st = prepare(sql, params);
  const sqlite3_int64 before = sqlite3_total_changes64(db_);
  while (st.step()) {
  }
  // sqlite3_changes() tells of the last INSERT, UPDATE or DELETE, which may
  // be an earlier statement when this one changed nothing.
  if (sqlite3_total_changes64(db_) == before) return 0;
  return sqlite3_changes(db_);
}

Statement Database::prepare(const QString& sql, const std::vector<vb::Variant>& params) {
  Statement st(db_, prepareOne(db_, sql));
  for (size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i) + 1, params[i]);
  return st;
}

vb::Variant Database::scalar(const QString& sql, const std::vector<vb::Variant>& params) {
  Statement st = prepare(sql, params);
  if (!st.step()) return {};
  return st.value(0);
}

long long Database::lastInsertRowId() const {
  return db_ ? static_cast<long long>(sqlite3_last_insert_rowid(db_)) : 0;
}

// IMMEDIATE takes the write lock at the start: a transaction that first reads
// and then writes could otherwise meet another writer half way and fail at
// once without waiting.
void Database::begin() { exec(QStringLiteral("BEGIN IMMEDIATE")); }

void Database::commit() { exec(QStringLiteral("COMMIT")); }

void Database::rollback() {
  // SQLite rolls a transaction back by itself after some errors (disk full,
  // I/O); there is then nothing left to roll back.
  if (db_ && sqlite3_get_autocommit(db_)) return;
  exec(QStringLiteral("ROLLBACK"));
}

// ---- Statement -----------------------------------------------------------

Statement::Statement(Statement&& o) noexcept : db_(o.db_), st_(o.st_) {
  o.db_ = nullptr;
  o.st_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    if (st_) sqlite3_finalize(st_);
    db_ = o.db_;
    st_ = o.st_;
    o.db_ = nullptr;
    o.st_ = nullptr;
  }
  return *this;
}

Statement::~Statement() {
  if (st_) sqlite3_finalize(st_);
}

namespace {
[[noreturn]] void noStatement() { fail(SQLITE_MISUSE, QStringLiteral("Statement is not prepared"), nullptr); }
}  // namespace

void Statement::bind(int index, const vb::Variant& v) {
  if (!st_) noStatement();
  int rc = SQLITE_OK;
  switch (v.type()) {
    case vb::Variant::Type::Empty:
    case vb::Variant::Type::Null:
      rc = sqlite3_bind_null(st_, index);
      break;
    case vb::Variant::Type::Number: {
      const double x = v.number();
      // 2^63 is exactly representable; every integral double below it and at
      // or above -2^63 fits a 64-bit integer.
      constexpr double kTwo63 = 9223372036854775808.0;
      if (std::isfinite(x) && x == std::trunc(x) && x >= -kTwo63 && x < kTwo63)
        rc = sqlite3_bind_int64(st_, index, static_cast<sqlite3_int64>(x));
      else
        rc = sqlite3_bind_double(st_, index, x);
      break;
    }
    case vb::Variant::Type::Text: {
      const QByteArray utf8 = v.text().toUtf8();
      rc = sqlite3_bind_text64(st_, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
  }
  if (rc != SQLITE_OK) failDb(db_, rc, QStringLiteral("Cannot bind parameter %1").arg(index));
}

bool Statement::step() {
  if (!st_) noStatement();
  const int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const char* sql = sqlite3_sql(st_);
  failDb(db_, rc, QStringLiteral("Cannot run \"%1\"").arg(QString::fromUtf8(sql ? sql : "")));
}

int Statement::columnCount() const { return st_ ? sqlite3_column_count(st_) : 0; }

QString Statement::columnName(int i) const {
  if (!st_) noStatement();
  if (i < 0 || i >= columnCount()) fail(SQLITE_RANGE, QStringLiteral("No column %1").arg(i), nullptr);
  return QString::fromUtf8(sqlite3_column_name(st_, i));
}

int Statement::columnIndex(const QString& name) const {
  const int n = columnCount();
  for (int i = 0; i < n; ++i) {
    if (QString::compare(QString::fromUtf8(sqlite3_column_name(st_, i)), name, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

vb::Variant Statement::value(int i) const {
  if (!st_) noStatement();
  if (i < 0 || i >= columnCount()) fail(SQLITE_RANGE, QStringLiteral("No column %1").arg(i), nullptr);
  switch (sqlite3_column_type(st_, i)) {
    case SQLITE_INTEGER:
      return vb::Variant(static_cast<long long>(sqlite3_column_int64(st_, i)));
    case SQLITE_FLOAT:
      return vb::Variant(sqlite3_column_double(st_, i));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
      const int n = sqlite3_column_bytes(st_, i);
      return vb::Variant(QString::fromUtf8(p, n));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, i));
      const int n = sqlite3_column_bytes(st_, i);
      return vb::Variant(QString::fromLatin1(p, n));
    }
    default:
      return vb::Variant::null();
  }
}

Statement::Kind Statement::kind(int i) const {
  switch (sqlite3_column_type(st_, i)) {
    case SQLITE_INTEGER:
      return Kind::Integer;
    case SQLITE_FLOAT:
      return Kind::Float;
    case SQLITE_TEXT:
      return Kind::Text;
    case SQLITE_BLOB:
      return Kind::Blob;
    default:
      return Kind::Null;
  }
}

std::string_view Statement::utf8(int i) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
  const int n = sqlite3_column_bytes(st_, i);
  return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

long long Statement::integer(int i) const { return sqlite3_column_int64(st_, i); }

vb::Variant Statement::value(const QString& name) const {
  const int i = columnIndex(name);
  if (i < 0) fail(SQLITE_RANGE, QStringLiteral("No column named %1").arg(name), nullptr);
  return value(i);
}

// ---- Transaction ---------------------------------------------------------

Transaction::Transaction(Database& d) : db_(d) { db_.begin(); }

Transaction::~Transaction() {
  if (done_) return;
  try {
    db_.rollback();
  } catch (...) {
    // A destructor must not throw; a connection whose rollback failed is
    // rolled back by SQLite when it closes.
  }
}

void Transaction::commit() {
  db_.commit();
  done_ = true;
}

// ---- LIKE ----------------------------------------------------------------

QString likeEscape(const QString& s) {
  QString out;
  out.reserve(s.size() + 8);
  for (QChar c : s) {
    if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
    out += c;
  }
  return out;
}

QString quoteIdentifier(const QString& name) {
  QString q = name;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

}  // namespace db
