// The capture, timed from the picture seen on the clipboard (the capture
// tick) to the new-estimate sheet's first display with the lot's fields:
// the sheet loaded with its number, the picture placed, the clipboard
// emptied, a 200 KB lot page fetched from a server on 127.0.0.1 and parsed,
// the hand-over, and the sheet shown and made ready for the lot (fees,
// lists, classes, statutory costs, totals), with 100,000 estimates stored.
// The sheet is shown without the modal wait, then unloaded.
#include "bench_support.h"
#include "capture/frmBrowser.h"
#include "core/ModuleZQ.h"
#include "estimate/frmZQ.h"
#include "local_http_server.h"
#include "sample_lot_page.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

using bench_support::failOnMessages;

using Store = bench_support::SheetStore;

// A lot page of at least 200 KB.
QByteArray bigLotPage() {
  constexpr int kBytes = 200 * 1024;
  int pad = kBytes / 2;
  QByteArray page = sample_lot::page(pad);
  while (page.size() < kBytes) page = sample_lot::page(pad += 4096);
  return page;
}

void BM_Capture(benchmark::State& state) {
  Store& s = bench_support::store<Store>(static_cast<int>(state.range(0)));
  failOnMessages(state);
  const QByteArray body = bigLotPage();
  testing_support::LocalHttpServer server([&body](const testing_support::HttpRequest&) {
    testing_support::HttpResponse r;
    r.headers = {{"Content-Type", "text/html; charset=Shift_JIS"}};
    r.body = body;
    return r;
  });

  QImage picture(640, 480, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));

  // The browser's profile in a folder of the run's own.
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  frmBrowser* browser = forms::FormInstance<frmBrowser>::instance();
  browser->load();
  browser->timTimer->stop();  // the benchmark runs the tick itself
  {
    // The capture reads the lot page the view shows: open it first.
    QEventLoop loop;
    QObject::connect(browser->brwWebBrowser, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    browser->Navigate(QString::fromStdString(server.url("/shosai.asp?no=123")));
    loop.exec();
  }
  if (browser->isBusy() || !frmBrowser::isListingPage(browser->shownPage().toString()))
    state.SkipWithError("the lot page did not load");
  bool shown = false;
  frmBrowser::setSheetShower([&](frmZQ& sheet) {
    sheet.show();
    shown = sheet.isVisible() && sheet.Lbl_Sya[7]->text() == QString::fromUtf8(sample_lot::k車名) &&
            sheet.Text2->text() == QString::number(s.count() + 1);
  });

  QClipboard* clipboard = QGuiApplication::clipboard();
  for (auto _ : state) {
    state.PauseTiming();
    clipboard->setImage(picture);
    shown = false;
    state.ResumeTiming();
    browser->timTimer_Timer();
    state.PauseTiming();
    if (!shown) state.SkipWithError("the sheet did not show the lot");
    forms::FormInstance<frmZQ>::unload();
    bench_support::flushEvents();
    state.ResumeTiming();
  }
  state.counters["page_bytes"] = static_cast<double>(body.size());
  frmBrowser::setSheetShower({});
  forms::FormInstance<frmBrowser>::unload();
  bench_support::flushDeletes();
}

BENCHMARK(BM_Capture)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  // Chromium's sandbox cannot run as root (in a container).
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
  // The lot page comes from a server on this machine, never through a proxy
  // that the environment names.
  QByteArray noProxy = qgetenv("no_proxy");
  noProxy += QByteArray(noProxy.isEmpty() ? "" : ",") + "127.0.0.1,localhost";
  qputenv("no_proxy", noProxy);
  return bench_support::runBenchmarks(argc, argv);
}
