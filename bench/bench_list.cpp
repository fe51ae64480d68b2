// The estimate list at 100,000 stored estimates: the list query and its
// fill into the grid, a sort on a text column and one on a formatted amount
// column, beside the sqlite3 shell running the same statement on the same
// file with its output thrown away (wall time with start-up). The two run
// in turns, five times each, and the medians count; they and their ratio
// are printed at the end (the program should take at most the shell's
// time). Likewise the list as a user meets it: the form built, filled and
// shown until its first rows are drawn, beside the same shell run (at
// most 1.5 times its time), with where that time goes.
#include "bench_support.h"
#include "masters/ZQ一覧表.h"
#include "masters/frmZQ一覧表.h"
#include "platform/forms.h"
#include "platform/grid.h"

#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

using bench_support::failOnMessages;
using bench_support::median;
using bench_support::pairedRatio;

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
        {"車名", "'車名' || ((n * 7919) % 5000)"},      {"年式", "'' || (n % 30)"},
        {"見積スタート価格", "(n * 104729) % 3000000"}, {"入札価格T", "(n * 15485863) % 3000000"},
        {"見積車輌金額", "(n * 7919) % 5000000"},       {"見積合計", "(n * 1299709) % 6000000"},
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

// Processor time, seconds: this process's, and that of its waited-for
// children. On a busy machine these say more than wall times.
double processCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
double childrenCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto sec = [](const timeval& v) { return static_cast<double>(v.tv_sec) + v.tv_usec / 1e6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

// The processor times of the runs, in the order of the wall times.
struct CpuTimes {
  std::vector<double> program, shell, opening, openingShell;
};
CpuTimes& cpuTimes() {
  static CpuTimes c;
  return c;
}

// What the user waits for: the list opened (layout, query, fill), then
// sorted by car name and by the estimated vehicle amount. Returns seconds.
double runProgram(benchmark::State& state) {
  const double cpu = processCpu();
  const auto start = std::chrono::steady_clock::now();
  grid::Grid g;
  ZQ一覧表::FGridSettei(g);
  const int rows = ZQ一覧表::pf_伝票Set(*g.model());
  ZQ一覧表::sortList(*g.model(), 8, false);
  ZQ一覧表::sortList(*g.model(), 18, true);
  const double s = seconds(start);
  cpuTimes().program.push_back(processCpu() - cpu);
  if (rows != kEstimates) state.SkipWithError("not every estimate listed");
  return s;
}

// sqlite3 -batch ZQD97.db '<the list statement>' > /dev/null, wall time
// with start-up. Returns seconds; its processor time goes to `cpu`.
double runShell(benchmark::State& state, const QString& dbPath, std::vector<double>& cpu) {
  QProcess p;
  p.setStandardOutputFile(QProcess::nullDevice());
  const double cpu0 = childrenCpu();
  const auto start = std::chrono::steady_clock::now();
  p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath, ZQ一覧表::listSql()});
  const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  const double t = seconds(start);
  cpu.push_back(childrenCpu() - cpu0);
  if (!ok) state.SkipWithError("sqlite3 failed");
  return t;
}

// The program and the shell in turns, so that a change in the machine's
// load weighs on both alike; the iteration time is the program's.
void BM_ListProgramVsShell(benchmark::State& state) {
  Store& s = store();
  failOnMessages(state);
  for (auto _ : state) {
    shellTimes().push_back(runShell(state, s.file("ZQD97.db"), cpuTimes().shell));
    const double p = runProgram(state);
    programTimes().push_back(p);
    state.SetIterationTime(p);
  }
  const double prog = median(programTimes()), shell = median(shellTimes());
  state.counters["program_ms"] = prog * 1000;
  state.counters["shell_ms"] = shell * 1000;
  state.counters["ratio"] = shell > 0 ? prog / shell : 0;
  state.counters["cpu_ratio"] = pairedRatio(cpuTimes().program, cpuTimes().shell);
}
BENCHMARK(BM_ListProgramVsShell)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

std::vector<double>& openingTimes() {
  static std::vector<double> t;
  return t;
}
std::vector<double>& openingShellTimes() {
  static std::vector<double> t;
  return t;
}

// Where an opening's time goes, in seconds: building the form, its load
// (the grid laid out, the query and the fill), and from show() until the
// grid's first drawing.
struct OpeningParts {
  std::vector<double> build, load, show;
};
OpeningParts& openingParts() {
  static OpeningParts p;
  return p;
}

// Sees the first drawing of a widget.
class FirstPaint : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted = true;
    return false;
  }
};

// The list as a user meets it: the form built, loaded (laid out, queried,
// filled) and shown, until its grid has drawn its first rows. Returns
// seconds; `state` learns of a failure.
double runOpening(benchmark::State& state) {
  const double cpu = processCpu();
  const auto start = std::chrono::steady_clock::now();
  auto* f = forms::FormInstance<frmZQ一覧表>::instance();
  const double built = seconds(start);
  f->load();
  const double loaded = seconds(start);
  FirstPaint paint;
  f->FGrid->viewport()->installEventFilter(&paint);
  f->showModeless();
  // A paint event is handled within processEvents: once it returns with
  // the flag set, the rows are drawn.
  const auto deadline = start + std::chrono::seconds(60);
  while (!paint.painted && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  const double total = seconds(start);
  cpuTimes().opening.push_back(processCpu() - cpu);
  if (!paint.painted) state.SkipWithError("the list was not drawn");
  if (f->FGrid->text(1, ZQ一覧表::kIdCol) != QString::number(kEstimates))
    state.SkipWithError("the newest estimate is not in the first row");
  f->FGrid->viewport()->removeEventFilter(&paint);
  openingParts().build.push_back(built);
  openingParts().load.push_back(loaded - built);
  openingParts().show.push_back(total - loaded);
  // Gone without its unload, which would bring the menu back.
  delete f;
  return total;
}

// The opening and the shell in turns; the iteration time is the opening's.
void BM_ListOpeningVsShell(benchmark::State& state) {
  Store& s = store();
  failOnMessages(state);
  for (auto _ : state) {
    openingShellTimes().push_back(runShell(state, s.file("ZQD97.db"), cpuTimes().openingShell));
    const double p = runOpening(state);
    openingTimes().push_back(p);
    state.SetIterationTime(p);
  }
  const double prog = median(openingTimes()), shell = median(openingShellTimes());
  state.counters["opening_ms"] = prog * 1000;
  state.counters["shell_ms"] = shell * 1000;
  state.counters["ratio"] = shell > 0 ? prog / shell : 0;
  state.counters["build_ms"] = median(openingParts().build) * 1000;
  state.counters["load_ms"] = median(openingParts().load) * 1000;
  state.counters["show_ms"] = median(openingParts().show) * 1000;
  state.counters["cpu_ratio"] = pairedRatio(cpuTimes().opening, cpuTimes().openingShell);
}
BENCHMARK(BM_ListOpeningVsShell)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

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
    std::printf(
        "\nList of %d estimates, median of %d: program (query, fill, text sort, "
        "number sort) %.1f ms; sqlite3 shell (same statement) %.1f ms; ratio %.2f "
        "(at most 1.0)\n",
        kEstimates, kRuns, prog * 1000, shell * 1000, prog / shell);
    const CpuTimes& c = cpuTimes();
    std::printf("  processor time: program %.1f ms, shell %.1f ms, paired ratio %.2f\n",
                median(c.program) * 1000, median(c.shell) * 1000, pairedRatio(c.program, c.shell));
  }
  if (!openingTimes().empty() && !openingShellTimes().empty()) {
    const double prog = median(openingTimes()), shell = median(openingShellTimes());
    const OpeningParts& p = openingParts();
    std::printf(
        "The list's opening (form built, loaded, shown, first rows drawn), median of %d: "
        "%.1f ms (build %.1f, load %.1f, show to drawing %.1f); sqlite3 shell %.1f ms; "
        "ratio %.2f (at most 1.5)\n",
        kRuns, prog * 1000, median(p.build) * 1000, median(p.load) * 1000, median(p.show) * 1000,
        shell * 1000, prog / shell);
    const CpuTimes& c = cpuTimes();
    std::printf("  processor time: opening %.1f ms, shell %.1f ms, paired ratio %.2f\n",
                median(c.opening) * 1000, median(c.openingShell) * 1000,
                pairedRatio(c.opening, c.openingShell));
  }
  return 0;
}
