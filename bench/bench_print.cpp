// The customer copy of a full estimate through the shipped layout: the
// preview page at the form's zoom of 0.7, and the printed page written to a
// PDF file through the "PDF" printer. Each should stay well under 100 ms.
#include "bench_support.h"
#include "core/ModuleZQ.h"
#include "estimate/PrnData.h"
#include "platform/database.h"
#include "platform/grid.h"
#include "printing/LayoutModel.h"
#include "printing/LayoutPrint.h"
#include "printing/LayoutRender.h"
#include "printing/ModulePrnter.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

using bench_support::failOnMessages;

// A program folder with the customer copy's layout database, the company
// data, a lot picture and the print data of a full estimate.
class Store : public bench_support::StoreFolder {
 public:
  Store() : StoreFolder(1) {
    bench_support::createDatabase(file("ZQdataM.db"), bench_support::schema("ZQdataM"));
    bench_support::createDatabase(file("Tovra.db"), bench_support::schema("Tovra"));
    {
      db::Database d(file("Tovra.db"));
      d.exec(
          "INSERT INTO T_基本設定 (ID, 会社名, 代表者名, 郵便番号, 住所1, 電話, Fax, 銀行名, "
          "支店名, 当座普通, 名義人, 口座番号) VALUES (1, '株式会社サンプル商会', '見本一郎', "
          "'100-0000', '東京都○○区４－５－６', '03-1111-2222', '03-1111-3333', "
          "'サンプル銀行', '本店', '普通', 'カ）サンプルショウカイ', '1234567')");
    }
    QImage pic(640, 480, QImage::Format_RGB32);
    pic.fill(QColor(90, 120, 200));
    pic.save(file("lot.jpg"), "JPG", 85);
    progdir::setFolder(folder());

    ModuleZQ::MitsumoriType r;
    r.見積.車名 = "サンプルカー";
    r.見積.メーカー = "メーカーＡ";
    r.見積.グレード = "ＧＸ";
    r.見積.見積車輌金額 = 1234567;
    r.見積.仕様金額 = 50000;
    r.見積.装備品金額 = 30000;
    r.見積.登録諸費用 = 75000;
    r.見積.消費税合計 = 69478;
    r.見積.見積合計 = 1498545;
    r.見積.支払総額 = 1398545;
    r.見積.画像ファイル名 = file("lot.jpg");
    r.顧客.顧客名 = "見本太郎";
    r.顧客.住所1 = "東京都○○区１－２－３";
    r.下取.下取価格 = 100000;
    r.税金.取得税 = 45600;
    r.税金.自動車税 = 29500;
    r.税金.重量税 = 37800;
    r.税金.自賠責 = 22470;
    for (int k = 1; k <= 7; ++k) r.費用.費用金額(k) = 5000 * k;
    for (int k = 1; k <= 8; ++k) {
      r.装備.名称(k) = QString("装備品%1").arg(k);
      r.装備.金額(k) = 1000 * k;
    }
    PrnData::SetPrnTitle(data);
    PrnData::PrnSheetValues sheet;
    sheet.伝票ID = 12;
    PrnData::setPrnValues(data, r, sheet, QDate(2026, 12, 14));
    items = LayoutModel::LayoutDb::open(0)->loadItems();
    user = LayoutModel::loadUserItems();
  }
  grid::GridModel data;
  LayoutModel::Layout items;
  LayoutModel::UserItems user;
};

Store& store() {
  static Store s;
  return s;
}

// The preview page: the image of the page at zoom 0.7, white, then every
// item drawn.
void BM_PreviewCustomerCopy(benchmark::State& state) {
  Store& s = store();
  failOnMessages(state);
  ModulePrnter::selectPrinter(ModulePrnter::kPdfPrinterName);
  const auto size = LayoutRender::pf_YoushiSet(2, 0.7);
  LayoutRender::PageSource src{&s.items, &s.data, 1, &s.user, "ZQお見積書"};
  for (auto _ : state) {
    QImage page = LayoutRender::previewImage(src, 0.7, size);
    benchmark::DoNotOptimize(page.constBits());
  }
}

// The printing run to a PDF file (its question and the save dialog answered
// at once).
void BM_PrintCustomerCopyToPdf(benchmark::State& state) {
  Store& s = store();
  const QString question = QStringLiteral("用紙を準備して下さい。\r\nＯＫで印刷を開始します。");
  ui::setMsgBoxHandler([&](const ui::MsgBoxCall& c) {
    if (c.text != question) state.SkipWithError(c.text.toStdString().c_str());
    return static_cast<int>(ui::vbOK);
  });
  const QString pdf = s.file("out.pdf");
  ui::setFileDialogHandler([&](const ui::FileDialogCall&) { return pdf; });
  LayoutPrint::PrintJob job;
  job.printerName = "PDF";
  job.marginTop = "-3";
  job.marginLeft = "-3";
  job.title = "ZQお見積書";
  job.items = &s.items;
  job.data = &s.data;
  job.user = &s.user;
  for (auto _ : state) {
    if (LayoutPrint::Print(job) != LayoutPrint::Result::Printed) state.SkipWithError("not printed");
  }
  state.counters["bytes"] = static_cast<double>(QFile(pdf).size());
  ui::setFileDialogHandler({});
}

BENCHMARK(BM_PreviewCustomerCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintCustomerCopyToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::runBenchmarks(argc, argv); }
