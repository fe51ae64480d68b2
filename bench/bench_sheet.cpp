// Opening the stored-estimate sheet on one estimate: the sheet's load with
// its lists, the estimate's load from an estimate database of 1,000 and of
// 100,000 estimates, the display and the totals, and then its unloading.
// The load is bound to index lookups, so the larger database should cost
// about as much as the smaller.
#include "bench_support.h"
#include "core/ModuleZQ.h"
#include "estimate/frmZQ2.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using bench_support::failOnMessages;
using bench_support::pick;

// A program folder with the estimate database of n estimates (a tax rate
// of 5 and no picture each) and the master and tax databases; built once
// per size.
class Store : public bench_support::StoreFolder {
 public:
  explicit Store(int n) : StoreFolder(n) {
    bench_support::Filling filling;
    filling.estimates = n;
    filling.values.columns = {{"消費税率", "5"}, {"画像ファイル名", "NULL"}};
    bench_support::createDatabase(file("ZQD97.db"), bench_support::schema("ZQD97"), filling);
    bench_support::createDatabase(file("Tovra.db"), bench_support::schema("Tovra"));
    bench_support::createDatabase(file("Zei.db"), bench_support::schema("Zei"));
  }
};

Store& store(int n) { return bench_support::store<Store>(n); }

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
