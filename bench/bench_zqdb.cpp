// The estimate database jobs against 1,000 and 100,000 stored estimates
// (header and every detail row). Each job is an index lookup, so its time
// must not grow with the number of estimates: compare the two sizes of each
// benchmark (the larger at most twice the smaller).
#include "bench_support.h"
#include "core/ModuleZQ.h"
#include "estimate/ZQJobs.h"
#include "platform/database.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

using bench_support::failOnMessages;
using bench_support::pick;

constexpr int kVenues = 40;

// A program folder holding ZQD97.db with n full estimates (with their
// pictures' rows) and the fee memory.
class Store : public bench_support::StoreFolder {
 public:
  explicit Store(int n) : StoreFolder(n) {
    bench_support::Filling filling;
    filling.estimates = n;
    filling.tables = bench_support::kEstimateTables + QStringList{"D画像"};
    filling.values.otherTypes = QStringLiteral("zeroblob(64)");
    filling.alsoInside = [](sqlite3* db) {
      for (int v = 1; v <= kVenues; ++v) {
        bench_support::execRaw(
            db, QStringLiteral("INSERT INTO M運送費 VALUES ('会場%1', %2)").arg(v).arg(v * 100));
        bench_support::execRaw(
            db, QStringLiteral("INSERT INTO M手数料 VALUES ('会場%1', %2)").arg(v).arg(v * 10));
      }
    };
    bench_support::createDatabase(
        file("ZQD97.db"), bench_support::schema("ZQD97"), filling, [&](sqlite3* db) {
          for (const QString& t : filling.tables)
            if (t != "ZQ見積")
              details_ << bench_support::insertFrom(db, t, "(SELECT ?1 AS n)", filling.values);
        });
  }
  // Puts back the detail rows of one estimate.
  void restoreDetails(int id) {
    db::Database d(file("ZQD97.db"));
    db::Transaction tx(d);
    for (const QString& sql : details_) d.exec(sql, {vb::Variant(id)});
    tx.commit();
  }

 private:
  QStringList details_;
};

Store& store(int n) { return bench_support::store<Store>(n); }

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
