// The list printer's print of a long estimate list to PDF: the copy from
// the grid into the print sheet and the paging and drawing of every page.
// 10,000 and 100,000 rows; the time should grow in proportion.
#include "bench_support.h"
#include "platform/grid.h"
#include "printing/ModulePrnter.h"
#include "printing/ModuleSpread.h"
#include "printing/SpreadHeader.h"
#include "printing/SpreadPrint.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A grid shaped like the estimate list: 23 columns, a header row, column 20
// hidden holding the estimate number.
void fillList(grid::Grid& g, int rows) {
  grid::GridModel& m = *g.model();
  m.setRedraw(false);
  m.setSize(rows + 1, 23);
  m.setFixedRows(1);
  m.setFixedCols(1);
  static const char* const headers[] = {
      "伝票番号",         "開催日",    "第回",     "会場名",       "受付時間",
      "見積先氏名",       "出品番号",  "メーカー", "車名",         "グレード",
      "排気量",           "年式",      "評価点",   "担当者",       "スタート価格",
      "見積スタート価格", "入札価格T", "落札結果", "見積車輌金額", "見積合計",
      "伝票ID",           "",          ""};
  for (int c = 0; c < 23; ++c) m.setText(0, c, QString::fromUtf8(headers[c]));
  for (int r = 1; r <= rows; ++r) {
    const QString id = QString::number(r);
    const QString cells[] = {
        id,           "2026/12/01", "12",      "会場Ａ", "10:00",     "見本太郎",  QString::number(r % 997),
        "メーカーＡ", "車名" + id,  "ＧＬ",    "1500",   "平成15",    "4",         "",
        "100",        "120,000",    "130,000", "",       "1,500,000", "1,650,000", id};
    for (int c = 0; c < 21; ++c) m.setText(r, c, cells[c]);
  }
  m.setRedraw(true);
  const int widths[] = {1000, 1200, 1000, 1500, 1200, 1500, 1000, 1000, 1800, 1500, 1000, 1000,
                        1000, 1000, 1200, 1500, 1200, 1000, 1500, 1200, 600,  960,  960};
  for (int c = 0; c < 23; ++c) m.setColWidth(c, widths[c]);
  m.setColHidden(20, true);
}

void BM_ListPrint(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  grid::Grid g;
  g.setFont(QFont("IPAGothic", 9));
  fillList(g, rows);
  QTemporaryDir dir;
  ModulePrnter::selectPrinter(ModulePrnter::kPdfPrinterName);
  QPrinter& printer = ModulePrnter::Printer();
  ModuleSpread::PrintJob job;
  job.header = ModuleSpread::headerCodes(ModuleSpread::headerTitleCodes());
  job.footer = ModuleSpread::footerCodes();
  job.title = "ZQ登録一覧表";
  job.date = "R 8/12/14";
  int pages = 0;
  for (auto _ : state) {
    ModuleSpread::Sheet sheet;
    ModuleSpread::fillSheet(sheet, g);
    ModuleSpread::preparePrinter(printer, job);
    ModulePrnter::PrintDocument doc(printer, dir.filePath("list.pdf"));
    if (!doc.begin()) {
      state.SkipWithError("the PDF could not be started");
      break;
    }
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    const double k = 1440.0 / printer.resolution();
    pages = ModuleSpread::printSheet(doc, QSizeF(area.width() * k, area.height() * k), sheet, job);
    if (!doc.commit()) state.SkipWithError("the PDF could not be written");
  }
  state.counters["pages"] = pages;
  state.counters["rows"] = rows;
}
// The shorter print runs three times, so a busy machine sways it less.
BENCHMARK(BM_ListPrint)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_ListPrint)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

// What the list printer's load adds to reading the file: every column sized
// to its widest text.
void BM_AutoSizeColumns(benchmark::State& state) {
  grid::Grid g;
  g.setFont(QFont("IPAGothic", 9));
  fillList(g, static_cast<int>(state.range(0)));
  for (auto _ : state) ModuleSpread::autoSizeCols(g);
}
BENCHMARK(BM_AutoSizeColumns)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench_support::runBenchmarks(argc, argv); }
