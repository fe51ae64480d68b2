// The browser form and its capture: the listing-page test, which clipboard
// contents start a capture, the hand-over into the new-estimate sheet, and
// the whole road through the real browser (offscreen WebEngine) from a login
// page on a local server to a saved estimate, with the one-sheet-at-a-time
// rule and a failed fetch.
#include "capture/frmBrowser.h"
#include "capture/frmBrowserCapture.h"
#include "core/ModuleZQ.h"
#include "estimate/ZQSave.h"
#include "estimate/frmZQ.h"
#include "estimate/frmZQ2.h"
#include "fetch_progress_support.h"
#include "local_http_server.h"
#include "capture/HttpFetch.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/grid.h"
#include "platform/gridfile.h"
#include "platform/picture.h"
#include "printing/frmPrnMenu.h"
#include "sample_lot_page.h"
#include "sheet_support.h"
#include "test_support.h"
#include "input_support.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using ModuleZQ::MitsumoriRec;
using testing_support::clickOn;
using testing_support::FetchProgressDriver;
using testing_support::focusIn;
using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LocalHttpServer;
using testing_support::ModalDriver;
using testing_support::modalOf;
using testing_support::MsgBoxRecorder;
using testing_support::pngOfSize;
using testing_support::pressKey;
using testing_support::Q;
using testing_support::S;
using testing_support::saveAndClosePrintMenu;
using testing_support::TempProgramDir;
using testing_support::typeText;

namespace {

// Runs the event loop until `done` holds or `ms` have passed (generous: a
// busy machine may hold a page or a process start up for long).
bool waitFor(const std::function<bool()>& done, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(10);
  }
  return true;
}

// A run of `program` in a process of its own, its output (both channels)
// passed on to ours line by line as it comes, marked as the child's: a
// failure it reports stays visible whatever limit ends this process. Given
// `ms` to end (generous: longer than all the child's own waits), else it is
// killed and the reason said. The exit status, or -1 when it did not end.
int runChild(const QString& program, const QStringList& args, const QProcessEnvironment& env,
             QByteArray* output = nullptr, int ms = 15 * 60 * 1000) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  QByteArray out, line;
  const auto pass = [&] {
    const QByteArray more = p.readAll();
    out += more;
    for (const char c : more) {
      line += c;
      if (c == '\n') {
        std::fwrite("  child| ", 1, 9, stdout);
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
        line.clear();
      }
    }
    std::fflush(stdout);
  };
  QElapsedTimer t;
  t.start();
  bool ended = p.waitForStarted(ms);
  while (ended && !p.waitForFinished(200)) {
    pass();
    if (t.elapsed() > ms) ended = false;
  }
  if (!ended) {
    p.kill();
    p.waitForFinished(30000);
  }
  pass();
  if (!line.isEmpty()) std::printf("  child| %s\n", line.constData());
  EXPECT_TRUE(ended) << program.toStdString() << " " << args.join(' ').toStdString()
                     << (p.error() == QProcess::FailedToStart ? ": it did not start"
                                                              : ": it did not end in time; its output is above");
  if (output) *output = out;
  return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QImage solidPicture(QColor colour, int w = 64, int h = 48) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

bool clipboardHasImage() {
  const QMimeData* m = clipboard()->mimeData();
  return m && m->hasImage();
}

// A picture as another program offers it: PNG bytes.
QByteArray pngBytes(const QImage& img) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&buffer, "PNG"));
  return bytes;
}

// Clipboard contents holding only encoded bytes of a picture.
QMimeData* encodedOffer(const QByteArray& bytes, const char* format = "image/png") {
  auto* m = new QMimeData;
  m->setData(QString::fromLatin1(format), bytes);
  return m;
}

// The page's answer to `script` (invalid when none came in `ms`). An answer
// that comes after the wait goes to a shared slot, never to a gone frame.
QVariant pageAnswer(QWebEngineView* view, const QString& script, int ms = 60000) {
  auto out = std::make_shared<std::optional<QVariant>>();
  view->page()->runJavaScript(script, [out](const QVariant& v) { *out = v; });
  waitFor([&] { return out->has_value(); }, ms);
  return out->value_or(QVariant());
}

// Where the page's element `id` stands in the view (invalid when it is not
// there).
QRect elementRect(QWebEngineView* view, const QString& id) {
  const QVariantList l =
      pageAnswer(view, QStringLiteral("(function(){var e=document.getElementById('%1');if(!e)return [];"
                                      "var r=e.getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()")
                           .arg(id))
          .toList();
  return l.size() == 4 ? QRect(l[0].toInt(), l[1].toInt(), l[2].toInt(), l[3].toInt()) : QRect();
}

// The page's context menu, opened by a right click at `at` in the view
// through the window. A page busy with a large picture may let a click go
// unanswered: the user clicks again, for up to two minutes; each click is
// given a while to answer, so that a late menu does not meet the next click.
QMenu* pageMenuAt(QWebEngineView* view, QPoint at) {
  QMenu* menu = nullptr;
  QElapsedTimer t;
  t.start();
  while (!menu && t.elapsed() < 120000) {
    QTest::mouseClick(view->window()->windowHandle(), Qt::RightButton, {}, view->mapTo(view->window(), at));
    waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 20000);
  }
  return menu;
}

// Clicks the menu's entry of this caption; false when it has none.
bool clickEntry(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->isVisible() && a->text() == caption) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      return true;
    }
  return false;
}

// Copies the page's picture `id` by the page menu's "画像をコピー", as a
// user does once the picture shows: it has loaded and been decoded, it
// stands in the view, and the page finds it under the point clicked. A
// menu without the entry (the page had not yet placed the picture under the
// pointer when it answered the click) is closed and the click made again,
// for up to two minutes.
bool copyPictureByPageMenu(QWebEngineView* view, const QString& id) {
  // The page shown is the view's address (not the page before, still
  // answering while the next one comes), the picture loaded, and its
  // decoding started once and ended (a picture the engine will not decode
  // for display still has its menu).
  QString address = view->url().toString(QUrl::FullyEncoded);
  address.replace('\\', "\\\\").replace('\'', "\\'");
  const QString shown = QStringLiteral(
      "(function(){if(location.href!=='%2')return false;var e=document.getElementById('%1');"
      "if(!e||!e.complete||!(e.naturalWidth>0))return false;"
      "if(!e.lotscopeDecode)e.lotscopeDecode=e.decode().then(function(){e.lotscopeDecoded=true;},"
      "function(){e.lotscopeDecoded=true;});"
      "return e.lotscopeDecoded===true;})()")
                            .arg(id, address);
  const bool loaded = waitFor([&] { return pageAnswer(view, shown).toBool(); }, 120000);
  EXPECT_TRUE(loaded) << "the picture has not loaded";
  if (!loaded) return false;
  // The point clicked: the picture's centre in the view, where the page's
  // own hit test finds the picture.
  const QString hit = QStringLiteral(
      "(function(x,y){var e=document.getElementById('%1');var h=document.elementFromPoint(x,y);"
      "return h===e?'':(h?h.tagName+'#'+h.id:'nothing');})(%2,%3)");
  QStringList entries, misses;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 120000) {
    view->page()->runJavaScript(
        QStringLiteral("document.getElementById('%1').scrollIntoView({block:'center'})").arg(id));
    QRect r;
    QString under;
    const bool inView = waitFor(
        [&] {
          r = elementRect(view, id);
          if (!r.isValid() || !view->rect().contains(r.center())) return false;
          under = pageAnswer(view, hit.arg(id).arg(r.center().x()).arg(r.center().y())).toString();
          return under.isEmpty();
        },
        60000);
    if (!inView) {
      misses << QStringLiteral("not under the point (%1 at %2,%3)").arg(under).arg(r.center().x()).arg(r.center().y());
      continue;
    }
    QMenu* menu = pageMenuAt(view, r.center());
    if (!menu) {
      misses << QStringLiteral("no menu");
      continue;
    }
    entries.clear();
    for (QAction* a : menu->actions()) entries << a->text();
    if (clickEntry(menu, QStringLiteral("画像をコピー"))) {
      if (!misses.isEmpty())
        std::printf("the picture's menu came after: %s\n", misses.join("; ").toUtf8().constData());
      return true;
    }
    misses << entries.join(',');
    QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
    waitFor([] { return QApplication::activePopupWidget() == nullptr; });
  }
  ADD_FAILURE() << "no menu of the picture: " << misses.join("; ").toStdString();
  return false;
}

// ---------------------------------------------------------------- tables

TEST(BrowserListingPage, AddressesThatAreLotPages) {
  const struct {
    const char* url;
    bool listing;
  } cases[] = {
      {"http://127.0.0.1/shosai.asp?no=1", true},
      {"http://127.0.0.1/aa/cardetail52.asp?id=9", true},
      {"shosai.asp?", true},
      {"http://127.0.0.1/list.asp?next=shosai.asp?x", true},  // anywhere in the address
      {"http://127.0.0.1/shosai.asp", false},                 // no "?"
      {"http://127.0.0.1/SHOSAI.ASP?no=1", false},            // letter case counts
      {"http://127.0.0.1/cardetail5.asp?id=9", false},
      {"http://127.0.0.1/shosai.aspx?no=1", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(frmBrowser::isListingPage(QString::fromUtf8(c.url)), c.listing) << c.url;
}

TEST(BrowserClipboard, WhatStartsACapture) {
  QTemporaryDir dir;
  const QString png = dir.filePath("car.png");
  const QString notPicture = dir.filePath("note.png");
  ASSERT_TRUE(solidPicture(Qt::red).save(png, "PNG"));
  testing_support::writeFile(notPicture, "not a picture");
  const auto image = [] {
    auto* m = new QMimeData;
    m->setImageData(solidPicture(Qt::blue));
    return m;
  };
  const auto text = [] {
    auto* m = new QMimeData;
    m->setText("1234000");
    return m;
  };
  const auto urls = [](QList<QUrl> list) {
    return [list] {
      auto* m = new QMimeData;
      m->setUrls(list);
      return m;
    };
  };
  const struct {
    const char* name;
    std::function<QMimeData*()> make;
    bool starts;
    QColor colour;
  } cases[] = {
      {"picture", image, true, Qt::blue},
      {"text", text, false, {}},
      {"web link", urls({QUrl("http://127.0.0.1/car.png")}), false, {}},
      {"local picture file", urls({QUrl::fromLocalFile(png)}), true, Qt::red},
      {"local picture file first of two", urls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(notPicture)}),
       true, Qt::red},
      {"first file holds no picture",
       urls({QUrl::fromLocalFile(notPicture), QUrl::fromLocalFile(png)}),
       false,
       {}},
      {"missing file", urls({QUrl::fromLocalFile(dir.filePath("gone.png"))}), false, {}},
      {"empty", [] { return new QMimeData; }, false, {}},
      // Another program's picture, encoded.
      {"PNG bytes", [] { return encodedOffer(pngBytes(solidPicture(Qt::cyan))); }, true, Qt::cyan},
      {"BMP bytes",
       [] {
         QByteArray bmp;
         QBuffer buffer(&bmp);
         buffer.open(QIODevice::WriteOnly);
         solidPicture(Qt::magenta).save(&buffer, "BMP");
         return encodedOffer(bmp, "image/bmp");
       },
       true, Qt::magenta},
      {"broken PNG bytes", [] { return encodedOffer("\x89PNG not really"); }, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QMimeData> m(c.make());
    const frmBrowser::ClipboardOffer offer = frmBrowser::clipboardOffer(m.get());
    ASSERT_EQ(offer.kind == frmBrowser::ClipboardOffer::Kind::Picture, c.starts);
    if (c.starts) {
      EXPECT_EQ(offer.picture.pixelColor(1, 1), c.colour);
    } else {
      EXPECT_EQ(offer.kind, frmBrowser::ClipboardOffer::Kind::None);
    }
  }
  EXPECT_EQ(frmBrowser::clipboardOffer(nullptr).kind, frmBrowser::ClipboardOffer::Kind::None);
}

// A picture of more than about 67 million pixels is too large whatever its
// depth and however it is offered: encoded (another program's offer; told
// by the size its header gives, never decoded) or decoded (the page's
// "画像をコピー"). The message gives the size and the one limit.
TEST(BrowserClipboard, APictureBeyondTheLimitIsToldByItsSize) {
  using Kind = frmBrowser::ClipboardOffer::Kind;
  const auto decoded = [](int w, int h) {
    auto* m = new QMimeData;
    m->setImageData(QImage(w, h, QImage::Format_Mono));  // few bytes a pixel
    return m;
  };
  const struct {
    const char* name;
    std::function<QMimeData*()> make;
    QSize size;
  } cases[] = {
      {"300 megapixels encoded", [] { return encodedOffer(pngOfSize(20000, 15000)); }, {20000, 15000}},
      {"200 megapixels encoded", [] { return encodedOffer(pngOfSize(20000, 10000)); }, {20000, 10000}},
      {"just beyond, 16 bits a channel",
       [] { return encodedOffer(pngOfSize(8193, 8192, 16)); },
       {8193, 8192}},
      {"200 megapixels decoded", [&] { return decoded(20000, 10000); }, {20000, 10000}},
      {"just beyond, decoded", [&] { return decoded(8193, 8192); }, {8193, 8192}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QMimeData> m(c.make());
    const frmBrowser::ClipboardOffer offer = frmBrowser::clipboardOffer(m.get());
    EXPECT_EQ(offer.kind, Kind::TooLarge);
    EXPECT_EQ(offer.size, c.size);
    EXPECT_TRUE(offer.picture.isNull());
  }
  // The limit itself, decoded, is a picture.
  std::unique_ptr<QMimeData> atLimit(decoded(8192, 8192));
  EXPECT_EQ(frmBrowser::clipboardOffer(atLimit.get()).kind, Kind::Picture);
  EXPECT_EQ(frmBrowser::tooLargeMessage(QSize(20000, 10000)),
            S("画像が大きすぎるため取り込めません（20000 × 10000 ピクセル）。\n"
              "約6710万画素までの画像をコピーしてください。"));
}

// The hand-over of the record into the sheet's captions and price boxes.
TEST(BrowserHandOver, StartAndFinalPrices) {
  const struct {
    const char* start;
    const char* final;
    const char* shown;  // Lbl_Nay(3) and the record afterwards
    double startNumber;
    double finalNumber;
  } cases[] = {
      {"1234000", "1300000", "1,234,000", 1234000, 1300000},
      {"1,234,000", "\\1,300,000", "1,234,000", 1234000, 1300000},
      {"0", "", "", 0, 0},
      {"", "応談", "", 0, 0},
      {"応談", "12万", "応談", 0, 12},
      {"\\850000", "850,000円", "850,000", 850000, 850000},
  };
  ModuleZQ::puf_ClearZQData();
  frmZQ sheet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    MitsumoriRec.見積.スタート価格 = S(c.start);
    MitsumoriRec.見積.最終価格 = S(c.final);
    frmBrowser::ZQ画面Set(sheet);
    EXPECT_EQ(sheet.Lbl_Nay[3]->text(), S(c.shown));
    EXPECT_EQ(MitsumoriRec.見積.スタート価格, S(c.shown));
    EXPECT_EQ(sheet.ImN[0]->value(), c.startNumber);
    EXPECT_EQ(sheet.ImN[1]->value(), c.finalNumber);
  }
}

TEST(BrowserHandOver, EveryFieldToItsCaptionAsPlainText) {
  ModuleZQ::puf_ClearZQData();
  auto& m = MitsumoriRec.見積;
  QString* fields[] = {&m.第回, &m.開催日, &m.会場,   &m.会場住所, &m.評価点, &m.年式,         &m.車検,
                       &m.走行, &m.冷房,   &m.シフト, &m.メーカー, &m.車名,   &m.グレード,     &m.排気量,
                       &m.型式, &m.色,     &m.燃料,   &m.装備,     &m.出品NO, &m.受付終了時間, &m.落札結果};
  int n = 0;
  for (QString* f : fields) *f = QStringLiteral("<b>v%1</b>&amp;").arg(n++);
  frmZQ sheet;
  frmBrowser::ZQ画面Set(sheet);
  std::vector<QLabel*> labels(sheet.Lbl_NaiYou.begin(), sheet.Lbl_NaiYou.end());
  labels.insert(labels.end(), sheet.Lbl_Sya.begin(), sheet.Lbl_Sya.end());
  labels.insert(labels.end(), sheet.Lbl_Nay.begin(), sheet.Lbl_Nay.begin() + 3);
  ASSERT_EQ(labels.size(), std::size(fields));
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i]->text(), *fields[i]) << i;
    EXPECT_EQ(labels[i]->textFormat(), Qt::PlainText) << i;
  }
}

// ---------------------------------------------------------------- the road

// A site on 127.0.0.1: a login page that sets the session cookie, and a lot
// page that only a client holding it gets (others get the login page).
class Site {
 public:
  Site() : server_([this](const HttpRequest& r) { return route(r); }) {}
  QString url(const char* path) const { return Q(server_.url(path)); }
  std::vector<HttpRequest> requests() const { return server_.requests(); }
  // How many times the page at `path` was asked for.
  size_t pageRequests(const std::string& path) const {
    size_t n = 0;
    for (const HttpRequest& r : requests()) n += r.path == path;
    return n;
  }
  // The requests of the lot-page fetch (agent "GetHtml").
  std::vector<HttpRequest> fetches() const {
    std::vector<HttpRequest> out;
    for (const HttpRequest& r : requests())
      if (r.headers.count("user-agent") && r.headers.at("user-agent") == "GetHtml") out.push_back(r);
    return out;
  }
  static bool hasLogin(const HttpRequest& r) {
    return r.headers.count("cookie") && r.headers.at("cookie").find("lotsession=ok") != std::string::npos;
  }

 private:
  static HttpResponse html(const QByteArray& body) {
    HttpResponse r;
    r.headers = {{"Content-Type", "text/html; charset=Shift_JIS"}};
    r.body = body;
    return r;
  }
  static HttpResponse route(const HttpRequest& req) {
    const QByteArray login = sjis::toSjis(
        QStringLiteral("<html><head><title>ログイン</title></head><body>会員ログイン</body></html>"));
    if (req.path == "/login") {
      HttpResponse r = html(login);
      r.headers.push_back({"Set-Cookie", "lotsession=ok; Path=/"});
      return r;
    }
    if (req.path.rfind("/shosai.asp?", 0) == 0 && hasLogin(req)) return html(sample_lot::page());
    if (req.path == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return html(login);
  }
  LocalHttpServer server_;
};

// A sheet after a failed fetch: the message came before it, once, and
// nothing of an earlier lot stands beside the new picture.
void expectFailedFetchSheet(const MsgBoxRecorder& boxes, frmZQ* f) {
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, S("車輌情報を取得できませんでした。"));
  EXPECT_EQ(boxes.calls[0].icon, ui::vbExclamation);
  for (auto* l : f->Lbl_NaiYou) EXPECT_TRUE(l->text().isEmpty());
  for (auto* l : f->Lbl_Sya) EXPECT_TRUE(l->text().isEmpty());
  for (auto* l : f->Lbl_Nay) EXPECT_TRUE(l->text().isEmpty());
  EXPECT_EQ(f->ImN[0]->value(), 0);
  EXPECT_TRUE(MitsumoriRec.見積.車名.isEmpty());
}

// Answers each new-estimate sheet that comes up modally with the next
// drive, then closes it with "終了".
class SheetDriver {
 public:
  explicit SheetDriver(std::vector<std::function<void(frmZQ*)>> drives)
      : drives_(std::move(drives)),
        sheets_(modalOf<frmZQ>,
                [this](frmZQ* sheet) {
                  QPointer<frmZQ> guard(sheet);
                  EXPECT_TRUE(sheet->isModal());
                  drives_[static_cast<size_t>(sheets_.count() - 1)](sheet);
                  if (guard && !guard->isUnloaded()) QTest::mouseClick(guard->Command1, Qt::LeftButton);
                },
                {.times = static_cast<int>(drives_.size())}) {}
  size_t driven() const { return static_cast<size_t>(sheets_.count()); }

 private:
  std::vector<std::function<void(frmZQ*)>> drives_;
  ModalDriver sheets_;
};

class BrowserRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    zq_ = dir_.createDatabase("ZQD97");
    dir_.createDatabase("Tovra");
    dir_.createDatabase("Zei");
    clk::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 0)));
    ModuleZQ::puf_ClearZQData();
    clipboard()->clear();
  }
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    forms::FormInstance<frmZQ>::unload();
    forms::FormInstance<frmBrowser>::unload();
    // The menu that the browser brings back when it closes.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<forms::Form*>(w); f && f->isVisible()) f->unload();
    testing_support::flushDeletes();
    clipboard()->clear();
    qunsetenv("LOTSCOPE_START_URL");
    qputenv("XDG_DATA_HOME", oldDataHome_);
    clk::reset();
  }

  frmBrowser* openBrowser() {
    frmBrowser* b = forms::FormInstance<frmBrowser>::instance();
    loads_ = std::make_unique<QSignalSpy>(b->brwWebBrowser, &QWebEngineView::loadFinished);
    b->showModeless();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(b));
    return b;
  }

  // Waits until the view has finished its n-th load since it opened, at an
  // address holding `part`.
  bool loaded(frmBrowser* b, int n, const QString& part) {
    return waitFor([&] {
      return loads_->count() >= n && !b->isBusy() && b->brwWebBrowser->url().toString().contains(part);
    });
  }

  // The user clicks into the address box, selects its text, and types.
  static void typeAddress(frmBrowser* b, const QString& address) {
    clickOn(b->cboAddress->lineEdit());
    EXPECT_EQ(focusIn(b), b->cboAddress);
    pressKey(b, Qt::Key_A, Qt::ControlModifier);
    pressKey(b, Qt::Key_Delete);
    typeText(b, address);
    EXPECT_EQ(b->cboAddress->currentText(), address);
  }

  int count(const QString& sql, const std::vector<vb::Variant>& args = {}) {
    db::Database d(zq_);
    return static_cast<int>(d.scalar(sql, args).number());
  }

  static void expectEachItemOnce(const QComboBox* c, int expected = -1) {
    QSet<QString> seen;
    for (int i = 0; i < c->count(); ++i) {
      EXPECT_FALSE(seen.contains(c->itemText(i))) << c->objectName().toStdString() << " " << i;
      seen.insert(c->itemText(i));
    }
    if (expected >= 0) {
      EXPECT_EQ(c->count(), expected) << c->objectName().toStdString();
    }
  }

  // The sheet shows lot `no` (its 出品No) with the picture; saved, the
  // estimate's row holds the lot and its picture file the picture.
  void expectLotStored(frmZQ* f, const QString& no, const QImage& picture) {
    EXPECT_EQ(f->Lbl_Nay[0]->text(), no);
    EXPECT_EQ(f->Lbl_Sya[7]->text(), S(sample_lot::k車名));
    EXPECT_EQ(f->Pic[1]->picture().size(), picture.size());
    EXPECT_EQ(f->Pic[1]->picture().pixelColor(2, 2), picture.pixelColor(2, 2));
    const vb::Variant id(f->Text2->text().toInt());
    ASSERT_TRUE(saveAndClosePrintMenu(f));
    db::Database d(zq_);
    EXPECT_EQ(d.scalar("SELECT 出品NO FROM ZQ見積 WHERE ID = ?1", {id}).toText(), no);
    EXPECT_EQ(d.scalar("SELECT 車名 FROM ZQ見積 WHERE ID = ?1", {id}).toText(), S(sample_lot::k車名));
    const QImage stored =
        picture::load(d.scalar("SELECT 画像ファイル名 FROM ZQ見積 WHERE ID = ?1", {id}).toText());
    EXPECT_EQ(stored.size(), picture.size());
    EXPECT_EQ(stored.pixelColor(2, 2), picture.pixelColor(2, 2));
  }

  // The address of the document the view shows (its page has come), as the
  // page's own script reads it.
  static QString documentAddress(frmBrowser* b) {
    auto out = std::make_shared<std::optional<QString>>();
    b->brwWebBrowser->page()->runJavaScript(QStringLiteral("location.href"),
                                            [out](const QVariant& v) { *out = v.toString(); });
    waitFor([&] { return out->has_value(); }, 3000);
    return out->value_or(QString());
  }

  std::unique_ptr<QSignalSpy> loads_;
  QTemporaryDir data_;
  QByteArray oldDataHome_;
  TempProgramDir dir_;
  MsgBoxRecorder boxes_;
  QString zq_;
};

// The hint beside the address box is read whole, and its arrow points at
// the button whose caption turns black: the button stands left of it.
TEST_F(BrowserRoad, TheHintStandsRightOfTheButtonAndIsReadWhole) {
  frmBrowser* b = openBrowser();
  for (const QSize size : {b->size(), QSize(1300, 800)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    b->resize(size);
    QCoreApplication::processEvents();
    const QRect button = b->Command1->geometry();
    const QRect hint = b->Label1->geometry();
    EXPECT_GE(hint.left(), button.right());
    EXPECT_LE(hint.right(), b->picAddress->width());
    EXPECT_LE(hint.bottom(), b->picAddress->height());
    EXPECT_GE(b->Label1->font().pointSizeF(), 7.0);
    const QRect room(QPoint(0, 0), b->Label1->contentsRect().size());
    const QRect need =
        QFontMetrics(b->Label1->font()).boundingRect(room, Qt::TextWordWrap, b->Label1->text());
    EXPECT_LE(need.width(), room.width());
    EXPECT_LE(need.height(), room.height());
  }
  // The page view starts under the whole bar.
  EXPECT_GE(b->brwWebBrowser->geometry().top(), b->picAddress->geometry().bottom());
}

TEST_F(BrowserRoad, LoginThenLotPageThenPictureGivesASavedEstimate) {
  // Estimates up to 41 are stored: the capture numbers the next one 42.
  {
    db::Database d(zq_);
    d.exec("INSERT INTO \"ZQ見積\" (\"ID\") VALUES (41)");
  }
  Site site;
  qputenv("LOTSCOPE_START_URL", site.url("/login").toUtf8());
  frmBrowser* b = openBrowser();
  EXPECT_EQ(b->StartingAddress, site.url("/login"));
  ASSERT_TRUE(loaded(b, 1, "/login"));
  EXPECT_TRUE(waitFor([&] { return b->windowTitle() == S("ログイン"); }));
  ASSERT_TRUE(waitFor([&] { return !b->Cookies().isEmpty(); }));
  EXPECT_FALSE(b->Command1->isEnabled());

  // The lot page, typed into the address box.
  const QString lot = site.url("/shosai.asp?no=123");
  typeAddress(b, lot);
  pressKey(b, Qt::Key_Return);
  ASSERT_TRUE(loaded(b, 2, "/shosai.asp?no=123"));
  EXPECT_TRUE(b->Command1->isEnabled());
  EXPECT_EQ(b->NowURL(), lot);
  EXPECT_EQ(b->cboAddress->currentText(), lot);
  // The browser itself got the lot page with its cookie.
  const auto viewRequests = site.requests();
  ASSERT_FALSE(viewRequests.empty());
  EXPECT_TRUE(Site::hasLogin(viewRequests.back()));

  const QImage first = solidPicture(QColor(200, 30, 30), 160, 120);
  const QImage second = solidPicture(QColor(30, 30, 200), 80, 60);
  const QString pictureFile = dir_.file(S(sample_lot::kPictureStem) + ".42.Jpg");
  bool firstDriven = false, secondDriven = false;
  SheetDriver driver({
      [&](frmZQ* f) {
        firstDriven = true;
        // The fetch went out with the browser's cookie and its own agent.
        const auto fetches = site.fetches();
        ASSERT_EQ(fetches.size(), 1u);
        EXPECT_EQ(fetches[0].path, "/shosai.asp?no=123");
        EXPECT_TRUE(Site::hasLogin(fetches[0]));
        EXPECT_FALSE(clipboardHasImage());  // emptied by the capture

        // The lot's fields and the picture.
        EXPECT_EQ(f->windowTitle(), S("見積"));
        EXPECT_EQ(f->Text2->text(), "42");
        EXPECT_EQ(f->Lbl_NaiYou[0]->text(), S(sample_lot::k第回));
        EXPECT_EQ(f->Lbl_NaiYou[2]->text(), S(sample_lot::k会場));
        EXPECT_EQ(f->Lbl_NaiYou[3]->text(), S(sample_lot::k会場住所));
        EXPECT_EQ(f->Lbl_Sya[6]->text(), S(sample_lot::kメーカー));
        EXPECT_EQ(f->Lbl_Sya[7]->text(), S(sample_lot::k車名));
        EXPECT_EQ(f->Lbl_Sya[9]->text(), S(sample_lot::k排気量));
        EXPECT_EQ(f->Lbl_Nay[0]->text(), S(sample_lot::k出品NO));
        EXPECT_EQ(f->Lbl_Nay[3]->text(), S(sample_lot::kスタート価格表示));
        EXPECT_EQ(f->ImN[0]->value(), S(sample_lot::kスタート価格).toInt());
        EXPECT_EQ(f->ImN[1]->value(), S(sample_lot::k最終価格).toInt());
        EXPECT_EQ(f->Pic[1]->picture().size(), first.size());
        EXPECT_EQ(f->Pic[1]->picture().pixelColor(5, 5), first.pixelColor(5, 5));
        const QImage& shown = f->Pic[0]->surface();
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), first.pixelColor(0, 0));
        EXPECT_EQ(shown.pixelColor(1, 1), first.pixelColor(0, 0));  // stretched over the box

        // A second picture while the sheet is open starts nothing.
        clipboard()->setImage(second);
        QTest::qWait(350);
        EXPECT_TRUE(clipboardHasImage());
        EXPECT_EQ(QApplication::activeModalWidget(), f);
        EXPECT_EQ(site.fetches().size(), 1u);

        // Print (save): estimate 42 with its rows and picture file.
        EXPECT_TRUE(saveAndClosePrintMenu(f));
        EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ見積 WHERE ID = 42"), 1);
        for (const char* t : {"ZQ顧客", "D下取", "D費用", "D仕様", "D装備", "D加修"})
          EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE MID = 42").arg(S(t))), 1) << t;
        {
          db::Database d(zq_);
          EXPECT_EQ(d.scalar("SELECT 画像ファイル名 FROM ZQ見積 WHERE ID = 42").toText(), pictureFile);
          EXPECT_EQ(d.scalar("SELECT 車名 FROM ZQ見積 WHERE ID = 42").toText(), S(sample_lot::k車名));
          EXPECT_EQ(d.scalar("SELECT 見積スタート価格 FROM ZQ見積 WHERE ID = 42").number(),
                    S(sample_lot::kスタート価格).toInt());
        }
        EXPECT_EQ(picture::load(pictureFile).pixelColor(5, 5), first.pixelColor(5, 5));
        EXPECT_EQ(f->Text2->text(), "43");
        EXPECT_TRUE(f->isVisible());

        // Twice back from the print menu: each list holds each item once.
        EXPECT_TRUE(saveAndClosePrintMenu(f));
        EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ見積 WHERE ID = 43"), 1);
        EXPECT_EQ(f->Text2->text(), "44");
        expectEachItemOnce(f->Combo1[0], 14);
        expectEachItemOnce(f->Combo1[1], 15);
        expectEachItemOnce(f->Combo1[2], 35);
        expectEachItemOnce(f->Combo1[3], 30);
        expectEachItemOnce(f->cmbメーカー名);
        expectEachItemOnce(f->Combo2);
        EXPECT_TRUE(boxes_.calls.empty());
      },
      [&](frmZQ* f) {
        // The waiting picture, captured once the first sheet had closed.
        secondDriven = true;
        EXPECT_EQ(f->Pic[1]->picture().size(), second.size());
        EXPECT_EQ(f->Text2->text(), "44");
        EXPECT_EQ(site.fetches().size(), 2u);
      },
  });
  clipboard()->setImage(first);
  ASSERT_TRUE(waitFor([&] { return driver.driven() == 2 && !b->isCapturing(); }, 15000));
  EXPECT_TRUE(firstDriven);
  EXPECT_TRUE(secondDriven);
  EXPECT_FALSE(clipboardHasImage());
  EXPECT_FALSE(forms::FormInstance<frmZQ>::exists());
}

// Without a start address nothing loads; a picture copied before the
// browser opened is dropped; text starts nothing; after "Stop" a picture is
// captured at once, against the page shown (here none: neither the address
// typed nor the record's earlier lot goes with it); a fetch that fails shows
// its message and an empty sheet beside the new picture.
TEST_F(BrowserRoad, FailedFetchShowsTheMessageAndAnEmptySheet) {
  Site site;
  clipboard()->setImage(solidPicture(Qt::green));
  frmBrowser* b = openBrowser();
  EXPECT_FALSE(clipboardHasImage());
  EXPECT_TRUE(b->cboAddress->currentText().isEmpty());
  EXPECT_TRUE(b->brwWebBrowser->url().isEmpty());
  EXPECT_TRUE(b->timTimer->isActive());

  // The toolbar's buttons.
  const char* keys[] = {"Back", "Forward", "Stop", "Refresh", "Home", "Search"};
  const char* names[] = {"戻る", "進む", "中止", "更新", "ホーム", "検索"};
  ASSERT_EQ(b->tbToolBar->actions().size(), 6);
  for (int i = 0; i < 6; ++i) {
    QAction* a = b->tbToolBar->actions()[i];
    EXPECT_EQ(a->objectName(), keys[i]);
    EXPECT_EQ(a->toolTip(), S(names[i]));
    EXPECT_EQ(b->tbToolBar->widgetForAction(a)->accessibleName(), S(names[i]));
  }

  // Neither an entry of the list made current nor an address typed moves
  // the button or the page's address: only a page opened does.
  b->cboAddress->addItem(site.url("/shosai.asp?no=5"));
  b->cboAddress->addItem(site.url("/top.asp"));
  b->cboAddress->setCurrentIndex(0);
  EXPECT_FALSE(b->Command1->isEnabled());
  EXPECT_TRUE(b->NowURL().isEmpty());
  b->cboAddress->setCurrentIndex(1);
  EXPECT_FALSE(b->Command1->isEnabled());
  typeAddress(b, site.url("/shosai.asp?no=6"));
  EXPECT_FALSE(b->Command1->isEnabled());
  EXPECT_TRUE(b->NowURL().isEmpty());
  ModuleZQ::puf_ClearZQData();
  EXPECT_TRUE(b->brwWebBrowser->url().isEmpty());

  clipboard()->setText("1234000");
  QTest::qWait(250);
  EXPECT_EQ(clipboard()->text(), "1234000");
  EXPECT_EQ(b->windowTitle(), S("ブラウザ"));  // the ticks' caption without a page
  EXPECT_FALSE(forms::FormInstance<frmZQ>::exists());

  // After "Stop" the tick goes on. The record holds an earlier lot; an
  // address is typed, not opened.
  b->toolButton("Stop")->trigger();
  EXPECT_TRUE(b->timTimer->isActive());
  MitsumoriRec.見積.車名 = S("前の車");
  MitsumoriRec.見積.会場 = S("会場Ｂ");
  typeAddress(b, site.url("/shosai.asp?no=999"));
  const QImage picture = solidPicture(QColor(10, 120, 10), 120, 90);
  bool driven = false;
  SheetDriver driver({[&](frmZQ* f) {
    driven = true;
    expectFailedFetchSheet(boxes_, f);
    EXPECT_TRUE(site.fetches().empty());  // no page shown: nothing to read
    EXPECT_EQ(f->ImNM[0]->value(), 0);    // no venue: no fee looked up
    EXPECT_EQ(f->Pic[1]->picture().size(), picture.size());
    EXPECT_EQ(f->Text2->text(), "1");
  }});
  clipboard()->setImage(picture);
  ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }));
  EXPECT_TRUE(driven);
  EXPECT_FALSE(clipboardHasImage());
}

// A site whose lot page the browser gets at once and the lot-page fetch
// after 10 s: stopped by the test, so that nothing waits that long.
class SlowSite {
 public:
  SlowSite()
      : server_([](const HttpRequest&) {
          HttpResponse r;
          r.headers = {{"Content-Type", "text/html; charset=Shift_JIS"}};
          r.body = sample_lot::page();
          return r;
        }) {
    server_.setResponseDelay(std::chrono::seconds(10));
    server_.setDelayed([](const HttpRequest& r) {
      return r.headers.count("user-agent") && r.headers.at("user-agent") == "GetHtml";
    });
  }
  QString lotUrl() const { return Q(server_.url("/shosai.asp?no=7")); }
  // The requests of the lot-page fetch.
  size_t requests() const {
    size_t n = 0;
    for (const HttpRequest& r : server_.requests())
      n += r.headers.count("user-agent") && r.headers.at("user-agent") == "GetHtml";
    return n;
  }

 private:
  LocalHttpServer server_;
};

// A capture from a slow site: the fetch stands behind the modal progress
// window over the browser while the window's thread runs on; the browser
// takes no click (no navigation) and a second picture starts no capture.
// "中止", clicked, ends the fetch as a failed one: the message, then the
// sheet with the picture and no lot.
TEST_F(BrowserRoad, SlowSiteCaptureWaitsBehindTheProgressWindowUntilStop) {
  Site site;
  SlowSite slow;
  qputenv("LOTSCOPE_START_URL", site.url("/login").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "/login"));
  typeAddress(b, slow.lotUrl());
  pressKey(b, Qt::Key_Return);
  ASSERT_TRUE(loaded(b, 2, "no=7"));
  MitsumoriRec.見積.車名 = S("前の車");
  const QImage first = solidPicture(QColor(200, 30, 30), 120, 90);
  size_t siteRequests = 0;
  FetchProgressDriver progress(
      FetchProgressDriver::Abort::Mouse,
      [&](frmFetchProgress* w) {
        EXPECT_EQ(w->parentWidget(), b);
        EXPECT_TRUE(b->isCapturing());
        siteRequests = site.pageRequests("/login");
        clipboard()->setImage(solidPicture(Qt::blue));
        // "ホーム" clicked through the browser's window.
        QWidget* home = b->tbToolBar->widgetForAction(b->toolButton("Home"));
        QTest::mouseClick(b->windowHandle(), Qt::LeftButton, {}, home->mapTo(b, home->rect().center()));
      },
      [&](frmFetchProgress*) {
        // No navigation: the start page was not asked for again.
        EXPECT_EQ(loads_->count(), 2);
        EXPECT_FALSE(b->isBusy());
        EXPECT_EQ(site.pageRequests("/login"), siteRequests);
        EXPECT_EQ(slow.requests(), 1u);
        EXPECT_TRUE(clipboardHasImage());  // the second picture waits
        EXPECT_TRUE(boxes_.calls.empty());
        EXPECT_EQ(MitsumoriRec.見積.車名, S("前の車"));
      });
  bool driven = false;
  SheetDriver driver({[&](frmZQ* f) {
    driven = true;
    expectFailedFetchSheet(boxes_, f);
    EXPECT_EQ(f->Pic[1]->picture().size(), first.size());
    EXPECT_TRUE(clipboardHasImage());
    clipboard()->clear();
  }});
  clipboard()->setImage(first);
  // The site's answer (a lot page, after 10 s) never reached the sheet.
  ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 20000));
  EXPECT_TRUE(driven);
  EXPECT_TRUE(progress.aborted());  // after the timer kept firing
  EXPECT_EQ(slow.requests(), 1u);
}

// The button's fetch of a slow site, pressed through the window, stands
// behind the progress window too; the capture tick starts nothing meanwhile;
// Escape ends it as a failed fetch, and the button opens no sheet.
TEST_F(BrowserRoad, ButtonFetchOfASlowSiteEndsWithEscape) {
  SlowSite slow;
  frmBrowser* b = openBrowser();
  typeAddress(b, slow.lotUrl());
  pressKey(b, Qt::Key_Return);
  ASSERT_TRUE(loaded(b, 1, "no=7"));
  ASSERT_TRUE(b->Command1->isEnabled());
  MitsumoriRec.見積.車名 = S("前の車");
  FetchProgressDriver progress(
      FetchProgressDriver::Abort::Escape,
      [&](frmFetchProgress* w) {
        EXPECT_EQ(w->parentWidget(), b);
        clipboard()->setImage(solidPicture(Qt::green));
      },
      [&](frmFetchProgress*) {
        EXPECT_TRUE(clipboardHasImage());  // seen by the tick, left waiting
        EXPECT_FALSE(forms::FormInstance<frmZQ>::exists());
        EXPECT_FALSE(b->isCapturing());
        clipboard()->clear();
      });
  QElapsedTimer t;
  t.start();
  QTest::mouseClick(b->windowHandle(), Qt::LeftButton, {},
                    b->Command1->mapTo(b, b->Command1->rect().center()));
  EXPECT_LT(t.elapsed(), 8000);     // the site answers after 10 s
  EXPECT_TRUE(progress.aborted());  // after the timer kept firing
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, S("車輌情報を取得できませんでした。"));
  EXPECT_TRUE(MitsumoriRec.見積.車名.isEmpty());
  EXPECT_EQ(slow.requests(), 1u);
  EXPECT_FALSE(forms::FormInstance<frmZQ>::exists());
}

// A page that does not finish loading is stopped by "Stop"; the capture
// tick goes on.
TEST_F(BrowserRoad, StopEndsALoadThatDoesNotFinish) {
  Site site;
  frmBrowser* b = openBrowser();
  typeAddress(b, site.url("/slow"));
  pressKey(b, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return b->isBusy(); }));
  ASSERT_TRUE(waitFor([&] { return b->windowTitle() == S("作業中..."); }));
  QElapsedTimer t;
  t.start();
  b->toolButton("Stop")->trigger();
  EXPECT_TRUE(waitFor([&] { return !b->isBusy(); }, 1000));
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_TRUE(b->timTimer->isActive());
}

// An address of the box's list, chosen by keys in the opened list with
// Enter, is opened.
TEST_F(BrowserRoad, EnterOnAnAddressChosenFromTheListOpensIt) {
  Site site;
  qputenv("LOTSCOPE_START_URL", site.url("/login").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "/login"));
  b->cboAddress->addItem(site.url("/second"));
  clickOn(b->cboAddress->lineEdit());
  ASSERT_EQ(focusIn(b), b->cboAddress);
  pressKey(b, Qt::Key_Down, Qt::AltModifier);  // opens the list
  ASSERT_TRUE(waitFor([&] { return b->cboAddress->view()->isVisible(); }, 2000));
  b->cboAddress->view()->setCurrentIndex(b->cboAddress->model()->index(0, 0));
  pressKey(b, Qt::Key_Down);
  pressKey(b, Qt::Key_Return);
  EXPECT_FALSE(b->cboAddress->view()->isVisible());
  ASSERT_TRUE(loaded(b, 2, "/second"));
  EXPECT_EQ(b->cboAddress->currentText(), site.url("/second"));
}

// The keys every browser knows: Alt+Left goes back, Alt+Right forward, F5
// loads the page again, Alt+Home goes to the start page, wherever the focus
// is in the window.
TEST_F(BrowserRoad, BrowserKeysGoBackForwardReloadAndHome) {
  Site site;
  qputenv("LOTSCOPE_START_URL", site.url("/login").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "/login"));
  typeAddress(b, site.url("/second"));
  pressKey(b, Qt::Key_Return);
  ASSERT_TRUE(loaded(b, 2, "/second"));

  pressKey(b, Qt::Key_Left, Qt::AltModifier);
  ASSERT_TRUE(loaded(b, 3, "/login"));
  b->tbToolBar->widgetForAction(b->toolButton("Back"))->setFocus(Qt::TabFocusReason);
  pressKey(b, Qt::Key_Right, Qt::AltModifier);
  ASSERT_TRUE(loaded(b, 4, "/second"));
  const size_t before = site.requests().size();
  clickOn(b->cboAddress->lineEdit());
  pressKey(b, Qt::Key_F5);
  ASSERT_TRUE(loaded(b, 5, "/second"));
  EXPECT_GT(site.requests().size(), before);
  pressKey(b, Qt::Key_Home, Qt::AltModifier);
  ASSERT_TRUE(loaded(b, 6, "/login"));
}

// The toolbar's buttons are stops of the Tab order; Escape stops a page
// while it loads (as "Stop" does, the capture tick going on) and does
// nothing otherwise.
TEST_F(BrowserRoad, ToolbarButtonsTakeTheFocusAndEscapeStopsOnlyALoad) {
  Site site;
  frmBrowser* b = openBrowser();
  clickOn(b->cboAddress->lineEdit());
  QSet<QString> reached;
  // Backwards from the address box: the page view beyond it keeps Tab
  // for the page's own links.
  for (int i = 0; i < 6; ++i) {
    pressKey(b, Qt::Key_Tab, Qt::ShiftModifier);
    if (QWidget* w = focusIn(b)) reached.insert(w->accessibleName());
  }
  for (const char* name : {"戻る", "進む", "中止", "更新", "ホーム", "検索"})
    EXPECT_TRUE(reached.contains(S(name))) << name;

  // Idle: Escape changes nothing.
  clickOn(b->cboAddress->lineEdit());
  pressKey(b, Qt::Key_Escape);
  EXPECT_TRUE(b->timTimer->isActive());
  EXPECT_TRUE(b->isVisible());

  typeAddress(b, site.url("/slow"));
  pressKey(b, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return b->isBusy(); }));
  pressKey(b, Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return !b->isBusy(); }, 1000));
  EXPECT_TRUE(b->timTimer->isActive());
  EXPECT_TRUE(b->isVisible());
}

// A page that opens a new window opens it in the same view. The login
// lasts when the browser opens again: the profile is kept in
// the user's data folder, and its cookies reach the lot-page fetch.
TEST_F(BrowserRoad, TheLoginLastsWhenTheBrowserOpensAgain) {
  Site site;
  qputenv("LOTSCOPE_START_URL", site.url("/login").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "/login"));
  ASSERT_TRUE(waitFor([&] { return !b->Cookies().isEmpty(); }));
  // A page that opens a new window opens it in the same view.
  b->brwWebBrowser->page()->runJavaScript(
      QStringLiteral("window.open('%1', '_blank');").arg(site.url("/login?popup=1")));
  EXPECT_TRUE(loaded(b, 2, "popup=1"));
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_EQ(qobject_cast<QWebEngineView*>(w), nullptr);  // no window of its own
  forms::FormInstance<frmBrowser>::unload();
  testing_support::flushDeletes();
  EXPECT_TRUE(QDir(data_.filePath("lotscope/browser")).exists());

  qunsetenv("LOTSCOPE_START_URL");
  b = openBrowser();
  ASSERT_TRUE(waitFor([&] { return !b->Cookies().isEmpty(); }));
  typeAddress(b, site.url("/shosai.asp?no=123"));
  QTest::mouseClick(b->Command1, Qt::LeftButton);  // disabled: the page is not shown
  EXPECT_TRUE(site.fetches().empty());
  pressKey(b, Qt::Key_Return);
  ASSERT_TRUE(loaded(b, 1, "no=123"));
  ASSERT_TRUE(b->Command1->isEnabled());
  clickOn(b->Command1);
  ASSERT_EQ(site.fetches().size(), 1u);
  EXPECT_TRUE(Site::hasLogin(site.fetches()[0]));
  EXPECT_EQ(MitsumoriRec.見積.車名, S(sample_lot::k車名));
  EXPECT_TRUE(boxes_.calls.empty());
}

// ---------------------------------------------------------------- offers

// A site on 127.0.0.1 without a login: lot 1 at once, lot 2 (出品No 10088)
// slowly, a page whose link at the top opens a slow page, and a lot page
// that shows the lot's picture.
class LotSite {
 public:
  static constexpr int kSlowMs = 3000;
  LotSite() : server_([](const HttpRequest& r) { return route(r); }) {}
  QString url(const char* path) const { return Q(server_.url(path)); }
  // The requests of the lot-page fetch (agent "GetHtml").
  std::vector<HttpRequest> fetches() const {
    std::vector<HttpRequest> out;
    for (const HttpRequest& r : server_.requests())
      if (r.headers.count("user-agent") && r.headers.at("user-agent") == "GetHtml") out.push_back(r);
    return out;
  }
  // The lot's picture, 200 x 150.
  static QImage carPicture() { return solidPicture(QColor(40, 90, 200), 200, 150); }

 private:
  static HttpResponse html(const QByteArray& body) {
    HttpResponse r;
    r.headers = {{"Content-Type", "text/html; charset=Shift_JIS"}};
    r.body = body;
    return r;
  }
  static HttpResponse route(const HttpRequest& req) {
    if (req.path == "/shosai.asp?no=1") return html(sample_lot::page());
    if (req.path == "/shosai.asp?no=2&slow=1") {
      std::this_thread::sleep_for(std::chrono::milliseconds(kSlowMs));
      return html(sample_lot::page().replace("<TD>10234</TD>", "<TD>10088</TD>"));
    }
    if (req.path == "/shosai.asp?no=3")
      return html(sample_lot::page(
          0, QStringLiteral("<img id=\"car\" src=\"/car.png\" width=\"200\" height=\"150\">")));
    if (req.path == "/car.png") {
      HttpResponse r;
      r.headers = {{"Content-Type", "image/png"}};
      r.body = pngBytes(carPicture());
      return r;
    }
    if (req.path == "/links")
      return html(
          QByteArray("<html><head><title>links</title></head><body style=\"margin:0\">"
                     "<a href=\"/slow\" style=\"display:block;height:200px;background:#ccc\">next</a>"
                     "<a href=\"/shosai.asp?no=1\">lot</a></body></html>"));
    if (req.path == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(kSlowMs));
    return html("<html><body>page</body></html>");
  }
  LocalHttpServer server_;
};

// A picture copied while a typed address loads (the view still shows the
// lot before it) starts no capture: one message, and the offer is not taken
// once the load has ended either. Copied again after the load, the picture
// goes with the lot the view shows.
TEST_F(BrowserRoad, APictureCopiedWhileAPageLoadsIsRefusedOnce) {
  LotSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/shosai.asp?no=1").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "no=1"));
  typeAddress(b, site.url("/shosai.asp?no=2&slow=1"));
  pressKey(b, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return b->isBusy(); }));
  clipboard()->setImage(solidPicture(Qt::red));
  ASSERT_TRUE(waitFor([&] { return !boxes_.calls.empty(); }, 2000));
  EXPECT_TRUE(b->isBusy());
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, frmBrowser::kLoadingMessage);
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
  EXPECT_FALSE(forms::FormInstance<frmZQ>::exists());
  EXPECT_TRUE(site.fetches().empty());

  // The load ends; the offer still on the clipboard is never taken.
  ASSERT_TRUE(loaded(b, 2, "no=2"));
  QTest::qWait(400);
  EXPECT_TRUE(clipboardHasImage());
  EXPECT_EQ(boxes_.calls.size(), 1u);
  EXPECT_FALSE(forms::FormInstance<frmZQ>::exists());
  EXPECT_TRUE(site.fetches().empty());

  const QImage again = solidPicture(QColor(20, 160, 20), 90, 60);
  bool driven = false;
  SheetDriver driver({[&](frmZQ* f) {
    driven = true;
    EXPECT_EQ(f->Lbl_Nay[0]->text(), "10088");
    EXPECT_EQ(f->Pic[1]->picture().size(), again.size());
    EXPECT_EQ(f->Pic[1]->picture().pixelColor(1, 1), again.pixelColor(1, 1));
    const auto fetches = site.fetches();
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].path, "/shosai.asp?no=2&slow=1");
  }});
  clipboard()->setImage(again);
  ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 20000));
  EXPECT_TRUE(driven);
  EXPECT_EQ(boxes_.calls.size(), 1u);
}

// One lot captured for two estimates (a second customer) with two pictures:
// each estimate keeps, shows and prints its own picture.
TEST_F(BrowserRoad, OneLotCapturedTwiceKeepsBothPictures) {
  LotSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/shosai.asp?no=1").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "no=1"));
  const QImage pictures[] = {solidPicture(QColor(200, 30, 30), 160, 120),
                             solidPicture(QColor(30, 30, 200), 80, 60)};
  std::vector<int> numbers;
  std::vector<QString> printed;  // the picture of each estimate's print data
  const auto saveAndRead = [&](frmZQ* f) {
    numbers.push_back(f->Text2->text().toInt());
    EXPECT_TRUE(saveAndClosePrintMenu(f));
    grid::GridModel data;
    grid::loadGrid(data, dir_.file("ZQData.vsg"));
    printed.push_back(data.text(1, 190));
  };
  SheetDriver driver({saveAndRead, saveAndRead});
  clipboard()->setImage(pictures[0]);
  ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 15000));
  clipboard()->setImage(pictures[1]);
  ASSERT_TRUE(waitFor([&] { return driver.driven() == 2 && !b->isCapturing(); }, 15000));
  ASSERT_EQ(numbers, (std::vector<int>{1, 2}));
  EXPECT_TRUE(boxes_.calls.empty());

  db::Database d(zq_);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QString path =
        d.scalar("SELECT 画像ファイル名 FROM ZQ見積 WHERE ID = ?1", {vb::Variant(numbers[i])}).toText();
    EXPECT_EQ(path, dir_.file(S(sample_lot::kPictureStem) + QStringLiteral(".%1.Jpg").arg(numbers[i])));
    EXPECT_EQ(printed[static_cast<size_t>(i)], path);
    EXPECT_EQ(picture::load(path).pixelColor(3, 3), pictures[i].pixelColor(3, 3));
    // The stored estimate's sheet shows its own picture.
    frmZQ2* sheet = forms::FormInstance<frmZQ2>::instance();
    sheet->ACwId = numbers[i];
    sheet->load();
    ASSERT_FALSE(sheet->isUnloaded());
    EXPECT_EQ(sheet->Pic[1]->picture().size(), pictures[i].size());
    EXPECT_EQ(sheet->Pic[1]->picture().pixelColor(3, 3), pictures[i].pixelColor(3, 3));
    forms::FormInstance<frmZQ2>::unload();
    testing_support::flushDeletes();
  }
}

// A picture too large (200 or 300 megapixels), offered encoded as another
// program offers it or decoded as the page's "画像をコピー" does, is told
// once with its size and the one limit, and nothing else happens.
TEST_F(BrowserRoad, APictureTooLargeIsToldOnce) {
  frmBrowser* b = openBrowser();
  const struct {
    const char* name;
    std::function<QMimeData*()> make;
    QSize size;
  } cases[] = {
      {"encoded, 300 megapixels", [] { return encodedOffer(pngOfSize(20000, 15000)); }, {20000, 15000}},
      {"encoded, 200 megapixels", [] { return encodedOffer(pngOfSize(20000, 10000)); }, {20000, 10000}},
      {"decoded, 200 megapixels",
       [] {
         auto* m = new QMimeData;
         m->setImageData(QImage(20000, 10000, QImage::Format_Mono));
         return m;
       },
       {20000, 10000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.calls.clear();
    SheetDriver none({[&](frmZQ*) { ADD_FAILURE() << "a picture too large was captured"; }});
    clipboard()->setMimeData(c.make());
    ASSERT_TRUE(waitFor([&] { return !boxes_.calls.empty(); }, 2000));
    QTest::qWait(400);
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(boxes_.calls[0].text, frmBrowser::tooLargeMessage(c.size));
    EXPECT_TRUE(
        boxes_.calls[0].text.contains(QStringLiteral("%1 × %2").arg(c.size.width()).arg(c.size.height())));
    EXPECT_TRUE(boxes_.calls[0].text.contains(S("約6710万画素")));
    EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
    EXPECT_FALSE(forms::FormInstance<frmZQ>::exists());
    EXPECT_FALSE(b->isCapturing());
  }
}

// An offer that outlives the capture's clear (on X11 another program's
// offer can) is not captured again when the sheet closes; the same picture
// copied again (a second customer) is a new offer and is captured.
TEST_F(BrowserRoad, TheSameOfferIsNeverCapturedTwice) {
  LotSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/shosai.asp?no=1").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "no=1"));
  const QImage picture = solidPicture(QColor(120, 40, 160), 100, 80);
  {
    SheetDriver driver({[&](frmZQ*) {
      EXPECT_FALSE(clipboardHasImage());
      // The clear did not take: the offer is there again, with no change told.
      const QSignalBlocker quiet(clipboard());
      clipboard()->setImage(picture);
    }});
    clipboard()->setImage(picture);
    ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 15000));
  }
  ASSERT_TRUE(clipboardHasImage());
  {
    SheetDriver second({[&](frmZQ*) { ADD_FAILURE() << "the same offer was captured again"; }});
    QTest::qWait(500);
    EXPECT_EQ(second.driven(), 0u);
  }
  EXPECT_EQ(site.fetches().size(), 1u);
  EXPECT_FALSE(forms::FormInstance<frmZQ>::exists());

  bool driven = false;
  SheetDriver again({[&](frmZQ* f) {
    driven = true;
    EXPECT_EQ(f->Pic[1]->picture().pixelColor(1, 1), picture.pixelColor(1, 1));
  }});
  clipboard()->setImage(picture);
  ASSERT_TRUE(waitFor([&] { return again.driven() == 1 && !b->isCapturing(); }, 15000));
  EXPECT_TRUE(driven);
  EXPECT_EQ(site.fetches().size(), 2u);
  EXPECT_TRUE(boxes_.calls.empty());
}

// An error raised inside the fetch (in the HTTP library's body callback, on
// the fetch's thread) ends neither the program nor the capture: the
// handler's error message, then the failed fetch's, then the sheet with the
// picture and no lot. The next fetch reads the lot again.
TEST_F(BrowserRoad, AnErrorInTheFetchIsReportedAndTheCaptureGoesOn) {
  LotSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/shosai.asp?no=1").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "no=1"));
  struct BodyError {
    BodyError() {
      HttpFetch::setBodyErrorForTesting(std::make_exception_ptr(std::runtime_error("no memory")));
    }
    ~BodyError() { HttpFetch::setBodyErrorForTesting(nullptr); }
  };
  const QImage picture = solidPicture(QColor(10, 130, 130), 90, 70);
  bool driven = false;
  {
    BodyError error;
    SheetDriver driver({[&](frmZQ* f) {
      driven = true;
      ASSERT_EQ(boxes_.calls.size(), 2u);
      EXPECT_EQ(boxes_.calls[0].text,
                S("処理中にエラーが発生したため、処理を中止しました！(Command1_Click_Err)\n"
                  "予期しないエラーが発生しました。"));
      EXPECT_EQ(boxes_.calls[1].text, S("車輌情報を取得できませんでした。"));
      for (auto* l : f->Lbl_Nay) EXPECT_TRUE(l->text().isEmpty());
      EXPECT_EQ(f->Pic[1]->picture().size(), picture.size());
      EXPECT_EQ(site.fetches().size(), 1u);
    }});
    clipboard()->setImage(picture);
    ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 15000));
  }
  EXPECT_TRUE(driven);
  boxes_.calls.clear();
  ASSERT_TRUE(b->Command1->isEnabled());
  clickOn(b->Command1);
  EXPECT_EQ(MitsumoriRec.見積.出品NO, "10234");
  EXPECT_TRUE(boxes_.calls.empty());
}

// Escape stops a load with the focus in the page view (after a click on a
// link), as "Stop" does.
TEST_F(BrowserRoad, EscapeFromThePageViewStopsALoad) {
  LotSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/links").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "/links"));
  clickOn(b->brwWebBrowser, QPoint(b->brwWebBrowser->width() / 2, 100));
  ASSERT_TRUE(waitFor([&] { return b->isBusy(); }, 5000));
  QWidget* focus = focusIn(b);
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == b->brwWebBrowser || b->brwWebBrowser->isAncestorOf(focus));
  QElapsedTimer t;
  t.start();
  pressKey(b, Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return !b->isBusy(); }, 1500));
  EXPECT_LT(t.elapsed(), LotSite::kSlowMs - 500);
  EXPECT_TRUE(b->timTimer->isActive());  // as after "Stop"
  EXPECT_TRUE(b->isVisible());
  // Idle: Escape in the page changes nothing.
  b->toolButton("Home")->trigger();
  ASSERT_TRUE(loaded(b, 3, "/links"));
  clickOn(b->brwWebBrowser, QPoint(b->brwWebBrowser->width() / 2, b->brwWebBrowser->height() - 20));
  focus = focusIn(b);
  EXPECT_TRUE(focus == b->brwWebBrowser || b->brwWebBrowser->isAncestorOf(focus));
  pressKey(b, Qt::Key_Escape);
  EXPECT_TRUE(b->timTimer->isActive());
  EXPECT_TRUE(b->isVisible());
}

// Every action the page's context menu can show reads Japanese; the menu
// over the lot's picture offers "画像をコピー", the dealer's road to a
// capture, and taking it captures the picture with the lot.
TEST_F(BrowserRoad, ThePageMenuIsJapaneseAndItsCopyImageCaptures) {
  const auto japanese = [](const QString& caption) {
    if (caption.isEmpty()) return false;
    for (const QChar c : caption)
      if (c.isLetter() && c.unicode() < 0x80) return false;
    return true;
  };
  LotSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/shosai.asp?no=3").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "no=3"));
  QWebEnginePage* page = b->brwWebBrowser->page();
  for (int i = 0; i < QWebEnginePage::WebActionCount; ++i) {
    const QString caption = page->action(static_cast<QWebEnginePage::WebAction>(i))->text();
    EXPECT_TRUE(japanese(caption)) << i << " " << caption.toStdString();
  }
  EXPECT_EQ(page->action(QWebEnginePage::CopyImageToClipboard)->text(), S("画像をコピー"));

  // Where the picture stands in the view.
  QRect car;
  page->runJavaScript(
      QStringLiteral("(function(){var r=document.getElementById('car').getBoundingClientRect();"
                     "return [r.left,r.top,r.width,r.height];})()"),
      [&](const QVariant& v) {
        const QVariantList l = v.toList();
        if (l.size() == 4) car = QRect(l[0].toInt(), l[1].toInt(), l[2].toInt(), l[3].toInt());
      });
  ASSERT_TRUE(waitFor([&] { return car.isValid(); }, 5000));
  const QPoint at = car.center();
  ASSERT_TRUE(b->brwWebBrowser->rect().contains(at));
  // The picture has loaded.
  bool complete = false;
  ASSERT_TRUE(waitFor(
      [&] {
        page->runJavaScript(QStringLiteral("document.getElementById('car').complete"),
                            [&](const QVariant& v) { complete = v.toBool(); });
        return complete;
      },
      5000));

  QTest::mouseClick(b->windowHandle(), Qt::RightButton, {}, b->brwWebBrowser->mapTo(b, at));
  QMenu* menu = nullptr;
  ASSERT_TRUE(
      waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5000));
  QAction* copyImage = nullptr;
  QStringList captions;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    captions << a->text();
    EXPECT_TRUE(japanese(a->text())) << a->text().toStdString();
    if (a->text() == S("画像をコピー")) copyImage = a;
  }
  EXPECT_TRUE(captions.contains(S("画像のアドレスをコピー"))) << captions.join(',').toStdString();
  ASSERT_NE(copyImage, nullptr) << captions.join(',').toStdString();

  bool driven = false;
  SheetDriver driver({[&](frmZQ* f) {
    driven = true;
    EXPECT_EQ(f->Pic[1]->picture().size(), LotSite::carPicture().size());
    EXPECT_EQ(f->Pic[1]->picture().pixelColor(5, 5), LotSite::carPicture().pixelColor(5, 5));
    EXPECT_EQ(f->Lbl_Nay[0]->text(), "10234");
  }});
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copyImage).center());
  ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 15000));
  EXPECT_TRUE(driven);
  EXPECT_TRUE(boxes_.calls.empty());
}

}  // namespace

namespace {

// One run of the program for the restart test below, in a process of its
// own: with a start address it logs in and ends at once; without one the
// login must be there from the start, for the lot-page fetch of LOT_URL.
TEST(BrowserRestart, DISABLED_OneRun) {
  TempProgramDir dir;
  MsgBoxRecorder boxes;
  ModuleZQ::puf_ClearZQData();
  frmBrowser* b = forms::FormInstance<frmBrowser>::instance();
  QSignalSpy loads(b->brwWebBrowser, &QWebEngineView::loadFinished);
  b->showModeless();
  ASSERT_TRUE(waitFor([&] { return !b->Cookies().isEmpty(); }));
  EXPECT_EQ(b->Cookies().first().name, "lotsession");
  if (!b->StartingAddress.isEmpty()) {
    EXPECT_TRUE(waitFor([&] { return loads.count() >= 1; }));
  } else {
    b->Navigate(qEnvironmentVariable("LOT_URL"));
    EXPECT_TRUE(waitFor([&] { return loads.count() >= 1 && !b->isBusy(); }));
    b->Command1_Click();
    EXPECT_EQ(MitsumoriRec.見積.車名, S(sample_lot::k車名));
    EXPECT_TRUE(boxes.calls.empty());
  }
  forms::FormInstance<frmBrowser>::unload();
  testing_support::flushDeletes();
}

// The login lasts across a restart of the program, for the lot-page fetch
// too, even when the program ends right after the login.
TEST(BrowserRestart, TheLoginLastsAcrossARestartOfTheProgram) {
  Site site;
  QTemporaryDir data;
  const auto run = [&](bool login) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data.path());
    env.remove("LOTSCOPE_START_URL");
    if (login) env.insert("LOTSCOPE_START_URL", site.url("/login"));
    env.insert("LOT_URL", site.url("/shosai.asp?no=123"));
    QByteArray out;
    const int status = runChild(QCoreApplication::applicationFilePath(),
                                {"--gtest_filter=BrowserRestart.DISABLED_OneRun", "--gtest_also_run_disabled_tests"},
                                env, &out);
    EXPECT_EQ(status, 0);
    return status == 0 && out.contains("[  PASSED  ] 1 test");
  };
  ASSERT_TRUE(run(true));
  ASSERT_TRUE(run(false));
  const auto fetches = site.fetches();
  ASSERT_EQ(fetches.size(), 1u);
  EXPECT_TRUE(Site::hasLogin(fetches[0]));
  // The jar is its owner's alone.
  const QFile::Permissions perms = QFile(data.filePath("lotscope/browser/cookies.txt")).permissions();
  EXPECT_TRUE(perms & QFile::ReadOwner);
  EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther));
}

}  // namespace

namespace {

// Runs one disabled test of this program in a process of its own, started
// as the program starts, with the environment changed by `edit`.
// With `xserver`, the run has an X server of its own (Xvfb), where the
// clipboard is the window system's, shared with other programs.
bool runFresh(const char* test, const std::function<void(QProcessEnvironment&)>& edit = {},
              bool xserver = false) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (edit) edit(env);
  QStringList args = {QStringLiteral("--gtest_filter=") + QString::fromLatin1(test),
                      "--gtest_also_run_disabled_tests"};
  QString program = QCoreApplication::applicationFilePath();
  if (xserver) {
    env.insert("QT_QPA_PLATFORM", "xcb");
    args = QStringList{"-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp", program} + args;
    program = QStringLiteral("xvfb-run");
  }
  QByteArray out;
  const int status = runChild(program, args, env, &out);
  EXPECT_EQ(status, 0) << test;
  return status == 0 && out.contains("[  PASSED  ] 1 test");
}

// What a run of the program in a process of its own starts with: a program
// folder with the three databases, the message boxes recorded and an empty
// record; the browser it opens goes when the run ends.
class FreshRun {
 public:
  FreshRun() {
    dir_.createDatabase("ZQD97");
    dir_.createDatabase("Tovra");
    dir_.createDatabase("Zei");
    ModuleZQ::puf_ClearZQData();
  }
  ~FreshRun() {
    forms::FormInstance<frmBrowser>::unload();
    testing_support::flushDeletes();
    clipboard()->clear();
    qunsetenv("LOTSCOPE_START_URL");
  }
  FreshRun(const FreshRun&) = delete;
  FreshRun& operator=(const FreshRun&) = delete;
  // Opens the browser at `start`; once its first page has loaded, true.
  bool open(const QString& start) {
    qputenv("LOTSCOPE_START_URL", start.toUtf8());
    browser = forms::FormInstance<frmBrowser>::instance();
    QSignalSpy loads(browser->brwWebBrowser, &QWebEngineView::loadFinished);
    browser->showModeless();
    return waitFor([&] { return loads.count() >= 1 && !browser->isBusy(); }, 60000);
  }

  MsgBoxRecorder boxes;
  frmBrowser* browser = nullptr;

 private:
  TempProgramDir dir_;
};

// A fresh run: 40-megapixel pictures, of 8 and of 16 bits a channel,
// offered encoded (as another program offers them; the first is the first
// picture the run reads) and copied by the page's "画像をコピー". Each is
// captured whole (at 8 bits a channel) and stored scaled down, with the
// one message that says so.
TEST(BrowserFreshRun, DISABLED_ALargePictureIsCapturedAndScaled) {
  // Set at the start, before any picture was read.
  EXPECT_EQ(QImageReader::allocationLimit(), picture::kDecodeLimitMB);
  FreshRun run;
  MsgBoxRecorder& boxes = run.boxes;
  clk::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 0)));
  const QSize size(8000, 5000);
  const QColor colour(30, 140, 90);
  const auto pngOf = [&](QImage::Format format) {
    QImage big(size, format);
    big.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(big.save(&buffer, "PNG"));
    return bytes;
  };
  const QByteArray deep = pngOf(QImage::Format_RGBX64);
  LocalHttpServer site([&deep](const HttpRequest& req) {
    HttpResponse r;
    if (req.path == "/deep.png") {
      r.headers = {{"Content-Type", "image/png"}};
      r.body = deep;
      return r;
    }
    r.headers = {{"Content-Type", "text/html; charset=Shift_JIS"}};
    r.body = sample_lot::page(
        0, QStringLiteral("<img id=\"car\" src=\"/deep.png\" width=\"160\" height=\"100\">"));
    return r;
  });
  ASSERT_TRUE(run.open(Q(site.url("/shosai.asp?no=1"))));
  frmBrowser* b = run.browser;
  const struct {
    const char* name;
    std::function<bool()> copy;
  } cases[] = {
      {"8 bits, encoded",
       [&] {
         clipboard()->setMimeData(encodedOffer(pngOf(QImage::Format_RGB32)));
         return true;
       }},
      {"16 bits, encoded",
       [&] {
         clipboard()->setMimeData(encodedOffer(deep));
         return true;
       }},
      {"16 bits, the page's copy", [&] { return copyPictureByPageMenu(b->brwWebBrowser, "car"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.calls.clear();
    QString stored;
    SheetDriver driver({[&](frmZQ* f) {
      EXPECT_EQ(f->Pic[1]->picture().size(), size);
      EXPECT_EQ(f->Pic[1]->picture().pixelColor(7999, 4999), colour);
      EXPECT_EQ(f->Lbl_Nay[0]->text(), "10234");
      EXPECT_TRUE(boxes.calls.empty());
      EXPECT_TRUE(saveAndClosePrintMenu(f));
      stored = MitsumoriRec.見積.画像ファイル名;
    }});
    ASSERT_TRUE(c.copy());
    ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 60000));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, S("画像が大きいため縮小して保存しました。"));
    QImageReader reader(stored);
    EXPECT_EQ(reader.size(), picture::storedSize(size));
    EXPECT_EQ(picture::load(stored).pixelColor(10, 10), colour);
  }
  clk::reset();
}

TEST(BrowserFreshRun, ALargePictureIsCapturedAndScaled) {
  EXPECT_TRUE(runFresh("BrowserFreshRun.DISABLED_ALargePictureIsCapturedAndScaled"));
}

// A fresh run: the deepest picture within the limit (8192 x 8192, 16 bits
// a channel with alpha), offered encoded as another program offers it, is
// read off the window's thread: a timer of the window's thread never pauses
// longer than 2 s until its sheet stands, and the capture's progress window
// shows meanwhile (the read takes longer than half a second).
TEST(BrowserFreshRun, DISABLED_TheDeepestPictureKeepsTheWindowRunning) {
  FreshRun run;
  LotSite site;
  ASSERT_TRUE(run.open(site.url("/shosai.asp?no=1")));
  frmBrowser* b = run.browser;
  const QSize size(8192, 8192);
  const QColor colour(30, 140, 90, 200);
  QByteArray deep;
  {
    QImage img(size, QImage::Format_RGBA64);
    img.fill(colour);
    deep = pngBytes(img);
  }
  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  bool progressShown = false;
  QTimer meter;
  meter.setInterval(20);
  QObject::connect(&meter, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
    if (auto* w = dynamic_cast<frmFetchProgress*>(QApplication::activeModalWidget()))
      progressShown = progressShown || w->lbl_Mess->text() == frmBrowser::kPictureProgressMessage;
  });
  bool driven = false;
  SheetDriver driver({[&](frmZQ* f) {
    meter.stop();
    driven = true;
    EXPECT_EQ(f->Pic[1]->picture().size(), size);
    EXPECT_EQ(f->Pic[1]->picture().pixelColor(4000, 4000), colour);
    EXPECT_EQ(f->Lbl_Nay[0]->text(), "10234");
  }});
  clock.start();
  meter.start();
  clipboard()->setMimeData(encodedOffer(deep));
  deep.clear();
  ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 60000));
  EXPECT_TRUE(driven);
  EXPECT_TRUE(run.boxes.calls.empty());
  EXPECT_TRUE(progressShown);
  std::printf("the longest pause of the window's timer: %lld ms\n", static_cast<long long>(longest));
  EXPECT_LE(longest, 2000);
}

TEST(BrowserFreshRun, TheDeepestPictureKeepsTheWindowRunning) {
  EXPECT_TRUE(runFresh("BrowserFreshRun.DISABLED_TheDeepestPictureKeepsTheWindowRunning"));
}

// Finds, below `node`, an element of the role whose name holds `name`.
bool findAccessible(QAccessibleInterface* node, QAccessible::Role role, const QString& name, int depth = 0) {
  if (!node || depth > 40) return false;
  if (node->role() == role && node->text(QAccessible::Name).contains(name)) return true;
  for (int i = 0; i < node->childCount(); ++i)
    if (findAccessible(node->child(i), role, name, depth + 1)) return true;
  return false;
}

// A run started as usual, with a screen reader: the page's links, text and
// pictures are in the accessibility tree below the view named "ページ".
TEST(BrowserFreshRun, DISABLED_ThePageIsReadByAScreenReader) {
  LocalHttpServer site([](const HttpRequest&) {
    HttpResponse r;
    r.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    r.body =
        "<html><head><title>t</title></head><body><p>lot list</p>"
        "<a href=\"/shosai.asp?no=1\">next lot</a> <img src=\"/car.png\" alt=\"car picture\"></body></html>";
    return r;
  });
  qputenv("LOTSCOPE_START_URL", site.url("/").c_str());
  TempProgramDir dir;
  frmBrowser* b = forms::FormInstance<frmBrowser>::instance();
  QSignalSpy loads(b->brwWebBrowser, &QWebEngineView::loadFinished);
  b->showModeless();
  // What a screen reader's connection does: the browser engine, running
  // now, is told that assistive technology has come.
  QAccessible::setActive(true);
  ASSERT_TRUE(waitFor([&] { return loads.count() >= 1 && !b->isBusy(); }));
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(b->brwWebBrowser);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->text(QAccessible::Name), S("ページ"));
  EXPECT_TRUE(waitFor([&] { return findAccessible(view, QAccessible::Link, "next lot"); }));
  EXPECT_TRUE(findAccessible(view, QAccessible::StaticText, "lot list"));
  EXPECT_TRUE(findAccessible(view, QAccessible::Graphic, "car picture"));
  forms::FormInstance<frmBrowser>::unload();
  testing_support::flushDeletes();
  qunsetenv("LOTSCOPE_START_URL");
}

TEST(BrowserFreshRun, ThePageIsReadByAScreenReader) {
  EXPECT_TRUE(runFresh("BrowserFreshRun.DISABLED_ThePageIsReadByAScreenReader", [](QProcessEnvironment& env) {
    env.remove("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
  }));
}

// ---------------------------------------------------------------- X11

// Another program that owns the clipboard: offers the PNG file OWNER_PNG as
// "image/png" and serves it until it is ended.
TEST(BrowserX11, DISABLED_Owner) {
  QFile f(qEnvironmentVariable("OWNER_PNG"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  clipboard()->setMimeData(encodedOffer(f.readAll()));
  ASSERT_TRUE(waitFor([] { return clipboard()->ownsClipboard(); }));
  std::printf("owned\n");
  std::fflush(stdout);
  QTest::qWait(60000);
}

// Starts the owner of a picture and waits until it owns the clipboard.
class ClipboardOwner {
 public:
  explicit ClipboardOwner(const QString& png) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("OWNER_PNG", png);
    p_.setProcessEnvironment(env);
    p_.start(QCoreApplication::applicationFilePath(),
             {"--gtest_filter=BrowserX11.DISABLED_Owner", "--gtest_also_run_disabled_tests"});
    owned_ = waitFor(
        [&] {
          out_ += p_.readAllStandardOutput();
          return p_.state() == QProcess::Running && out_.contains("owned");
        });
    EXPECT_TRUE(owned_) << "the clipboard's owner: " << out_.toStdString();
  }
  ~ClipboardOwner() {
    p_.kill();
    p_.waitForFinished(5000);
  }
  bool owned() const { return owned_; }

 private:
  QProcess p_;
  QByteArray out_;
  bool owned_ = false;
};

// On an X server, pictures that another program owns: 40-megapixel ones
// of 8 and of 16 bits a channel in a fresh run are captured once each (the
// capture's clear of another owner's offer may not take; the offer is not
// captured again), and 300- and 200-megapixel ones are told once with their
// size. After "Stop" while the next lot's slow server has not answered, a
// picture another program offers is captured at once with the lot shown.
TEST(BrowserX11, DISABLED_Run) {
  EXPECT_EQ(QImageReader::allocationLimit(), picture::kDecodeLimitMB);
  FreshRun run;
  MsgBoxRecorder& boxes = run.boxes;
  LotSite site;
  QTemporaryDir files;
  const QColor colour(30, 140, 90);
  const auto bigPng = [&](const char* name, QImage::Format format) {
    QImage big(8000, 5000, format);
    big.fill(colour);
    const QString path = files.filePath(QLatin1String(name));
    EXPECT_TRUE(big.save(path, "PNG"));
    return path;
  };
  const auto hugePng = [&](const char* name, int w, int h) {
    const QString path = files.filePath(QLatin1String(name));
    testing_support::writeFile(path, pngOfSize(w, h));
    return path;
  };

  ASSERT_TRUE(run.open(site.url("/shosai.asp?no=1")));
  frmBrowser* b = run.browser;
  const QString captured[] = {bigPng("big8.png", QImage::Format_RGB32),
                              bigPng("big16.png", QImage::Format_RGBX64)};
  for (const QString& png : captured) {
    SCOPED_TRACE(png.toStdString());
    bool driven = false;
    SheetDriver driver({[&](frmZQ* f) {
      driven = true;
      EXPECT_EQ(f->Pic[1]->picture().size(), QSize(8000, 5000));
      EXPECT_EQ(f->Pic[1]->picture().pixelColor(5, 5), colour);
      EXPECT_EQ(f->Lbl_Nay[0]->text(), "10234");
    }});
    ClipboardOwner owner(png);
    ASSERT_TRUE(owner.owned());
    ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 60000));
    EXPECT_TRUE(driven);
    SheetDriver again({[&](frmZQ*) { ADD_FAILURE() << "the same offer was captured again"; }});
    QTest::qWait(1000);
  }
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(site.fetches().size(), 2u);
  const struct {
    QString png;
    QSize size;
  } refused[] = {{hugePng("huge300.png", 20000, 15000), {20000, 15000}},
                 {hugePng("huge200.png", 20000, 10000), {20000, 10000}}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.png.toStdString());
    boxes.calls.clear();
    SheetDriver none({[&](frmZQ*) { ADD_FAILURE() << "a picture too large was captured"; }});
    ClipboardOwner owner(r.png);
    ASSERT_TRUE(owner.owned());
    ASSERT_TRUE(waitFor([&] { return !boxes.calls.empty(); }));
    QTest::qWait(1000);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, frmBrowser::tooLargeMessage(r.size));
    EXPECT_TRUE(boxes.calls[0].text.contains(S("約6710万画素")));
  }

  // Lot B's slow server has not answered; "Stop", clicked; then another
  // program's picture goes with lot A, shown.
  boxes.calls.clear();
  b->Navigate(site.url("/shosai.asp?no=2&slow=1"));
  ASSERT_TRUE(waitFor([&] { return b->isBusy(); }));
  QWidget* stop = b->tbToolBar->widgetForAction(b->toolButton("Stop"));
  QTest::mouseClick(b->windowHandle(), Qt::LeftButton, {}, stop->mapTo(b, stop->rect().center()));
  ASSERT_TRUE(waitFor([&] { return !b->isBusy(); }));
  {
    bool driven = false;
    SheetDriver driver({[&](frmZQ* f) {
      driven = true;
      EXPECT_EQ(f->Lbl_Nay[0]->text(), "10234");
      EXPECT_EQ(f->Pic[1]->picture().size(), LotSite::carPicture().size());
      ASSERT_EQ(site.fetches().size(), 3u);
      EXPECT_EQ(site.fetches().back().path, "/shosai.asp?no=1");
    }});
    const QString small = files.filePath("small.png");
    ASSERT_TRUE(LotSite::carPicture().save(small, "PNG"));
    ClipboardOwner owner(small);
    ASSERT_TRUE(owner.owned());
    ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }));
    EXPECT_TRUE(driven);
  }
  EXPECT_TRUE(boxes.calls.empty());
}

// A palette PNG of one colour: small as a file however many pixels it has.
QByteArray palettePng(QSize size, QColor colour) {
  QImage img(size, QImage::Format_Indexed8);
  img.setColorTable({colour.rgb(), qRgb(255, 255, 255)});
  img.fill(0);
  return pngBytes(img);
}

// On an X server, the page's "画像をコピー" through the real menu (a right
// click on the picture, then the entry): each copy ends in exactly one of
// its sheet with that picture, the size message, or the message to copy
// again. A 12-megapixel picture and one at the limit give their sheets; one
// just beyond (8200 x 8200) gives the size message, 5 times of 5. A copy at
// the limit whose page moves on by itself a second after the click (the
// picture's server is slow) gives the message to copy again and no sheet;
// then a copy of a small picture on the page shown gives its sheet.
TEST(BrowserX11, DISABLED_PageCopyRun) {
  FreshRun run;
  MsgBoxRecorder& boxes = run.boxes;
  const QColor c12(30, 140, 90), cLimit(40, 60, 200), cOver(200, 40, 40);
  const QByteArray p12 = palettePng({4000, 3000}, c12);
  const QByteArray limit = palettePng({8192, 8192}, cLimit);
  const QByteArray over = palettePng({8200, 8200}, cOver);
  const QImage small = solidPicture(QColor(230, 140, 20), 120, 90);
  const auto png = [](const QByteArray& bytes) {
    HttpResponse r;
    r.headers = {{"Content-Type", "image/png"}};
    r.body = bytes;
    return r;
  };
  const auto html = [](const QByteArray& body) {
    HttpResponse r;
    r.headers = {{"Content-Type", "text/html; charset=Shift_JIS"}};
    r.body = body;
    return r;
  };
  const auto img = [](const char* id, const QString& src) {
    return QStringLiteral("<img id=\"%1\" src=\"%2\" width=\"120\" height=\"90\">").arg(id, src);
  };
  LocalHttpServer slow([&](const HttpRequest&) { return png(limit); });
  slow.setResponseDelay(std::chrono::seconds(3));
  LocalHttpServer site([&](const HttpRequest& req) {
    if (req.path == "/p12.png") return png(p12);
    if (req.path == "/limit.png") return png(limit);
    if (req.path == "/over.png") return png(over);
    if (req.path == "/small.png") return png(pngBytes(small));
    if (req.path == "/shosai.asp?no=1")
      return html(sample_lot::page(
          0, img("p12", "/p12.png") + img("limit", "/limit.png") + img("over", "/over.png")));
    if (req.path == "/shosai.asp?no=5")
      return html(sample_lot::page(0, img("limit", Q(slow.url("/limit.png")))));
    if (req.path == "/shosai.asp?no=6")
      return html(
          sample_lot::page(0, img("small", "/small.png")).replace("<TD>10234</TD>", "<TD>10088</TD>"));
    return html("<html><body>page</body></html>");
  });
  ASSERT_TRUE(run.open(Q(site.url("/shosai.asp?no=1"))));
  frmBrowser* b = run.browser;

  // One copy by the menu: the outcome once the copy has ended (sheets and
  // messages counted), and the time from the click.
  struct Outcome {
    int sheets = 0;
    std::vector<QString> messages;
    qint64 ms = 0;
  };
  const auto copy = [&](const char* id, const std::function<void(frmZQ*)>& sheet,
                        const std::function<void()>& afterClick = {}) {
    Outcome out;
    boxes.calls.clear();
    SheetDriver driver({[&](frmZQ* f) {
      ++out.sheets;
      if (sheet) sheet(f);
    }});
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(copyPictureByPageMenu(b->brwWebBrowser, QLatin1String(id)));
    t.start();  // from the click on the entry
    if (afterClick) afterClick();
    EXPECT_TRUE(
        waitFor([&] { return (driver.driven() > 0 || !boxes.calls.empty()) && !b->isCapturing(); }, 60000));
    out.ms = t.elapsed();
    for (const auto& c : boxes.calls) out.messages.push_back(c.text);
    EXPECT_EQ(out.sheets + static_cast<int>(out.messages.size()), 1)
        << "each copy ends in exactly one outcome";
    return out;
  };
  const auto shows = [&](QSize size, QColor colour, const char* lot) {
    return [=](frmZQ* f) {
      EXPECT_EQ(f->Pic[1]->picture().size(), size);
      EXPECT_EQ(f->Pic[1]->picture().pixelColor(size.width() / 2, size.height() / 2), colour);
      EXPECT_EQ(f->Lbl_Nay[0]->text(), lot);
    };
  };
  // The page that moves on a second after the click.
  b->Navigate(Q(site.url("/shosai.asp?no=5")));
  ASSERT_TRUE(
      waitFor([&] { return !b->isBusy() && b->brwWebBrowser->url().toString().contains("no=5"); }, 60000));
  {
    SCOPED_TRACE("at the limit, the page moves on");
    // The page's own script opens lot B a second after the click.
    const Outcome o = copy("limit", {}, [b] {
      QTimer::singleShot(1000, b, [b] {
        b->brwWebBrowser->page()->runJavaScript(QStringLiteral("location.href = '/shosai.asp?no=6';"));
      });
    });
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0], frmBrowser::kCopyAgainMessage);
    EXPECT_EQ(o.sheets, 0);
  }
  ASSERT_TRUE(
      waitFor([&] { return !b->isBusy() && b->brwWebBrowser->url().toString().contains("no=6"); }, 60000));
  {
    SCOPED_TRACE("small, on the page shown");
    const Outcome o = copy("small", shows(small.size(), small.pixelColor(1, 1), "10088"));
    EXPECT_EQ(o.sheets, 1);
  }
  // Back to lot A.
  b->Navigate(Q(site.url("/shosai.asp?no=1")));
  ASSERT_TRUE(
      waitFor([&] { return !b->isBusy() && b->brwWebBrowser->url().toString().contains("no=1"); }, 60000));
  {
    SCOPED_TRACE("12 megapixels");
    const Outcome o = copy("p12", shows({4000, 3000}, c12, "10234"));
    EXPECT_EQ(o.sheets, 1);
  }
  {
    SCOPED_TRACE("at the limit");
    const Outcome o = copy("limit", shows({8192, 8192}, cLimit, "10234"));
    EXPECT_EQ(o.sheets, 1);
    std::printf("the page's copy of a picture at the limit answered in %lld ms\n",
                static_cast<long long>(o.ms));
    EXPECT_LT(o.ms, 60000);
  }
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("just beyond the limit, try " + std::to_string(i + 1));
    const Outcome o = copy("over", {});
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0], frmBrowser::tooLargeMessage({8200, 8200}));
    EXPECT_EQ(o.sheets, 0);
  }
}

TEST(BrowserX11, ThePagesCopyOfABigPictureAnswersEachTime) {
  if (QStandardPaths::findExecutable("xvfb-run").isEmpty()) GTEST_SKIP() << "no xvfb-run";
  EXPECT_TRUE(runFresh("BrowserX11.DISABLED_PageCopyRun", {}, true));
}

TEST(BrowserX11, PicturesAnotherProgramOwns) {
  if (QStandardPaths::findExecutable("xvfb-run").isEmpty()) GTEST_SKIP() << "no xvfb-run";
  EXPECT_TRUE(runFresh("BrowserX11.DISABLED_Run", {}, true));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the page shown

// Lots on 127.0.0.1: lot A (出品No 10234) at once, and with a picture that a
// second, slow server holds back; lot B (出品No 10088) at once, and from the
// slow server (nothing comes for 10 s); a page with text, a link and a
// picture.
class ShownSite {
 public:
  ShownSite()
      : slow_([](const HttpRequest&) { return html(lotB()); }),
        site_([this](const HttpRequest& r) { return route(r); }) {
    slow_.setResponseDelay(std::chrono::seconds(10));
  }
  QString url(const char* path) const { return Q(site_.url(path)); }
  QString slowLotB() const { return Q(slow_.url("/shosai.asp?no=2")); }
  // The paths of the lot-page fetches (agent "GetHtml") on either server.
  std::vector<std::string> fetched() const {
    std::vector<std::string> out;
    for (const auto* server : {&site_, &slow_})
      for (const HttpRequest& r : server->requests())
        if (r.headers.count("user-agent") && r.headers.at("user-agent") == "GetHtml") out.push_back(r.path);
    return out;
  }

 private:
  static HttpResponse html(const QByteArray& body) {
    HttpResponse r;
    r.headers = {{"Content-Type", "text/html; charset=Shift_JIS"}};
    r.body = body;
    return r;
  }
  static QByteArray lotB() { return sample_lot::page().replace("<TD>10234</TD>", "<TD>10088</TD>"); }
  HttpResponse route(const HttpRequest& req) const {
    if (req.path == "/shosai.asp?no=1") return html(sample_lot::page());
    if (req.path == "/shosai.asp?no=4")
      return html(sample_lot::page(0, QStringLiteral("<img src=\"%1\">").arg(Q(slow_.url("/car.png")))));
    if (req.path == "/shosai.asp?no=2") return html(lotB());
    if (req.path == "/car.png") {
      HttpResponse r;
      r.headers = {{"Content-Type", "image/png"}};
      r.body = pngBytes(LotSite::carPicture());
      return r;
    }
    if (req.path == "/menu")
      return html(
          "<html><head><title>menu</title></head><body style=\"margin:0\">"
          "<p id=\"text\" style=\"height:40px;margin:0\">lot list</p>"
          "<a id=\"link\" href=\"/shosai.asp?no=1\" style=\"display:block;width:300px;height:40px\">lot</a>"
          "<img id=\"car\" src=\"/car.png\" width=\"200\" height=\"150\"></body></html>");
    return html("<html><body>page</body></html>");
  }
  LocalHttpServer slow_;
  LocalHttpServer site_;
};

// "Stop" (the toolbar's button, clicked, or Escape) while a load runs, then
// a copy: the copy is captured at once with the lot the view shows (the
// fetch reads that page anew), whether the lot's page had come and only its
// picture was missing, or the next page had not come at all. It is never
// kept for a later page: the next lot, opened by its address and Enter,
// opens no sheet.
TEST_F(BrowserRoad, ACopyAfterStopIsCapturedAtOnceWithTheLotShown) {
  ShownSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/shosai.asp?no=1").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "no=1"));
  enum class Stop { Toolbar, Escape };
  const struct {
    const char* name;
    Stop stop;
    bool pictureMissing;  // lot A's page has come, its picture not; else lot B has not come
  } cases[] = {
      {"toolbar, lot A's picture missing", Stop::Toolbar, true},
      {"Escape, lot A's picture missing", Stop::Escape, true},
      {"toolbar, lot B not come", Stop::Toolbar, false},
      {"Escape, lot B not come", Stop::Escape, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* lotA = c.pictureMissing ? "/shosai.asp?no=4" : "/shosai.asp?no=1";
    ASSERT_TRUE(testing_support::activate(b));  // back from the last case's sheet
    typeAddress(b, c.pictureMissing ? site.url(lotA) : site.slowLotB());
    pressKey(b, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return b->isBusy(); }));
    if (c.pictureMissing) {
      ASSERT_TRUE(waitFor([&] { return documentAddress(b).contains("no=4"); }));
      ASSERT_TRUE(b->isBusy());
    } else {
      QTest::qWait(300);
      EXPECT_TRUE(documentAddress(b).contains("no=1"));
    }
    if (c.stop == Stop::Toolbar) {
      QWidget* stop = b->tbToolBar->widgetForAction(b->toolButton("Stop"));
      QTest::mouseClick(b->windowHandle(), Qt::LeftButton, {}, stop->mapTo(b, stop->rect().center()));
    } else {
      pressKey(b, Qt::Key_Escape);
    }
    ASSERT_TRUE(waitFor([&] { return !b->isBusy(); }, 2000));
    EXPECT_EQ(b->shownPage(), QUrl(site.url(lotA)));

    const QImage picture = solidPicture(QColor(40 + 50 * n, 60, 150), 100 + n, 80);
    const size_t fetches = site.fetched().size();
    {
      bool driven = false;
      SheetDriver driver({[&](frmZQ* f) {
        driven = true;
        ASSERT_EQ(site.fetched().size(), fetches + 1);
        EXPECT_EQ(site.fetched().back(), lotA);
        expectLotStored(f, "10234", picture);
      }});
      clipboard()->setImage(picture);
      ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 8000));
      EXPECT_TRUE(driven);
    }
    EXPECT_TRUE(boxes_.calls.empty());

    // The next lot, by its address and Enter: no sheet.
    {
      SheetDriver none({[&](frmZQ*) { ADD_FAILURE() << "a sheet opened for the next lot"; }});
      const int loads = static_cast<int>(loads_->count());
      typeAddress(b, site.url("/shosai.asp?no=2"));
      pressKey(b, Qt::Key_Return);
      ASSERT_TRUE(loaded(b, loads + 1, "no=2"));
      QTest::qWait(400);
      EXPECT_EQ(none.driven(), 0u);
    }
    EXPECT_EQ(site.fetched().size(), fetches + 1);
    // Back to lot A for the next case.
    const int loads = static_cast<int>(loads_->count());
    typeAddress(b, site.url("/shosai.asp?no=1"));
    pressKey(b, Qt::Key_Return);
    ASSERT_TRUE(loaded(b, loads + 1, "no=1"));
    ++n;
  }
}

// An address typed into the box and not opened is not what a capture or the
// button reads: both read the lot the view shows.
TEST_F(BrowserRoad, AnAddressTypedAndNotOpenedIsNotRead) {
  ShownSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/shosai.asp?no=1").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "no=1"));
  typeAddress(b, site.url("/shosai.asp?no=2"));
  const QImage picture = solidPicture(QColor(150, 90, 20), 110, 70);
  bool driven = false;
  SheetDriver driver({[&](frmZQ* f) {
    driven = true;
    EXPECT_EQ(site.fetched(), std::vector<std::string>{"/shosai.asp?no=1"});
    expectLotStored(f, "10234", picture);
  }});
  clipboard()->setImage(picture);
  ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 15000));
  EXPECT_TRUE(driven);
  EXPECT_EQ(b->cboAddress->currentText(), site.url("/shosai.asp?no=2"));  // left as typed

  ModuleZQ::puf_ClearZQData();
  ASSERT_TRUE(b->Command1->isEnabled());
  clickOn(b->Command1);
  EXPECT_EQ(MitsumoriRec.見積.出品NO, "10234");
  EXPECT_EQ(site.fetched().back(), "/shosai.asp?no=1");
  EXPECT_TRUE(boxes_.calls.empty());
}

// The button follows the page shown, not the address box: typing while a
// lot page is shown, with a start page that is no lot page in the list (the
// box completes "h" inline to it), keeps the button enabled, and its click
// fetches the lot shown. Only a committed navigation moves it: the start
// page chosen from the list and opened disables it.
TEST_F(BrowserRoad, TypingInTheAddressBoxLeavesTheButtonToThePageShown) {
  ShownSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/menu").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "/menu"));
  ASSERT_EQ(b->cboAddress->count(), 1);  // the start page
  EXPECT_FALSE(b->Command1->isEnabled());
  clickOn(b->brwWebBrowser, elementRect(b->brwWebBrowser, "link").center());
  ASSERT_TRUE(loaded(b, 2, "/shosai.asp?no=1"));
  ASSERT_TRUE(b->Command1->isEnabled());
  for (const char* typed : {"h", "http://127.0.0.1", "x"}) {
    SCOPED_TRACE(typed);
    clickOn(b->cboAddress->lineEdit());
    pressKey(b, Qt::Key_A, Qt::ControlModifier);
    pressKey(b, Qt::Key_Delete);
    typeText(b, QString::fromLatin1(typed));
    EXPECT_TRUE(b->Command1->isEnabled()) << b->cboAddress->currentText().toStdString();
    EXPECT_EQ(b->NowURL().toStdString(), site.url("/shosai.asp?no=1").toStdString());
  }
  // The whole start address typed (the box now names a listed entry).
  clickOn(b->cboAddress->lineEdit());
  pressKey(b, Qt::Key_A, Qt::ControlModifier);
  pressKey(b, Qt::Key_Delete);
  typeText(b, site.url("/menu"));
  EXPECT_TRUE(b->Command1->isEnabled());
  ModuleZQ::puf_ClearZQData();
  clickOn(b->Command1);
  EXPECT_EQ(MitsumoriRec.見積.出品NO, "10234");
  EXPECT_EQ(site.fetched(), std::vector<std::string>{"/shosai.asp?no=1"});
  EXPECT_TRUE(boxes_.calls.empty());
  // Enter opens it: now the page shown is no lot page.
  clickOn(b->cboAddress->lineEdit());
  pressKey(b, Qt::Key_Return);
  ASSERT_TRUE(loaded(b, 3, "/menu"));
  EXPECT_FALSE(b->Command1->isEnabled());
  EXPECT_EQ(b->NowURL(), site.url("/menu"));
}

// A page whose load failed (nothing listens at its address) is the page
// shown: a copy there is captured at once against it, and its fetch, which
// reads that address anew, fails: the message, then the sheet with the
// picture and no lot (nothing of the lot shown before).
TEST_F(BrowserRoad, ACopyOnAPageWhoseLoadFailedIsCapturedAtOnce) {
  ShownSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/shosai.asp?no=1").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "no=1"));
  clickOn(b->Command1);  // the record holds lot A
  ASSERT_EQ(MitsumoriRec.見積.出品NO, "10234");
  const QString dead =
      QStringLiteral("http://127.0.0.1:%1/shosai.asp?no=9").arg(LocalHttpServer::unusedPort());
  typeAddress(b, dead);
  pressKey(b, Qt::Key_Return);
  ASSERT_TRUE(loaded(b, 2, "no=9"));
  EXPECT_EQ(b->shownPage(), QUrl(dead));
  const QImage picture = solidPicture(QColor(90, 20, 150), 70, 50);
  bool driven = false;
  SheetDriver driver({[&](frmZQ* f) {
    driven = true;
    expectFailedFetchSheet(boxes_, f);
    EXPECT_EQ(f->Pic[1]->picture().size(), picture.size());
    EXPECT_EQ(site.fetched(), std::vector<std::string>{"/shosai.asp?no=1"});  // the button's only
  }});
  clipboard()->setImage(picture);
  ASSERT_TRUE(waitFor([&] { return driver.driven() == 1 && !b->isCapturing(); }, 8000));
  EXPECT_TRUE(driven);
}

// A picture copied while a sheet is open waits, judged against the page it
// was copied on: when the page has meanwhile gone on to another lot by
// itself, it is refused with a message once the sheet has closed. A copy
// after that goes with the lot now shown.
TEST_F(BrowserRoad, AnOfferThatWaitedWhileThePageWentOnIsRefused) {
  ShownSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/shosai.asp?no=1").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "no=1"));
  const QImage first = solidPicture(QColor(200, 30, 30), 90, 60);
  const QImage waiting = solidPicture(QColor(30, 200, 30), 80, 60);
  const QImage third = solidPicture(QColor(30, 30, 200), 70, 60);
  SheetDriver driver({
      [&](frmZQ* f) {
        EXPECT_EQ(f->Lbl_Nay[0]->text(), "10234");
        clipboard()->setImage(waiting);  // on lot A
        QTest::qWait(300);
        // The page's own script opens lot B.
        b->brwWebBrowser->page()->runJavaScript(QStringLiteral("location.href = '/shosai.asp?no=2';"));
        EXPECT_TRUE(
            waitFor([&] { return !b->isBusy() && b->brwWebBrowser->url().toString().contains("no=2"); }));
        EXPECT_TRUE(boxes_.calls.empty());
        EXPECT_TRUE(clipboardHasImage());
      },
      [&](frmZQ* f) { expectLotStored(f, "10088", third); },
  });
  clipboard()->setImage(first);
  ASSERT_TRUE(waitFor([&] { return !boxes_.calls.empty(); }, 15000));
  QTest::qWait(400);
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, frmBrowser::kPageChangedMessage);
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
  EXPECT_EQ(driver.driven(), 1u);
  EXPECT_EQ(site.fetched(), std::vector<std::string>{"/shosai.asp?no=1"});

  clipboard()->setImage(third);
  ASSERT_TRUE(waitFor([&] { return driver.driven() == 2 && !b->isCapturing(); }, 15000));
  EXPECT_EQ(site.fetched().back(), "/shosai.asp?no=2");
  EXPECT_EQ(boxes_.calls.size(), 1u);
}

// The page's context menu, opened by the mouse on the text, a link and a
// picture, holds only what a dealer uses; "リンクを開く" opens the link in
// the same view.
TEST_F(BrowserRoad, ThePageMenuHoldsWhatADealerUses) {
  ShownSite site;
  qputenv("LOTSCOPE_START_URL", site.url("/menu").toUtf8());
  frmBrowser* b = openBrowser();
  ASSERT_TRUE(loaded(b, 1, "/menu"));
  QWebEngineView* view = b->brwWebBrowser;
  const auto where = [&](const char* id) { return elementRect(view, QLatin1String(id)); };
  bool complete = false;
  ASSERT_TRUE(waitFor(
      [&] {
        view->page()->runJavaScript(QStringLiteral("document.getElementById('car').complete"),
                                    [&](const QVariant& v) { complete = v.toBool(); });
        return complete;
      },
      5000));
  const struct {
    const char* name;
    QPoint at;
    QStringList entries;
  } cases[] = {
      {"page",
       QPoint(b->brwWebBrowser->width() - 20, b->brwWebBrowser->height() - 20),
       {S("戻る"), S("進む"), S("再読み込み")}},
      {"text", where("text").center(), {S("戻る"), S("進む"), S("再読み込み")}},
      {"picture",
       where("car").center(),
       {S("戻る"), S("進む"), S("再読み込み"), S("画像をコピー"), S("画像のアドレスをコピー")}},
      {"link",
       where("link").center(),
       {S("戻る"), S("進む"), S("再読み込み"), S("リンクを開く"), S("リンクのアドレスをコピー")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QMenu* menu = pageMenuAt(view, c.at);
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isVisible()) entries << a->text();
    EXPECT_EQ(entries, c.entries) << entries.join(',').toStdString();
    if (!clickEntry(menu, S("リンクを開く")))
      QTest::keyClick(menu->windowHandle() ? menu->windowHandle() : b->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !QApplication::activePopupWidget(); }, 2000));
  }
  // The link opened in the view itself.
  ASSERT_TRUE(loaded(b, 2, "/shosai.asp?no=1"));
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QWebEngineView*>(w), nullptr);
}

}  // namespace
