// A thin wrapper over SQLite in place of the original's database engine.
// Values are always bound; a connection is closed on every path.
#pragma once

#include "platform/vb.h"

#include <QString>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// A failed open, prepare, bind or step. code() is SQLite's result code.
class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

class Statement;

// One open database file. Opening never creates a file: a missing file
// fails the open. The connection closes when the object is destroyed.
class Database {
 public:
  // Opens an existing file read-write (shared). Throws db::Error when the
  // file is missing, is no database, or cannot be opened.
  explicit Database(const QString& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one statement with bound values (parameters ?1, ?2, ... in order);
  // returns the number of rows changed.
  int exec(const QString& sql, const std::vector<vb::Variant>& params = {});
  // Prepares a statement with bound values.
  Statement prepare(const QString& sql, const std::vector<vb::Variant>& params = {});
  // The first column of the first row, or Empty when there is no row.
  vb::Variant scalar(const QString& sql, const std::vector<vb::Variant>& params = {});
  long long lastInsertRowId() const;

  void begin();
  void commit();
  void rollback();

  const QString& path() const { return path_; }
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  QString path_;
};

// A prepared statement. step() moves to the next row; columns are read by
// index or by name without regard to letter case.
class Statement {
 public:
  Statement(Statement&& o) noexcept;
  Statement& operator=(Statement&& o) noexcept;
  ~Statement();

  void bind(int index, const vb::Variant& v);  // 1-based
  bool step();                                 // true while a row is there
  int columnCount() const;
  QString columnName(int i) const;
  // Index of the named column (case-insensitive), -1 when absent.
  int columnIndex(const QString& name) const;
  // Integer and real columns give numbers, text gives text, NULL gives Null,
  // a blob gives its bytes as Latin-1 text.
  vb::Variant value(int i) const;
  // Throws db::Error when the column does not exist.
  vb::Variant value(const QString& name) const;

  // For reading many rows without a Variant per value. The kind of column
  // i's value in the current row; for a Text value, its UTF-8 bytes as
  // SQLite holds them (valid until the next step); for an Integer, the
  // number (value() gives the same as a Variant). The column must exist.
  enum class Kind { Integer, Float, Text, Blob, Null };
  Kind kind(int i) const;
  std::string_view utf8(int i) const;
  long long integer(int i) const;

 private:
  friend class Database;
  Statement(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
  sqlite3* db_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
};

// Begins a transaction; rolls it back on destruction unless commit() ran.
class Transaction {
 public:
  explicit Transaction(Database& d);
  ~Transaction();
  void commit();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Database& db_;
  bool done_ = false;
};

// Escapes a text for `LIKE '%' || ? || '%' ESCAPE '\'`: "\", "%" and "_"
// get a backslash before them.
QString likeEscape(const QString& s);

// A table or column name as an SQL identifier: in double quotes, with a
// double quote inside doubled, so that any name read from a database (a
// column another tool added) stands for itself in SQL text.
QString quoteIdentifier(const QString& name);

}  // namespace db
