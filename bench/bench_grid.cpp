// The grid at the size of a long estimate list: filling, sorting by a number
// and by a text column, and a grid file round trip of 100,000 rows.
#include "bench_support.h"
#include "platform/grid.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 20;

// Row 0 is the header; the data rows hold list-like texts: numbers with and
// without thousands separators, dates, Japanese names, empty cells. Made
// once, so the fill measures the grid and not the making of texts.
const std::vector<QString>& sampleTexts() {
  static const std::vector<QString> texts = [] {
    static const QString makers[] = {"メーカーＡ", "メーカーＢ", "メーカーＣ", "メーカーＤ", "メーカーＦ",
                                     "メーカーＨ", "メーカーＧ", "メーカーＥ", "メーカーＩ", "メーカーＭ"};
    std::vector<QString> t(static_cast<size_t>(kRows + 1) * kCols);
    std::mt19937 rng(12345);
    for (int c = 0; c < kCols; ++c) t[c] = QStringLiteral("見出し%1").arg(c);
    for (int r = 1; r <= kRows; ++r) {
      QString* row = &t[static_cast<size_t>(r) * kCols];
      const unsigned x = rng();
      row[0] = QString::number(x % 1000000);
      row[1] = QStringLiteral("2005/%1/%2").arg(x % 12 + 1).arg(x % 28 + 1);
      row[2] = makers[x % 10];
      row[3] = QStringLiteral("表能ソ車名%1").arg(x % 5000);
      for (int c = 4; c < kCols; ++c) {
        if ((x >> c) & 1)
          row[c] = QString::number((x >> (c % 8)) % 10000000 * 3);
        else if (c % 5 != 0)
          row[c] = QStringLiteral("テキスト%1").arg((x >> c) % 977);
      }
    }
    return t;
  }();
  return texts;
}

void fill(grid::GridModel& m) {
  const std::vector<QString>& t = sampleTexts();
  m.setRedraw(false);
  m.setSize(kRows + 1, kCols);
  m.setFixedRows(1);
  for (int r = 0; r <= kRows; ++r)
    for (int c = 0; c < kCols; ++c) m.setText(r, c, t[static_cast<size_t>(r) * kCols + c]);
  m.setRedraw(true);
}

void BM_Fill(benchmark::State& state) {
  sampleTexts();
  for (auto _ : state) {
    grid::GridModel m;
    fill(m);
    benchmark::DoNotOptimize(m.text(kRows, kCols - 1));
  }
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

void sortBench(benchmark::State& state, int col, bool numeric) {
  grid::GridModel m;
  fill(m);
  const grid::GridModel::SortOrder orders[] = {grid::GridModel::SortOrder::Ascending,
                                               grid::GridModel::SortOrder::Descending};
  int i = 0;
  for (auto _ : state) m.sortRows(col, orders[i++ % 2], numeric);
}

void BM_SortNumeric(benchmark::State& state) { sortBench(state, 0, true); }
BENCHMARK(BM_SortNumeric)->Unit(benchmark::kMillisecond);

void BM_SortText(benchmark::State& state) { sortBench(state, 3, false); }
BENCHMARK(BM_SortText)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  grid::GridModel m;
  fill(m);
  QTemporaryDir dir;
  const QString path = dir.filePath("hyou.vsg");
  for (auto _ : state)
    if (!grid::saveGrid(m, path)) state.SkipWithError("save failed");
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  grid::GridModel m;
  fill(m);
  QTemporaryDir dir;
  const QString path = dir.filePath("hyou.vsg");
  if (!grid::saveGrid(m, path)) state.SkipWithError("save failed");
  for (auto _ : state) {
    grid::GridModel back;
    grid::loadGrid(back, path);
    benchmark::DoNotOptimize(back.rows());
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::runBenchmarks<QCoreApplication>(argc, argv); }
