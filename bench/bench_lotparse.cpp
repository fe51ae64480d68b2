// Cleaning and parsing a 1 MiB lot page: a realistic page (a long table
// around the lot's fields) and pages built to be hard for the parser.
// Each figure is for the whole path after the fetch: cleaning, label
// positions, reset and parse.
#include "capture/frmBrowserCapture.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kPageSize = 1024 * 1024;

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

QString lotBlock() {
  return S("<TABLE>\r\n<TR><TD class=\"kai\">第<B>1234</B>回<BR>2005/05/17</TD></TR>\r\n"
           "<TR><TD>開催オークション<BR>会場Ａ<BR>東京都○○区</TD><TD>メーカーＡ</TD></TR>\r\n"
           "</TABLE>\r\n<TABLE border=\"1\">\r\n"
           "<TR><TH>出品No</TH><TD>10234</TD><TH>終了時間</TH><TD>14:30</TD></TR>\r\n"
           "<TR><TH>落札結果</TH><TD>流札</TD><TH>スタート価格</TH><TD>850000</TD></TR>\r\n"
           "<TR><TH>最終価格</TH><TD>920000</TD><TH>評価点</TH><TD>4.5</TD></TR>\r\n"
           "<TR><TH>年式</TH><TD>H15年</TD><TH>車名</TH><TD>車名Ａ２ ワゴン</TD></TR>\r\n"
           "<TR><TH>グレード</TH><TD>X Gエディション</TD><TH>排気量</TH><TD>1500cc</TD></TR>\r\n"
           "<TR><TH>型式/車台番号</TH><TD>XX-ABC123G</TD><TH>車検</TH><TD>H18年5月</TD></TR>\r\n"
           "<TR><TH>走行距離</TH><TD>45,000km</TD><TH>シフト</TH><TD>FAT</TD></TR>\r\n"
           "<TR><TH>冷房</TH><TD>AAC</TD><TH>装備</TH><TD>PS-PW-AB</TD></TR>\r\n");
}

QString repeatTo(const QString& unit, qsizetype size) {
  QString s;
  s.reserve(size + unit.size());
  while (s.size() < size) s += unit;
  return s;
}

// A lot page padded with ordinary table rows before and after the fields.
QString realisticPage() {
  const QString row = S("\t<TR><TD align=\"right\">参考 相場</TD><TD>ＡＢＣ 123,000円</TD></TR>\r\n");
  const QString pad = repeatTo(row, kPageSize / 2);
  return S("<HTML><BODY>\r\n") + pad + lotBlock() + pad +
         S("<TR><TH>色</TH><TD>シルバー</TD><TH>燃料</TH><TD>ガソリン</TD></TR></TABLE></BODY></HTML>");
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
    frmBrowserCapture::ParsePage(page);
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
