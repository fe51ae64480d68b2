// Opening, saving and printing one estimate in an estimate database of
// 1,000 and of 100,000 stored estimates: the load (puf_LoadZQData), the save
// in one transaction (puf_SaveZQ, for a stored estimate and for a new one
// without and with a photo-like picture of 1024 x 768), and the print-data
// file (SetPrnTitle + SavePrnData) and what its synced replacement costs.
// Each is bound to index lookups and one estimate's rows, so the larger
// database should cost at most about twice the smaller; the picture should
// add at most 15 ms to a save.
#include "bench_support.h"
#include "core/ModuleZQ.h"
#include "estimate/PrnData.h"
#include "estimate/ZQJobs.h"
#include "estimate/ZQSave.h"
#include "platform/grid.h"
#include "platform/progdir.h"
#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

using bench_support::failOnMessages;
using bench_support::pick;

// A program folder holding ZQD97.db with n full estimates.
class Store : public bench_support::StoreFolder {
 public:
  explicit Store(int n) : StoreFolder(n) {
    bench_support::Filling filling;
    filling.estimates = n;
    bench_support::createDatabase(file("ZQD97.db"), bench_support::schema("ZQD97"), filling);
  }
};

Store& store(int n) { return bench_support::store<Store>(n); }

void loadOrFail(benchmark::State& state, int32_t id) {
  if (ModuleZQ::puf_LoadZQData(id) != ModuleZQ::LoadResult::Found) state.SkipWithError("estimate not loaded");
}

void BM_Load(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  int i = 0;
  for (auto _ : state) loadOrFail(state, pick(i++, s.count()));
}

// Saving a stored estimate over itself: detail deletion, header edit and
// six detail rows in one transaction.
void BM_SaveStored(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  const int32_t id = pick(17, s.count());
  loadOrFail(state, id);
  for (auto _ : state) {
    if (!ZQSave::puf_SaveZQ(id)) state.SkipWithError("save failed");
  }
}

// A captured lot picture as a photo is: 1024 x 768, smooth shading with
// edges and fine noise, so that no encoder finds it cheap (one colour would
// flatter any of them). The same picture every run.
const QImage& photoLikePicture() {
  static const QImage img = [] {
    QImage p(1024, 768, QImage::Format_RGB32);
    QRandomGenerator noise(20050507);
    for (int y = 0; y < p.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(p.scanLine(y));
      for (int x = 0; x < p.width(); ++x) {
        const int n = static_cast<int>(noise.bounded(24));
        const int body = ((x / 96 + y / 64) % 2) * 40;  // panels with hard edges
        line[x] = qRgb((x * 200 / p.width() + n + body) % 256, (y * 180 / p.height() + n) % 256,
                       ((x + y) * 120 / (p.width() + p.height()) + n * 2 + body) % 256);
      }
    }
    return p;
  }();
  return img;
}

// Saving a new estimate, each under the next free number, as the
// new-estimate sheet does: without a picture (range(1) 0) and with the
// photo-like picture, written, synced and renamed into place (range(1) 1).
// The difference is what the picture costs; picture_bytes is its file.
void BM_SaveNew(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  loadOrFail(state, pick(23, s.count()));
  const QImage pic = state.range(1) ? photoLikePicture() : QImage();
  const std::optional<int32_t> top = ZQJobs::GetACNO();
  if (!top) state.SkipWithError("no next number");
  int32_t id = top.value_or(s.count());
  for (auto _ : state) {
    if (!ZQSave::puf_SaveZQ(++id, ZQSave::SaveMode::New, pic)) state.SkipWithError("save failed");
  }
  state.counters["picture_bytes"] =
      state.range(1) ? static_cast<double>(QFileInfo(ZQSave::GetGazouFName(id)).size()) : 0;
}

// The picture file alone (SaveGazou): written as a bitmap, synced, and
// renamed over the one of the previous iteration.
void BM_SavePicture(benchmark::State& state) {
  store(1000);  // a program folder
  failOnMessages(state);
  ModuleZQ::puf_ClearZQData();
  ModuleZQ::MitsumoriRec.見積.第回 = QStringLiteral("512");
  ModuleZQ::MitsumoriRec.見積.出品NO = QStringLiteral("123");
  const QImage& pic = photoLikePicture();
  for (auto _ : state) {
    if (!ZQSave::SaveGazou(pic)) state.SkipWithError("picture not written");
  }
  state.counters["picture_bytes"] = static_cast<double>(QFileInfo(ZQSave::GetGazouFName()).size());
}

void BM_PrintData(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  const int32_t id = pick(29, s.count());
  loadOrFail(state, id);
  grid::GridModel FGrid;
  for (auto _ : state) {
    PrnData::SetPrnTitle(FGrid);
    if (!PrnData::SavePrnData(FGrid, {id})) state.SkipWithError("print data not written");
  }
}

// What the synced replacement adds to the print-data write: the bytes of
// one estimate's ZQData.vsg written over the file by the program's writer
// (temporary file, sync, rename, folder sync; synced:1) and, for
// comparison, by a plain write into the file without any sync (synced:0).
void BM_PrintDataFile(benchmark::State& state) {
  Store& s = store(1000);
  failOnMessages(state);
  const int32_t id = pick(29, s.count());
  loadOrFail(state, id);
  grid::GridModel FGrid;
  PrnData::SetPrnTitle(FGrid);
  if (!PrnData::SavePrnData(FGrid, {id})) state.SkipWithError("print data not written");
  const QString path = progdir::path(QStringLiteral("ZQData.vsg"));
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) state.SkipWithError("no print data");
  const QByteArray bytes = in.readAll();
  const bool synced = state.range(0) != 0;
  for (auto _ : state) {
    bool ok;
    if (synced) {
      ok = safefile::write(path, bytes);
    } else {
      QFile out(path);
      ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    }
    if (!ok) state.SkipWithError("print data not written");
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

// The whole road of "印刷(保存)" on a stored estimate after it was opened:
// save, then the print data.
void BM_OpenSavePrint(benchmark::State& state) {
  Store& s = store(static_cast<int>(state.range(0)));
  failOnMessages(state);
  grid::GridModel FGrid;
  int i = 0;
  for (auto _ : state) {
    const int32_t id = pick(i++, s.count());
    loadOrFail(state, id);
    if (!ZQSave::puf_SaveZQ(id)) state.SkipWithError("save failed");
    PrnData::SetPrnTitle(FGrid);
    if (!PrnData::SavePrnData(FGrid, {id})) state.SkipWithError("print data not written");
  }
}

#define ZQ_SIZES ->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Load) ZQ_SIZES;
BENCHMARK(BM_SaveStored) ZQ_SIZES;
BENCHMARK(BM_SaveNew)
    ->ArgsProduct({{1000, 100000}, {0, 1}})
    ->ArgNames({"estimates", "picture"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintData) ZQ_SIZES;
BENCHMARK(BM_PrintDataFile)->Arg(0)->Arg(1)->ArgName("synced")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSavePrint) ZQ_SIZES;

}  // namespace

BENCHMARK_MAIN();
