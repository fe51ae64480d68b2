// The estimate list at 100,000 stored estimates: the list query and its
// fill into the grid, a sort on a text column and one on a formatted amount
// column, beside the sqlite3 shell running the same statement on the same
// file with its output thrown away (wall time with start-up). The two run
// in turns, five times each, and the medians count; they and their ratio
// are printed at the end (the program should take at most twice the
// shell's time).
#include "bench_support.h"
#include "masters/ZQ一覧表.h"
#include "platform/grid.h"

#include <QApplication>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using bench_support::failOnMessages;
using bench_support::median;

constexpr int kEstimates = 100000;
constexpr int kRuns = 5;

// ZQD97.db with n estimates whose listed columns vary from row to row, so
// that the sorts have real work to do.
class Store : public bench_support::StoreFolder {
 public:
  explicit Store(int n) : StoreFolder(n) {
    bench_support::Filling filling;
    filling.estimates = n;
    filling.values.columns = {
        {"車名", "'車名' || ((n * 7919) % 5000)"},
        {"年式", "'' || (n % 30)"},
        {"見積スタート価格", "(n * 104729) % 3000000"},
        {"入札価格T", "(n * 15485863) % 3000000"},
        {"見積車輌金額", "(n * 7919) % 5000000"},
        {"見積合計", "(n * 1299709) % 6000000"},
    };
    bench_support::createDatabase(file("ZQD97.db"), bench_support::schema("ZQD97"), filling);
  }
};

Store& store() { return bench_support::store<Store>(kEstimates); }

std::vector<double>& programTimes() {
  static std::vector<double> t;
  return t;
}
std::vector<double>& shellTimes() {
  static std::vector<double> t;
  return t;
}

double seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// What the user waits for: the list opened (layout, query, fill), then
// sorted by car name and by the estimated vehicle amount. Returns seconds.
double runProgram(benchmark::State& state) {
  const auto start = std::chrono::steady_clock::now();
  grid::Grid g;
  ZQ一覧表::FGridSettei(g);
  const int rows = ZQ一覧表::pf_伝票Set(*g.model());
  ZQ一覧表::sortList(*g.model(), 8, false);
  ZQ一覧表::sortList(*g.model(), 18, true);
  const double s = seconds(start);
  if (rows != kEstimates) state.SkipWithError("not every estimate listed");
  return s;
}

// sqlite3 -batch ZQD97.db '<the list statement>' > /dev/null, wall time
// with start-up. Returns seconds.
double runShell(benchmark::State& state, const QString& dbPath) {
  QProcess p;
  p.setStandardOutputFile(QProcess::nullDevice());
  const auto start = std::chrono::steady_clock::now();
  p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath, ZQ一覧表::listSql()});
  const bool ok =
      p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  const double t = seconds(start);
  if (!ok) state.SkipWithError("sqlite3 failed");
  return t;
}

// The program and the shell in turns, so that a change in the machine's
// load weighs on both alike; the iteration time is the program's.
void BM_ListProgramVsShell(benchmark::State& state) {
  Store& s = store();
  failOnMessages(state);
  for (auto _ : state) {
    shellTimes().push_back(runShell(state, s.file("ZQD97.db")));
    const double p = runProgram(state);
    programTimes().push_back(p);
    state.SetIterationTime(p);
  }
  const double prog = median(programTimes()), shell = median(shellTimes());
  state.counters["program_ms"] = prog * 1000;
  state.counters["shell_ms"] = shell * 1000;
  state.counters["ratio"] = shell > 0 ? prog / shell : 0;
}
BENCHMARK(BM_ListProgramVsShell)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);

// The pieces of the above, one at a time.
void BM_ListFill(benchmark::State& state) {
  store();
  failOnMessages(state);
  for (auto _ : state) {
    grid::GridModel m;
    m.setSize(2, ZQ一覧表::kCols);
    m.setFixedRows(1);
    benchmark::DoNotOptimize(ZQ一覧表::pf_伝票Set(m));
  }
}
BENCHMARK(BM_ListFill)->Unit(benchmark::kMillisecond);

void sortBench(benchmark::State& state, int col) {
  store();
  failOnMessages(state);
  grid::GridModel m;
  m.setSize(2, ZQ一覧表::kCols);
  m.setFixedRows(1);
  ZQ一覧表::pf_伝票Set(m);
  bool desc = false;
  for (auto _ : state) {
    ZQ一覧表::sortList(m, col, desc);
    desc = !desc;
  }
}
void BM_ListSortText(benchmark::State& state) { sortBench(state, 8); }
BENCHMARK(BM_ListSortText)->Unit(benchmark::kMillisecond);
void BM_ListSortNumber(benchmark::State& state) { sortBench(state, 18); }
BENCHMARK(BM_ListSortNumber)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (const int rc = bench_support::runBenchmarks(argc, argv)) return rc;
  if (!programTimes().empty() && !shellTimes().empty()) {
    const double prog = median(programTimes()), shell = median(shellTimes());
    std::printf("\nList of %d estimates, median of %d: program (query, fill, text sort, "
                "number sort) %.1f ms; sqlite3 shell (same statement) %.1f ms; ratio %.2f "
                "(at most 2)\n",
                kEstimates, kRuns, prog * 1000, shell * 1000, prog / shell);
  }
  return 0;
}
