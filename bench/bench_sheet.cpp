// Opening the stored-estimate sheet on one estimate: the sheet's load with
// its lists, the estimate's load from an estimate database of 1,000 and of
// 100,000 estimates, the display and the totals, and then its unloading.
// The load is bound to index lookups, so the larger database should cost
// about as much as the smaller.
#include "core/ModuleZQ.h"
#include "estimate/frmZQ2.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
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

QString schema(const QString& name) {
  QFile f(QStringLiteral(LOTSCOPE_DATA_DIR "/") + name + ".sql");
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("no data file");
  return QString::fromUtf8(f.readAll());
}

// "INSERT INTO t (every column) SELECT <a value per column> FROM <source>",
// where the source gives the estimate number as n: one statement fills a
// table with every estimate's row.
QString insertFrom(sqlite3* db, const QString& table, const QString& source) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(
            db, QStringLiteral("PRAGMA table_xinfo(\"%1\")").arg(table).toUtf8().constData(), -1,
            &st, nullptr),
        db, "table_xinfo");
  QStringList cols, exprs;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (sqlite3_column_int(st, 6) >= 2) continue;  // generated column
    const QString col = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    const QString type =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).toUpper();
    cols << "\"" + col + "\"";
    if (col == "ID" || col == "MID") exprs << "n";
    else if (col == "消費税率") exprs << "5";
    else if (col == "画像ファイル名") exprs << "NULL";
    else if (type == "TEXT") exprs << QStringLiteral("'%1' || n").arg(col);
    else if (type == "INTEGER") exprs << "(n % 1000)";
    else if (type == "REAL") exprs << "(n * 1.0)";
    else exprs << "NULL";
  }
  sqlite3_finalize(st);
  return QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %3 FROM %4")
      .arg(table, cols.join(", "), exprs.join(", "), source);
}

void createDatabase(const QString& path, const QString& sql, int estimates) {
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        db, "open");
  try {
    execRaw(db, sql);
    if (estimates > 0) {
      execRaw(db, "PRAGMA synchronous = OFF");
      execRaw(db, "BEGIN");
      const QString seq = QStringLiteral(
                              "(WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                              "WHERE n < %1) SELECT n FROM s)")
                              .arg(estimates);
      for (const QString& t : kTables) execRaw(db, insertFrom(db, t, seq));
      execRaw(db, "COMMIT");
      execRaw(db, "ANALYZE");
    }
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  sqlite3_close_v2(db);
}

// A program folder with the estimate database of n estimates and the
// master and tax databases; built once per size.
class Store {
 public:
  explicit Store(int n) : count_(n) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    createDatabase(dir_.path() + "/ZQD97.db", schema("ZQD97"), n);
    createDatabase(dir_.path() + "/Tovra.db", schema("Tovra"), 0);
    createDatabase(dir_.path() + "/Zei.db", schema("Zei"), 0);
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

// Any message box means the sheet did not open: the run is worthless.
void failOnMessages(benchmark::State& state) {
  ui::setMsgBoxHandler([&state](const ui::MsgBoxCall& c) {
    state.SkipWithError(c.text.toStdString().c_str());
    return static_cast<int>(ui::vbOK);
  });
}

int32_t pick(int i, int n) {
  return static_cast<int32_t>((static_cast<long long>(i) * 7919) % n) + 1;
}

// The sheet opened on one estimate: built, loaded (lists, estimate,
// display, totals), then unloaded and destroyed.
void BM_OpenSheet(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  int i = 0;
  for (auto _ : state) {
    auto* f = new frmZQ2();
    f->ACwId = pick(i++, s.count());
    f->load();
    if (f->isUnloaded()) state.SkipWithError("sheet closed on load");
    f->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The estimate's part of the opening alone: its load and its display on
// a sheet that is already built and has its lists.
void BM_LoadAndDisplay(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  frmZQ2 f;
  f.ACwId = pick(1, s.count());
  f.load();
  int i = 0;
  for (auto _ : state) {
    if (ModuleZQ::puf_LoadZQData(pick(i++, s.count())) != ModuleZQ::LoadResult::Found)
      state.SkipWithError("estimate not loaded");
    f.DispMitsumori();
    f.GoukeiKeisan();
  }
}

#define SHEET_SIZES ->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_OpenSheet) SHEET_SIZES;
BENCHMARK(BM_LoadAndDisplay) SHEET_SIZES;

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
