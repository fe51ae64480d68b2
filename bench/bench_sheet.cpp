// Opening the stored-estimate sheet on one estimate: the sheet's load with
// its lists, the estimate's load from an estimate database of 1,000 and of
// 100,000 estimates, the display and the totals, its showing and then its
// unloading, with the queued events delivered between opens as the
// program's event loop does. The load is bound to index lookups, so the
// larger database should cost about as much as the smaller; a thousand
// opens in a row must not grow slower or take more memory.
#include "bench_support.h"
#include "core/ModuleZQ.h"
#include "estimate/frmZQ2.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

using bench_support::failOnMessages;
using bench_support::flushEvents;
using bench_support::median;
using bench_support::pick;

using Store = bench_support::SheetStore;

Store& store(int n) { return bench_support::store<Store>(n); }

// The process's processor time in milliseconds, all its threads together.
// Unlike the wall-clock time it does not count the time the machine gives
// to other programs, so that a trend over many cycles shows on a busy
// machine too.
double processorMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The times of one cycle's steps, in milliseconds; openCpu is the
// processor time of the open.
struct Cycle {
  double build = 0, load = 0, show = 0, close = 0, openCpu = 0;
  double open() const { return build + load + show; }
};

// One cycle: the sheet built, loaded (lists, estimate, display, totals) and
// shown on one estimate, then unloaded; the queued events are delivered
// after the open and after the close.
Cycle openShowClose(benchmark::State& state, int32_t id) {
  using clock = std::chrono::steady_clock;
  const auto ms = [](clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  Cycle c;
  const double cpu0 = processorMs();
  const auto t0 = clock::now();
  auto* f = new frmZQ2();
  f->ACwId = id;
  const auto t1 = clock::now();
  f->load();
  if (f->isUnloaded()) state.SkipWithError("sheet closed on load");
  const auto t2 = clock::now();
  f->show();
  // What the program's event loop does between two user actions: every
  // queued event is delivered, the deferred deletions of closed windows
  // included.
  flushEvents();
  const auto t3 = clock::now();
  c.openCpu = processorMs() - cpu0;
  f->unload();
  flushEvents();
  const auto t4 = clock::now();
  c.build = ms(t0, t1);
  c.load = ms(t1, t2);
  c.show = ms(t2, t3);
  c.close = ms(t3, t4);
  return c;
}

// The process's resident memory in bytes.
double residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The sheet opened on one estimate after another, as the list does.
void BM_OpenSheet(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  int i = 0;
  for (auto _ : state) {
    const Cycle c = openShowClose(state, pick(i++, s.count()));
    benchmark::DoNotOptimize(c);
  }
}

// 1,000 open, show and close cycles in one process: nothing may pile up.
// first100_ms and last100_ms are the medians of the first and the last
// hundred opens (the last at most 1.2 times the first), median_ms the median
// of all (at most 20 ms); rss_growth_kb is the resident memory after the
// 1,000th close less that after the 100th (at most 1 MB). On a machine busy
// with other work the wall-clock ratio wanders with that work;
// cpu_last_to_first is the same ratio in processor time.
void BM_OpenSheet1000Cycles(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  for (auto _ : state) {
    std::vector<double> times, cpu, build, load, show, close;
    double rssAt100 = 0;
    for (int i = 0; i < 1000; ++i) {
      const Cycle c = openShowClose(state, pick(i, s.count()));
      times.push_back(c.open());
      cpu.push_back(c.openCpu);
      build.push_back(c.build);
      load.push_back(c.load);
      show.push_back(c.show);
      close.push_back(c.close);
      if (i == 99) rssAt100 = residentBytes();
    }
    const double rssAt1000 = residentBytes();
    const double first = median({times.begin(), times.begin() + 100});
    const double last = median({times.end() - 100, times.end()});
    state.counters["first100_ms"] = first;
    state.counters["last100_ms"] = last;
    state.counters["last_to_first"] = first > 0 ? last / first : 0;
    const double firstCpu = median({cpu.begin(), cpu.begin() + 100});
    const double lastCpu = median({cpu.end() - 100, cpu.end()});
    state.counters["cpu_last_to_first"] = firstCpu > 0 ? lastCpu / firstCpu : 0;
    state.counters["median_ms"] = median(times);
    state.counters["build_ms"] = median(build);
    state.counters["load_ms"] = median(load);
    state.counters["show_ms"] = median(show);
    state.counters["close_ms"] = median(close);
    state.counters["rss_growth_kb"] = (rssAt1000 - rssAt100) / 1024;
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
BENCHMARK(BM_OpenSheet1000Cycles)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::runBenchmarks(argc, argv); }
