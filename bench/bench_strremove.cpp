// Removal of a search text from a long text: 100,000 tabs out of 1 MiB.
#include "core/strEdit.h"
#include "platform/sjis.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

// 1 MiB of text (1,048,576 characters) holding 100,000 tabs spread through
// it, between runs of letters and full-width characters.
QString makeText() {
  constexpr qsizetype kTotal = 1 << 20;
  constexpr int kTabs = 100000;
  const QString filler = QString::fromUtf8("abcアイウ0123");
  QString text;
  text.reserve(kTotal);
  const qsizetype between = (kTotal - kTabs) / kTabs;  // characters between tabs
  for (int i = 0; i < kTabs; ++i) {
    for (qsizetype j = 0; j < between; ++j) text.append(filler[(i + j) % filler.size()]);
    text.append(QChar(u'\t'));
  }
  while (text.size() < kTotal) text.append(QChar(u'x'));
  return text;
}

void BM_StrRemoveTabs(benchmark::State& state) {
  const vb::Variant source(makeText());
  const vb::Variant tab(QStringLiteral("\t"));
  for (auto _ : state) {
    vb::Variant result = strEdit::puf_StrRemove_var(source, tab);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_StrRemoveTabs)->Unit(benchmark::kMillisecond);

// For comparison: one conversion of the same text to Shift-JIS and one
// back. Removing a character below 0x40 (tab, CR LF, NUL, "*", "-") needs
// neither; other search texts go through the Shift-JIS bytes.
void BM_SjisRoundTrip(benchmark::State& state) {
  const QString text = makeText();
  for (auto _ : state) {
    QString back = sjis::fromSjis(sjis::toSjis(text));
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_SjisRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
