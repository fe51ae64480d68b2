// The estimate database jobs against 1,000 and 100,000 stored estimates
// (header and every detail row). Each job is an index lookup, so its time
// must not grow with the number of estimates: compare the two sizes of each
// benchmark (the larger at most twice the smaller).
#include "core/ModuleZQ.h"
#include "estimate/ZQJobs.h"
#include "platform/database.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

const QStringList kTables = {"ZQ見積", "ZQ顧客", "D下取", "D費用", "D仕様", "D装備", "D加修", "D画像"};
constexpr int kVenues = 40;

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK)
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "?"));
}

void execRaw(sqlite3* db, const QString& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const std::string msg = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error(msg);
  }
}

// "INSERT INTO t (every column) SELECT <a value per column> FROM <source>",
// where the source gives the estimate number as n.
QString insertFrom(sqlite3* db, const QString& table, const QString& source) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8().constData(), -1,
                           &st, nullptr),
        db, "table_info");
  QStringList cols, exprs;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const QString col = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    const QString type =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).toUpper();
    cols << "\"" + col + "\"";
    if (col == "ID" || col == "MID") exprs << "n";
    else if (type == "TEXT") exprs << QStringLiteral("'%1' || n").arg(col);
    else if (type == "INTEGER") exprs << "(n % 1000)";
    else if (type == "REAL") exprs << "(n * 1.0)";
    else exprs << "zeroblob(64)";
  }
  sqlite3_finalize(st);
  return QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %3 FROM %4")
      .arg(table, cols.join(", "), exprs.join(", "), source);
}

// A program folder holding ZQD97.db with n full estimates and the fee memory.
class Store {
 public:
  explicit Store(int n) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    QFile schema(QStringLiteral(LOTSCOPE_DATA_DIR "/ZQD97.sql"));
    if (!schema.open(QIODevice::ReadOnly)) throw std::runtime_error("no data/ZQD97.sql");
    const QString path = dir_.path() + "/ZQD97.db";
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          db, "open");
    try {
      execRaw(db, QString::fromUtf8(schema.readAll()));
      execRaw(db, "PRAGMA synchronous = OFF");
      execRaw(db, "BEGIN");
      const QString seq = QStringLiteral(
                              "(WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                              "WHERE n < %1) SELECT n FROM s)")
                              .arg(n);
      for (const QString& t : kTables) execRaw(db, insertFrom(db, t, seq));
      for (int v = 1; v <= kVenues; ++v) {
        execRaw(db, QStringLiteral("INSERT INTO M運送費 VALUES ('会場%1', %2)").arg(v).arg(v * 100));
        execRaw(db, QStringLiteral("INSERT INTO M手数料 VALUES ('会場%1', %2)").arg(v).arg(v * 10));
      }
      execRaw(db, "COMMIT");
      execRaw(db, "ANALYZE");
      for (const QString& t : kTables)
        if (t != "ZQ見積") details_ << insertFrom(db, t, "(SELECT ?1 AS n)");
    } catch (...) {
      sqlite3_close_v2(db);
      throw;
    }
    sqlite3_close_v2(db);
    count_ = n;
  }
  QString folder() const { return dir_.path(); }
  int count() const { return count_; }
  // Puts back the detail rows of one estimate.
  void restoreDetails(int id) {
    db::Database d(folder() + "/ZQD97.db");
    db::Transaction tx(d);
    for (const QString& sql : details_) d.exec(sql, {vb::Variant(id)});
    tx.commit();
  }

 private:
  QTemporaryDir dir_;
  int count_ = 0;
  QStringList details_;
};

Store& store(int n) {
  static std::map<int, std::unique_ptr<Store>> stores;
  auto& s = stores[n];
  if (!s) s = std::make_unique<Store>(n);
  progdir::setFolder(s->folder());
  return *s;
}

// Any message box means a job failed: the run is worthless.
void failOnMessages(benchmark::State& state) {
  ui::setMsgBoxHandler([&state](const ui::MsgBoxCall& c) {
    state.SkipWithError(c.text.toStdString().c_str());
    return static_cast<int>(ui::vbOK);
  });
}

// Estimate numbers spread over the whole table.
int32_t pick(int i, int n) { return static_cast<int32_t>((static_cast<long long>(i) * 7919) % n) + 1; }

void BM_GetACNO(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  for (auto _ : state) {
    const std::optional<int32_t> n = ZQJobs::GetACNO();
    if (!n || *n != s.count()) state.SkipWithError("wrong number");
    benchmark::DoNotOptimize(n);
  }
}

void BM_Load(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  int i = 0;
  for (auto _ : state) {
    const int32_t id = pick(i++, s.count());
    if (ModuleZQ::puf_LoadZQData(id) != ModuleZQ::LoadResult::Found)
      state.SkipWithError("estimate not loaded");
  }
}

void BM_MeisaiDataDel(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  int i = 0;
  for (auto _ : state) {
    const int32_t id = pick(i++, s.count());
    if (!ZQJobs::MeisaiDataDel(id)) state.SkipWithError("deletion failed");
    state.PauseTiming();
    s.restoreDetails(id);
    state.ResumeTiming();
  }
}

void BM_FeeLookupExact(benchmark::State& state) {
  store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  for (auto _ : state) {
    if (ZQJobs::GetYusouRyou("会場17") != 1700) state.SkipWithError("wrong fee");
  }
}

void BM_FeeLookupContains(benchmark::State& state) {
  store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  for (auto _ : state) {
    if (ZQJobs::GetTesuRyou("場39") != 390) state.SkipWithError("wrong fee");
  }
}

#define ZQ_SIZES ->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_GetACNO) ZQ_SIZES;
BENCHMARK(BM_Load) ZQ_SIZES;
BENCHMARK(BM_MeisaiDataDel) ZQ_SIZES;
BENCHMARK(BM_FeeLookupExact) ZQ_SIZES;
BENCHMARK(BM_FeeLookupContains) ZQ_SIZES;

}  // namespace

BENCHMARK_MAIN();
