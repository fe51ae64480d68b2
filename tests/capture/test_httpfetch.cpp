// The lot-page fetch against a local HTTP server, and the fetch-and-parse
// entry of the browser form: off the window's thread behind its progress
// window, ended by "中止", and through the environment's proxy.
#include "capture/FetchProgress.h"
#include "capture/HttpFetch.h"
#include "capture/frmBrowserCapture.h"
#include "core/ModuleZQ.h"
#include "estimate/frmZQ.h"
#include "input_support.h"
#include "platform/database.h"
#include "fetch_progress_support.h"
#include "local_http_server.h"
#include "platform/sjis.h"
#include "sample_lot_page.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <chrono>
#include <new>
#include <gtest/gtest.h>
#include <thread>

using testing_support::FetchProgressDriver;
using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LocalHttpServer;
using testing_support::MsgBoxRecorder;
using testing_support::Q;
using testing_support::S;

namespace {

// The sample lot page: Shift-JIS bytes with CR LF line ends.
QByteArray lotPageBytes() { return sample_lot::page(); }

// The lot page with its last row pushed beyond the first 14,095 bytes.
QByteArray longLotPage() { return sample_lot::page(20000); }

HttpResponse ok(const QByteArray& body) {
  HttpResponse r;
  r.headers = {{"Content-Type", "text/html; charset=Shift_JIS"}};
  r.body = body;
  return r;
}

HttpResponse route(const HttpRequest& req) {
  if (req.path == "/lot") return ok(lotPageBytes());
  if (req.path == "/long") return ok(longLotPage());
  if (req.path == "/empty") return ok(QByteArray());
  if (req.path == "/login")
    return ok(QByteArrayLiteral("<html><body><form>ID <input name=id></form></body></html>"));
  if (req.path == "/error") {
    HttpResponse r = ok(lotPageBytes());
    r.status = 500;
    r.reason = "Internal Server Error";
    return r;
  }
  if (req.path == "/huge") return ok(QByteArray(5 * 1024 * 1024, 'a'));
  if (req.path == "/redirect") {
    HttpResponse r;
    r.status = 302;
    r.reason = "Found";
    r.headers = {{"Location", "/lot"}, {"Set-Cookie", "fromredirect=1; Path=/"}};
    return r;
  }
  HttpResponse r = ok(lotPageBytes());
  r.status = 404;
  r.reason = "Not Found";
  return r;
}

// Every text member of the lot part of the record.
void expectLotRecord(const char* context) {
  SCOPED_TRACE(context);
  const auto& m = ModuleZQ::MitsumoriRec.見積;
  EXPECT_EQ(m.第回, S("1234回"));
  EXPECT_EQ(m.開催日, S("2005/05/17"));
  EXPECT_EQ(m.会場, S("会場Ａ"));
  EXPECT_EQ(m.会場住所, S("東京都○○区"));
  EXPECT_EQ(m.メーカー, S("メーカーＡ"));
  EXPECT_EQ(m.出品NO, S("10234"));
  EXPECT_EQ(m.受付終了時間, S("14:30"));
  EXPECT_EQ(m.落札結果, S("流札"));
  EXPECT_EQ(m.スタート価格, S("850000"));
  EXPECT_EQ(m.最終価格, S("920000"));
  EXPECT_EQ(m.評価点, S("4.5"));
  EXPECT_EQ(m.年式, S("H15年"));
  EXPECT_EQ(m.車名, S("車名Ａ２ワゴン"));
  EXPECT_EQ(m.グレード, S("XGエディション"));
  EXPECT_EQ(m.排気量, S("1500cc"));
  EXPECT_EQ(m.型式, S("XX-ABC123G"));
  EXPECT_EQ(m.車検, S("H18年5月"));
  EXPECT_EQ(m.走行, S("45,000km"));
  EXPECT_EQ(m.シフト, S("FAT"));
  EXPECT_EQ(m.冷房, S("AAC"));
  EXPECT_EQ(m.装備, S("PSPWAB"));
  EXPECT_EQ(m.色, S("シルバー　メタリック"));
  EXPECT_EQ(m.燃料, S("ガソリン"));
}

class FetchAndParseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(lotPageBytes().isEmpty());
    ModuleZQ::puf_ClearZQData();
    ModuleZQ::MitsumoriRec.見積.車名 = S("前の車");
    ModuleZQ::MitsumoriRec.見積.見積スタート価格 = 777;
  }
  void TearDown() override {
    HttpFetch::setStartFailureForTesting(false);
    HttpFetch::setBodyErrorForTesting(nullptr);
  }
  LocalHttpServer server{route};
  MsgBoxRecorder boxes;
};

// The progress windows that exist (shown or not yet deleted).
int progressWindows() {
  testing_support::flushDeletes();
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (dynamic_cast<frmFetchProgress*>(w)) ++n;
  return n;
}

TEST_F(FetchAndParseTest, ShiftJisPageWithCrLfFillsTheRecord) {
  const frmBrowserCapture::FetchResult r = frmBrowserCapture::fetchAndParse(Q(server.url("/lot")));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(progressWindows(), 0);  // it came and went by itself
  expectLotRecord("lot page");
  // The record was reset before the parse: numbers too.
  EXPECT_EQ(ModuleZQ::MitsumoriRec.見積.見積スタート価格, 0);
  EXPECT_EQ(ModuleZQ::MitsumoriRec.税金.消費税率, 5);
  EXPECT_TRUE(r.RText.contains(S("開催オークション")));
  EXPECT_TRUE(r.RText.contains(QStringLiteral("\r\n")));
  EXPECT_TRUE(boxes.calls.empty());
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].headers.at("user-agent"), "GetHtml");
}

TEST_F(FetchAndParseTest, PageLongerThanTheOldBufferIsReadToItsLastLabel) {
  ASSERT_GT(longLotPage().size(), 14095 + 1000);
  EXPECT_TRUE(frmBrowserCapture::fetchAndParse(Q(server.url("/long"))).ok);
  expectLotRecord("long page");
}

TEST_F(FetchAndParseTest, RedirectIsFollowedAndKeepsCookiesItSets) {
  const HttpFetch::Result r = HttpFetch::fetch(Q(server.url("/redirect")));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 200);
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].path, "/lot");
  EXPECT_EQ(reqs[1].headers.count("cookie") ? reqs[1].headers.at("cookie") : "", "fromredirect=1");

  EXPECT_TRUE(frmBrowserCapture::fetchAndParse(Q(server.url("/redirect"))).ok);
  expectLotRecord("redirected page");
}

// The one message of a failed fetch.
void expectFetchFailedMessage(const std::vector<ui::MsgBoxCall>& calls) {
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, S("車輌情報を取得できませんでした。"));
  EXPECT_EQ(calls[0].text, frmBrowserCapture::kFetchFailedMessage);
  EXPECT_EQ(calls[0].icon, ui::vbExclamation);
  EXPECT_EQ(calls[0].buttons, ui::vbOKOnly);
  EXPECT_EQ(calls[0].title, ui::appTitle());
}

// The record after a failed fetch: reset, nothing of the lot before it;
// no page text in the fetch's result.
void expectResetRecord(const frmBrowserCapture::FetchResult& r) {
  EXPECT_TRUE(ModuleZQ::MitsumoriRec.見積.車名.isEmpty());
  EXPECT_EQ(ModuleZQ::MitsumoriRec.見積.見積スタート価格, 0);
  EXPECT_EQ(ModuleZQ::MitsumoriRec.税金.消費税率, 5);
  EXPECT_TRUE(r.RText.isEmpty());
}

// A fetch fails when the transfer fails, when the server answers with a
// status other than 2xx (whatever the body holds), or when the page holds no
// lot (a login or error page). Each resets the record and says so once.
TEST_F(FetchAndParseTest, FailedFetchResetsTheRecordAndSaysSo) {
  const std::string dead = "http://127.0.0.1:" + std::to_string(LocalHttpServer::unusedPort()) + "/lot";
  struct Case {
    const char* name;
    QString url;
    bool reachesServer;
  } cases[] = {
      {"nothing listens", Q(dead), false},
      {"file scheme", QStringLiteral("file:///etc/hostname"), false},
      {"ftp scheme", Q("ftp://127.0.0.1:" + std::to_string(server.port()) + "/lot"), false},
      {"empty address", QString(), false},
      {"404 with a lot page body", Q(server.url("/nothing-here")), true},
      {"500 with a lot page body", Q(server.url("/error")), true},
      {"login page", Q(server.url("/login")), true},
      {"empty page", Q(server.url("/empty")), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleZQ::MitsumoriRec.見積.車名 = S("前の車");
    ModuleZQ::MitsumoriRec.見積.見積スタート価格 = 777;
    boxes.calls.clear();
    const size_t before = server.requests().size();
    const frmBrowserCapture::FetchResult r = frmBrowserCapture::fetchAndParse(c.url);
    EXPECT_FALSE(r.ok);
    expectResetRecord(r);
    expectFetchFailedMessage(boxes.calls);
    EXPECT_EQ(server.requests().size(), before + (c.reachesServer ? 1u : 0u));
  }
  // The transfer failures themselves, as the fetch tells them.
  for (const QString& url : {Q(dead), QStringLiteral("file:///etc/hostname"), QString()}) {
    const HttpFetch::Result r = HttpFetch::fetch(url);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.libraryFailed);
    EXPECT_FALSE(r.error.isEmpty());
  }
  const HttpFetch::Result notFound = HttpFetch::fetch(Q(server.url("/nothing-here")));
  EXPECT_TRUE(notFound.ok);
  EXPECT_EQ(notFound.status, 404);
}

// The company's rate (10 stored by the settings) is the rate of the new
// estimate a fetch makes, also of the empty one after a failed fetch, and
// the sheet's lines tax at it.
TEST(FetchAndParseRate, ANewEstimateTakesTheCompanysRateAlsoAfterAFailedFetch) {
  testing_support::TempProgramDir dir;
  for (const char* name : {"ZQD97", "Tovra", "Zei"}) dir.createDatabase(QString::fromLatin1(name));
  {
    db::Database d(dir.file("Tovra.db"));
    d.exec("INSERT INTO \"T_基本設定\" (\"中古車消費税\") VALUES (10)");
  }
  LocalHttpServer server{route};
  MsgBoxRecorder boxes;
  ModuleZQ::MitsumoriRec.税金.消費税率 = 5;
  EXPECT_TRUE(frmBrowserCapture::fetchAndParse(Q(server.url("/lot"))).ok);
  EXPECT_EQ(ModuleZQ::MitsumoriRec.税金.消費税率, 10);
  ModuleZQ::MitsumoriRec.税金.消費税率 = 5;
  EXPECT_FALSE(frmBrowserCapture::fetchAndParse(Q(server.url("/login"))).ok);
  expectFetchFailedMessage(boxes.calls);
  EXPECT_EQ(ModuleZQ::MitsumoriRec.税金.消費税率, 10);

  // The empty estimate's sheet: the vehicle's line taxes at 10 %.
  boxes.calls.clear();
  frmZQ* f = forms::FormInstance<frmZQ>::instance();
  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  testing_support::clickOn(f->ImNM[2]);
  ASSERT_TRUE(f->ImNM[2]->hasFocus());
  testing_support::pressKey(f, Qt::Key_A, Qt::ControlModifier);
  testing_support::typeText(f, "100000");
  testing_support::pressKey(f, Qt::Key_Tab);
  EXPECT_EQ(f->ImNSZ[2]->value(), 10000);
  EXPECT_TRUE(boxes.calls.empty());
  forms::FormInstance<frmZQ>::unload();
  testing_support::flushDeletes();
}

TEST_F(FetchAndParseTest, LibraryThatCannotStartShowsItsMessage) {
  HttpFetch::setStartFailureForTesting(true);
  const frmBrowserCapture::FetchResult r = frmBrowserCapture::fetchAndParse(Q(server.url("/lot")));
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(boxes.calls.size(), 2u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Not Seesstion Exit"));
  EXPECT_EQ(boxes.calls[0].icon, ui::vbInformation);
  EXPECT_EQ(boxes.calls[0].buttons, ui::vbOKOnly);
  EXPECT_EQ(boxes.calls[0].title, ui::appTitle());
  expectFetchFailedMessage({boxes.calls[1]});
  expectResetRecord(r);
  EXPECT_TRUE(server.requests().empty());
}

// An error raised while the body comes in (inside the HTTP library's
// callback, on the fetch's thread) ends the transfer and is thrown again from
// the fetch; the fetch behind the progress window keeps it in a failed result
// and closes the window; the parse reports it as a handler's error (its own
// text when written for the user), then as a failed fetch.
TEST_F(FetchAndParseTest, AnErrorDuringTheFetchIsReportedAsAFailedFetch) {
  const std::string url = server.url("/lot");
  HttpFetch::setBodyErrorForTesting(std::make_exception_ptr(std::bad_alloc()));
  EXPECT_THROW(HttpFetch::fetch(Q(url)), std::bad_alloc);
  const HttpFetch::Result r = FetchProgress::fetch(Q(url), {});
  EXPECT_FALSE(r.ok);
  ASSERT_TRUE(r.exception);
  EXPECT_THROW(std::rethrow_exception(r.exception), std::bad_alloc);
  EXPECT_EQ(progressWindows(), 0);
  EXPECT_TRUE(boxes.calls.empty());

  const struct {
    std::exception_ptr error;
    const char* shown;
  } cases[] = {
      {std::make_exception_ptr(std::bad_alloc()), "予期しないエラーが発生しました。"},
      {std::make_exception_ptr(sjis::ConversionUnavailable("Shift-JIS の変換を利用できません。")),
       "Shift-JIS の変換を利用できません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    boxes.calls.clear();
    ModuleZQ::MitsumoriRec.見積.車名 = S("前の車");
    HttpFetch::setBodyErrorForTesting(c.error);
    const frmBrowserCapture::FetchResult parsed = frmBrowserCapture::fetchAndParse(Q(url));
    EXPECT_FALSE(parsed.ok);
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].text,
              S("処理中にエラーが発生したため、処理を中止しました！(Command1_Click_Err)\n") + S(c.shown));
    EXPECT_EQ(boxes.calls[0].icon, ui::vbExclamation);
    expectFetchFailedMessage({boxes.calls[1]});
    expectResetRecord(parsed);
    EXPECT_EQ(progressWindows(), 0);
  }
  // The next fetch reads the page.
  HttpFetch::setBodyErrorForTesting(nullptr);
  boxes.calls.clear();
  EXPECT_TRUE(frmBrowserCapture::fetchAndParse(Q(url)).ok);
  EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(FetchAndParseTest, PageIsCutAtFourMebibytes) {
  const HttpFetch::Result r = HttpFetch::fetch(Q(server.url("/huge")));
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.truncated);
  EXPECT_EQ(r.text.size(), HttpFetch::kMaxPageBytes);
}

TEST_F(FetchAndParseTest, BrowserCookiesReachTheirHostOnly) {
  QList<HttpFetch::Cookie> cookies;
  cookies.append({"session", "abc123", QStringLiteral("127.0.0.1"), QStringLiteral("/"), false});
  cookies.append({"member", "42", QString(), QString(), false});  // host of the address
  cookies.append({"other", "x", QStringLiteral(".example.com"), QStringLiteral("/"), false});
  cookies.append({"deep", "z", QStringLiteral("127.0.0.1"), QStringLiteral("/members"), false});
  EXPECT_TRUE(frmBrowserCapture::fetchAndParse(Q(server.url("/lot")), cookies).ok);
  expectLotRecord("with cookies");
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  ASSERT_TRUE(reqs[0].headers.count("cookie"));
  const std::string cookie = reqs[0].headers.at("cookie");
  EXPECT_NE(cookie.find("session=abc123"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("member=42"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("other="), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("deep="), std::string::npos) << cookie;
}

// A site that answers after 10 s leaves the window's thread running (a
// timer keeps firing while the progress window is the active modal window)
// and "中止" ends the fetch at once as a failed fetch, whichever way it is
// pressed. The server is stopped afterwards, so nothing waits the 10 s.
TEST_F(FetchAndParseTest, SlowSiteKeepsTheWindowRunningAndStopEndsItAsAFailedFetch) {
  for (const auto how : {FetchProgressDriver::Abort::Mouse, FetchProgressDriver::Abort::Escape,
                         FetchProgressDriver::Abort::Space}) {
    SCOPED_TRACE(FetchProgressDriver::name(how));
    LocalHttpServer slow(route);
    slow.setResponseDelay(std::chrono::seconds(10));
    ModuleZQ::MitsumoriRec.見積.車名 = S("前の車");
    ModuleZQ::MitsumoriRec.見積.見積スタート価格 = 777;
    boxes.calls.clear();
    bool requested = false;
    FetchProgressDriver driver(how, {}, [&](frmFetchProgress*) {
      requested = slow.requests().size() == 1;
      EXPECT_TRUE(boxes.calls.empty());
      EXPECT_EQ(ModuleZQ::MitsumoriRec.見積.車名, S("前の車"));  // nothing written yet
    });
    QElapsedTimer t;
    t.start();
    const frmBrowserCapture::FetchResult r = frmBrowserCapture::fetchAndParse(Q(slow.url("/lot")));
    EXPECT_FALSE(r.ok);
    EXPECT_LT(t.elapsed(), 8000);  // the site answers after 10 s
    EXPECT_TRUE(driver.seen());
    EXPECT_TRUE(driver.aborted());  // after the timer kept firing
    EXPECT_TRUE(requested);
    expectResetRecord(r);
    expectFetchFailedMessage(boxes.calls);
    EXPECT_EQ(progressWindows(), 0);
    slow.stop();
  }
  // The next fetch works as before.
  boxes.calls.clear();
  EXPECT_TRUE(frmBrowserCapture::fetchAndParse(Q(server.url("/lot"))).ok);
  expectLotRecord("after a stopped fetch");
  EXPECT_TRUE(boxes.calls.empty());
}

// The abort flag, set from another thread, ends a transfer that waits for
// its answer within about a second.
TEST_F(FetchAndParseTest, AbortFlagEndsAWaitingTransfer) {
  LocalHttpServer slow(route);
  slow.setResponseDelay(std::chrono::seconds(10));
  std::atomic<bool> abort{false};
  std::thread stopper([&] {
    while (slow.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    abort = true;
  });
  QElapsedTimer t;
  t.start();
  const HttpFetch::Result r = HttpFetch::fetch(Q(slow.url("/lot")), {}, &abort);
  stopper.join();
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.aborted);
  slow.stop();
  // A flag set before the start sends nothing.
  const HttpFetch::Result early = HttpFetch::fetch(Q(server.url("/lot")), {}, &abort);
  EXPECT_TRUE(early.aborted);
  EXPECT_TRUE(server.requests().empty());
}

// The environment's proxy: http_proxy takes the fetch of a site to the
// proxy, which gets the absolute address; no_proxy (set for every test)
// keeps this machine's servers direct.
TEST_F(FetchAndParseTest, FetchGoesThroughTheProxyOfTheEnvironment) {
  const QByteArray oldProxy = qgetenv("http_proxy");
  const bool hadProxy = qEnvironmentVariableIsSet("http_proxy");
  LocalHttpServer proxy([](const HttpRequest&) { return ok(lotPageBytes()); });
  qputenv("http_proxy", QByteArray::fromStdString(proxy.url("")));
  struct Restore {
    QByteArray value;
    bool set;
    ~Restore() {
      if (set)
        qputenv("http_proxy", value);
      else
        qunsetenv("http_proxy");
    }
  } restore{oldProxy, hadProxy};

  EXPECT_TRUE(frmBrowserCapture::fetchAndParse(QStringLiteral("http://auction.example.jp/lot")).ok);
  expectLotRecord("through the proxy");
  EXPECT_TRUE(boxes.calls.empty());
  auto reqs = proxy.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].path, "http://auction.example.jp/lot");
  EXPECT_EQ(reqs[0].headers.at("host"), "auction.example.jp");
  EXPECT_EQ(reqs[0].headers.at("user-agent"), "GetHtml");

  // This machine's server is reached direct.
  EXPECT_TRUE(frmBrowserCapture::fetchAndParse(Q(server.url("/lot"))).ok);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(proxy.requests().size(), 1u);
}

TEST(HttpFetchCookieLines, MalformedCookiesAreLeftOut) {
  const QString url = QStringLiteral("https://auction.example.jp/lot?id=1");
  QList<HttpFetch::Cookie> cookies;
  cookies.append({"a", "1", QStringLiteral(".example.jp"), QString(), true});
  cookies.append({"b", "2", QString(), QStringLiteral("/lot"), false});
  cookies.append({"bad", "x\ty", QString(), QString(), false});
  cookies.append({"evil\nname", "1", QString(), QString(), false});
  cookies.append({"", "nameless", QString(), QString(), false});
  const QList<QByteArray> lines = HttpFetch::cookieLines(url, cookies);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QByteArray(".example.jp\tTRUE\t/\tTRUE\t0\ta\t1"));
  EXPECT_EQ(lines[1], QByteArray("auction.example.jp\tFALSE\t/lot\tFALSE\t0\tb\t2"));
}

}  // namespace
