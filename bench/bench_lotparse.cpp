// Cleaning and parsing a 1 MiB lot page: a realistic page (a long table
// around the lot's fields) and pages built to be hard for the parser.
// Each figure is for the whole path after the fetch: cleaning, label
// positions, reset and parse.
#include "capture/frmBrowserCapture.h"
#include "sample_lot_page.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kPageSize = 1024 * 1024;

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

QString repeatTo(const QString& unit, qsizetype size) {
  QString s;
  s.reserve(size + unit.size());
  while (s.size() < size) s += unit;
  return s;
}

// The sample lot page padded with ordinary table rows before its fields
// and before its last row.
QString realisticPage() {
  const QString row = S("\t<TR><TD align=\"right\">参考 相場</TD><TD>ＡＢＣ 123,000円</TD></TR>\r\n");
  const QString pad = repeatTo(row, kPageSize / 2);
  QString page = sample_lot::text();
  page.replace(sample_lot::kPadMarker, pad);
  page.insert(page.indexOf(S("<TABLE>")), pad);
  return page;
}

// Every label, then one cell end at the very end: every cell runs over
// almost the whole page.
QString longCellsPage() {
  return S("出品No終了時間落札結果スタート価格最終価格評価点年式車名グレード排気量型式/車台番号"
           "車検走行距離シフト冷房装備色燃料<b>") +
         repeatTo(S("<i>値 -*x</i>"), kPageSize) + S("</TD>");
}

// Huge meeting and venue blocks made of tags and "*" only.
QString hugeBlocksPage() {
  const QString half = repeatTo(S("<b>*</b>"), kPageSize / 2);
  return S("第") + half + S("開催オークション") + half + S("出品No</TD>");
}

void runParse(benchmark::State& state, const QString& page) {
  for (auto _ : state) {
    frmBrowserCapture::parsePage(page);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * page.size() * 2);
}

void BM_RealisticPage(benchmark::State& state) { runParse(state, realisticPage()); }
void BM_AllCellsRunToTheEnd(benchmark::State& state) { runParse(state, longCellsPage()); }
void BM_HugeBlocks(benchmark::State& state) { runParse(state, hugeBlocksPage()); }
void BM_OnlyTagOpeners(benchmark::State& state) { runParse(state, QString(kPageSize, u'<')); }

}  // namespace

BENCHMARK(BM_RealisticPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllCellsRunToTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnlyTagOpeners)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
