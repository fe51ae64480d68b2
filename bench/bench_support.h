// What the benchmarks share: a program folder holding an estimate database
// of n full estimates (the header and every detail row of each, written by
// one INSERT ... SELECT per table), the choice of estimate numbers spread
// over the table, the check that no job showed a message, the median of a
// run's times and of paired runs' ratios, and the main program. The flush
// of queued events and deferred deletes is the tests' one (Qt Core only).
#pragma once

#include "../tests/event_support.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench_support {

using testing_support::flushDeletes;
using testing_support::flushEvents;

// The header and detail tables of an estimate; D画像 is left to those who
// want pictures.
inline const QStringList kEstimateTables = {"ZQ見積", "ZQ顧客", "D下取", "D費用", "D仕様", "D装備", "D加修"};

inline void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK) throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "?"));
}

inline void execRaw(sqlite3* db, const QString& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const std::string msg = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error(msg);
  }
}

// data/<name>.sql as text.
inline QString schema(const QString& name) {
  QFile f(QStringLiteral(LOTSCOPE_DATA_DIR "/") + name + ".sql");
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("no data/" + name.toStdString() + ".sql");
  return QString::fromUtf8(f.readAll());
}

// The value every estimate's row gets in each column, as SQL over the
// estimate number n: ID and MID n, texts "<column>n", whole numbers n % 1000,
// reals n; a column named in `columns` gets its expression there, a column of
// any other type `otherTypes`.
struct RowValues {
  QMap<QString, QString> columns;
  QString otherTypes = QStringLiteral("NULL");
};

// "INSERT INTO t (every stored column) SELECT <a value per column> FROM
// <source>", where the source gives the estimate number as n: one statement
// fills a table with every estimate's row.
inline QString insertFrom(sqlite3* db, const QString& table, const QString& source,
                          const RowValues& values = {}) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(db, QStringLiteral("PRAGMA table_xinfo(\"%1\")").arg(table).toUtf8().constData(),
                           -1, &st, nullptr),
        db, "table_xinfo");
  QStringList cols, exprs;
  while (sqlite3_step(st) == SQLITE_ROW) {
    // table_xinfo marks generated columns (hidden 2 or 3); those take no value.
    if (sqlite3_column_int(st, 6) >= 2) continue;
    const QString col = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    const QString type =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).toUpper();
    cols << "\"" + col + "\"";
    if (col == "ID" || col == "MID")
      exprs << "n";
    else if (values.columns.contains(col))
      exprs << values.columns.value(col);
    else if (type == "TEXT")
      exprs << QStringLiteral("'%1' || n").arg(col);
    else if (type == "INTEGER")
      exprs << "(n % 1000)";
    else if (type == "REAL")
      exprs << "(n * 1.0)";
    else
      exprs << values.otherTypes;
  }
  sqlite3_finalize(st);
  return QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %3 FROM %4")
      .arg(table, cols.join(", "), exprs.join(", "), source);
}

// What goes into a new database besides its schema: `estimates` full
// estimates (a row in each of `tables` for numbers 1..estimates), then
// `alsoInside`, all in one transaction, then ANALYZE.
struct Filling {
  int estimates = 0;
  QStringList tables = kEstimateTables;
  RowValues values;
  std::function<void(sqlite3*)> alsoInside;
};

// Creates the database at `path` from the schema script `sql` and fills it;
// `afterwards` is run on it before it is closed.
inline void createDatabase(const QString& path, const QString& sql, const Filling& filling = {},
                           const std::function<void(sqlite3*)>& afterwards = {}) {
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        db, "open");
  try {
    execRaw(db, sql);
    if (filling.estimates > 0) {
      execRaw(db, "PRAGMA synchronous = OFF");
      execRaw(db, "BEGIN");
      const QString seq = QStringLiteral(
                              "(WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                              "WHERE n < %1) SELECT n FROM s)")
                              .arg(filling.estimates);
      for (const QString& t : filling.tables) execRaw(db, insertFrom(db, t, seq, filling.values));
      if (filling.alsoInside) filling.alsoInside(db);
      execRaw(db, "COMMIT");
      execRaw(db, "ANALYZE");
    }
    if (afterwards) afterwards(db);
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  sqlite3_close_v2(db);
}

// A temporary program folder, removed with it, for a store of n estimates.
class StoreFolder {
 public:
  explicit StoreFolder(int n) : count_(n) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
  }
  QString folder() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.path() + "/" + name; }
  int count() const { return count_; }

 private:
  QTemporaryDir dir_;
  int count_ = 0;
};

// The program folder the estimate sheet needs: the estimate database of n
// estimates (a tax rate of 5 and no picture each) and the master and tax
// databases.
class SheetStore : public StoreFolder {
 public:
  explicit SheetStore(int n) : StoreFolder(n) {
    Filling filling;
    filling.estimates = n;
    filling.values.columns = {{"消費税率", "5"}, {"画像ファイル名", "NULL"}};
    createDatabase(file("ZQD97.db"), schema("ZQD97"), filling);
    createDatabase(file("Tovra.db"), schema("Tovra"));
    createDatabase(file("Zei.db"), schema("Zei"));
  }
};

// The store of n estimates, built on first use for each size and kept for
// the run; its folder becomes the program folder.
template <class Store>
Store& store(int n) {
  static std::map<int, std::unique_ptr<Store>> stores;
  auto& s = stores[n];
  if (!s) s = std::make_unique<Store>(n);
  progdir::setFolder(s->folder());
  return *s;
}

// Any message box means a job failed: the run is worthless.
inline void failOnMessages(benchmark::State& state) {
  ui::setMsgBoxHandler([&state](const ui::MsgBoxCall& c) {
    state.SkipWithError(c.text.toStdString().c_str());
    return static_cast<int>(ui::vbOK);
  });
}

// Estimate numbers spread over the whole table.
inline int32_t pick(int i, int n) { return static_cast<int32_t>((static_cast<long long>(i) * 7919) % n) + 1; }

// The middle value of a run's times (0 for none).
inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The median of paired runs' ratios a[i] / b[i] (runs in turns: each pair
// met the same load).
inline double pairedRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (b[i] > 0) r.push_back(a[i] / b[i]);
  return median(r);
}

// A benchmark program's main: the benchmarks named on the command line run
// inside an application object of type App (off screen unless a platform is
// set).
template <class App = QApplication>
int runBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  App app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_support
