// Opening, saving and printing one estimate in an estimate database of
// 1,000 and of 100,000 stored estimates: the load (puf_LoadZQData), the save
// in one transaction (puf_SaveZQ, for a stored estimate and for a new one
// with its picture), and the print-data file (SetPrnTitle + SavePrnData).
// Each is bound to index lookups and one estimate's rows, so the larger
// database should cost at most about twice the smaller.
#include "core/ModuleZQ.h"
#include "estimate/PrnData.h"
#include "estimate/ZQSave.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

const QStringList kTables = {"ZQ見積", "ZQ顧客", "D下取", "D費用", "D仕様", "D装備", "D加修"};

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

// "INSERT INTO t (every stored column) SELECT <a value per column> FROM
// <source>", where the source gives the estimate number as n.
QString insertFrom(sqlite3* db, const QString& table, const QString& source) {
  sqlite3_stmt* st = nullptr;
  // table_xinfo marks generated columns (hidden 2 or 3); those take no value.
  check(sqlite3_prepare_v2(
            db, QStringLiteral("PRAGMA table_xinfo(\"%1\")").arg(table).toUtf8().constData(), -1,
            &st, nullptr),
        db, "table_xinfo");
  QStringList cols, exprs;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (sqlite3_column_int(st, 6) >= 2) continue;
    const QString col = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    const QString type =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).toUpper();
    cols << "\"" + col + "\"";
    if (col == "ID" || col == "MID") exprs << "n";
    else if (type == "TEXT") exprs << QStringLiteral("'%1' || n").arg(col);
    else if (type == "INTEGER") exprs << "(n % 1000)";
    else if (type == "REAL") exprs << "(n * 1.0)";
    else exprs << "NULL";
  }
  sqlite3_finalize(st);
  return QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %3 FROM %4")
      .arg(table, cols.join(", "), exprs.join(", "), source);
}

// A program folder holding ZQD97.db with n full estimates.
class Store {
 public:
  explicit Store(int n) : count_(n) {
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
      execRaw(db, "COMMIT");
      execRaw(db, "ANALYZE");
    } catch (...) {
      sqlite3_close_v2(db);
      throw;
    }
    sqlite3_close_v2(db);
  }
  QString folder() const { return dir_.path(); }
  int count() const { return count_; }

 private:
  QTemporaryDir dir_;
  int count_ = 0;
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
int32_t pick(int i, int n) {
  return static_cast<int32_t>((static_cast<long long>(i) * 7919) % n) + 1;
}

void loadOrFail(benchmark::State& state, int32_t id) {
  if (ModuleZQ::puf_LoadZQData(id) != ModuleZQ::LoadResult::Found)
    state.SkipWithError("estimate not loaded");
}

void BM_Load(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  int i = 0;
  for (auto _ : state) loadOrFail(state, pick(i++, s.count()));
}

// Saving a stored estimate over itself: detail deletion, header edit and
// six detail rows in one transaction.
void BM_SaveStored(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  const int32_t id = pick(17, s.count());
  loadOrFail(state, id);
  for (auto _ : state) {
    if (!ZQSave::puf_SaveZQ(id)) state.SkipWithError("save failed");
  }
}

// Saving a new estimate with its picture (written and renamed into place).
void BM_SaveNewWithPicture(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  loadOrFail(state, pick(23, s.count()));
  QImage pic(640, 480, QImage::Format_RGB32);
  pic.fill(Qt::darkCyan);
  const int32_t id = s.count() + 1;
  for (auto _ : state) {
    if (!ZQSave::puf_SaveZQ(id, ZQSave::SaveMode::New, pic)) state.SkipWithError("save failed");
  }
}

void BM_PrintData(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  const int32_t id = pick(29, s.count());
  loadOrFail(state, id);
  grid::GridModel FGrid;
  for (auto _ : state) {
    PrnData::SetPrnTitle(FGrid);
    if (!PrnData::SavePrnData(FGrid, {id})) state.SkipWithError("print data not written");
  }
}

// The whole road of "印刷(保存)" on a stored estimate after it was opened:
// save, then the print data.
void BM_OpenSavePrint(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  grid::GridModel FGrid;
  int i = 0;
  for (auto _ : state) {
    const int32_t id = pick(i++, s.count());
    loadOrFail(state, id);
    if (!ZQSave::puf_SaveZQ(id)) state.SkipWithError("save failed");
    PrnData::SetPrnTitle(FGrid);
    if (!PrnData::SavePrnData(FGrid, {id})) state.SkipWithError("print data not written");
  }
}

#define ZQ_SIZES ->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Load) ZQ_SIZES;
BENCHMARK(BM_SaveStored) ZQ_SIZES;
BENCHMARK(BM_SaveNewWithPicture) ZQ_SIZES;
BENCHMARK(BM_PrintData) ZQ_SIZES;
BENCHMARK(BM_OpenSavePrint) ZQ_SIZES;

}  // namespace

BENCHMARK_MAIN();
