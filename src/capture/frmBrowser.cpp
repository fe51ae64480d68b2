#include "capture/frmBrowser.h"

#include "capture/BrowserProfile.h"
#include "capture/FetchProgress.h"
#include "capture/frmBrowserCapture.h"
#include "core/ModuleZQ.h"
#include "core/frmZQ見積Menu.h"
#include "estimate/frmZQ.h"
#include "platform/formkit.h"
#include "platform/guard.h"
#include "platform/msgbox.h"
#include "platform/picture.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QScopedValueRollback>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

using ModuleZQ::MitsumoriRec;

namespace {

// A page that opens the links meant for a new window in itself.
class SameViewPage : public QWebEnginePage {
 public:
  SameViewPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

 protected:
  QWebEnginePage* createWindow(WebWindowType) override { return this; }
};

// The page's actions in Japanese (no Japanese catalogue of the browser
// engine ships). The context menu sets the captions of play/pause and
// mute itself, by the media's state: they are set again as it opens.
const char* webActionCaption(QWebEnginePage::WebAction a) {
  using P = QWebEnginePage;
  switch (a) {
    case P::Back:
      return "戻る";
    case P::Forward:
      return "進む";
    case P::Stop:
      return "中止";
    case P::Reload:
      return "再読み込み";
    case P::Cut:
      return "切り取り";
    case P::Copy:
      return "コピー";
    case P::Paste:
      return "貼り付け";
    case P::Undo:
      return "元に戻す";
    case P::Redo:
      return "やり直し";
    case P::SelectAll:
      return "すべて選択";
    case P::ReloadAndBypassCache:
      return "キャッシュを使わずに再読み込み";
    case P::PasteAndMatchStyle:
      return "書式なしで貼り付け";
    case P::OpenLinkInThisWindow:
      return "リンクを開く";
    case P::OpenLinkInNewWindow:
      return "リンクを新しいウィンドウで開く";
    case P::OpenLinkInNewTab:
      return "リンクを新しいタブで開く";
    case P::CopyLinkToClipboard:
      return "リンクのアドレスをコピー";
    case P::DownloadLinkToDisk:
      return "リンク先を保存";
    case P::CopyImageToClipboard:
      return "画像をコピー";
    case P::CopyImageUrlToClipboard:
      return "画像のアドレスをコピー";
    case P::DownloadImageToDisk:
      return "画像を保存";
    case P::CopyMediaUrlToClipboard:
      return "メディアのアドレスをコピー";
    case P::ToggleMediaControls:
      return "コントロールを表示";
    case P::ToggleMediaLoop:
      return "ループ再生";
    case P::ToggleMediaPlayPause:
      return "再生/一時停止";
    case P::ToggleMediaMute:
      return "ミュート";
    case P::DownloadMediaToDisk:
      return "メディアを保存";
    case P::InspectElement:
      return "要素を調査";
    case P::ExitFullScreen:
      return "全画面表示を終了";
    case P::RequestClose:
      return "閉じる";
    case P::Unselect:
      return "選択を解除";
    case P::SavePage:
      return "名前を付けて保存";
    case P::OpenLinkInNewBackgroundTab:
      return "リンクを新しいタブで開く（後ろに）";
    case P::ViewSource:
      return "ソースを表示";
    case P::ToggleBold:
      return "太字";
    case P::ToggleItalic:
      return "斜体";
    case P::ToggleUnderline:
      return "下線";
    case P::ToggleStrikethrough:
      return "取り消し線";
    case P::AlignLeft:
      return "左揃え";
    case P::AlignCenter:
      return "中央揃え";
    case P::AlignRight:
      return "右揃え";
    case P::AlignJustified:
      return "両端揃え";
    case P::Indent:
      return "インデントを増やす";
    case P::Outdent:
      return "インデントを減らす";
    case P::InsertOrderedList:
      return "番号付きリスト";
    case P::InsertUnorderedList:
      return "箇条書き";
    case P::NoWebAction:
    case P::WebActionCount:
      break;
  }
  return nullptr;
}

// Sets the Japanese caption of each of the page's actions.
void setPageCaptions(QWebEnginePage* page) {
  for (int i = 0; i < QWebEnginePage::WebActionCount; ++i) {
    const auto a = static_cast<QWebEnginePage::WebAction>(i);
    if (const char* caption = webActionCaption(a)) page->action(a)->setText(QString::fromUtf8(caption));
  }
}

// The entries of the page's context menu: what a dealer uses on a lot
// page. The engine's other entries (view the source, save the page, a
// picture or a link's target, inspect, open in a new window, media
// controls) lead nowhere in this program and are left out.
constexpr QWebEnginePage::WebAction kMenuActions[] = {
    QWebEnginePage::Back,
    QWebEnginePage::Forward,
    QWebEnginePage::Reload,
    QWebEnginePage::Cut,
    QWebEnginePage::Copy,
    QWebEnginePage::Paste,
    QWebEnginePage::SelectAll,
    QWebEnginePage::CopyImageToClipboard,
    QWebEnginePage::CopyImageUrlToClipboard,
    QWebEnginePage::CopyLinkToClipboard,
    QWebEnginePage::OpenLinkInThisWindow,
};

// Drops the separators at either end of the menu and those that follow
// another.
void tidySeparators(QMenu* menu) {
  bool previousSeparator = true;  // nothing before the first entry
  QAction* last = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() && previousSeparator) {
      menu->removeAction(a);
      continue;
    }
    previousSeparator = a->isSeparator();
    last = a;
  }
  if (last && last->isSeparator()) menu->removeAction(last);
}

// The page view: its context menu in Japanese, with the entries of
// kMenuActions only. Its "画像をコピー" names the picture it was opened on:
// the entry hands that picture's address to copyPicture (once the menu has
// closed), for the addresses the capture reads itself.
class PageView : public QWebEngineView {
 public:
  using QWebEngineView::QWebEngineView;
  std::function<void(const QUrl&)> copyPicture;

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override {
    QMenu* menu = createStandardContextMenu();
    menu->setObjectName(QStringLiteral("pageMenu"));
    if (QWebEnginePage* p = page()) {
      setPageCaptions(p);
      QList<QAction*> kept;
      for (const QWebEnginePage::WebAction a : kMenuActions) kept.append(p->action(a));
      for (QAction* a : menu->actions())
        if (!a->isSeparator() && !kept.contains(a)) menu->removeAction(a);
      // On a link: open it here (the view has no other window or tab).
      const QWebEngineContextMenuRequest* r = lastContextMenuRequest();
      QAction* open = p->action(QWebEnginePage::OpenLinkInThisWindow);
      if (r && r->linkUrl().isValid() && !menu->actions().contains(open)) {
        QAction* copyLink = p->action(QWebEnginePage::CopyLinkToClipboard);
        menu->insertAction(menu->actions().contains(copyLink) ? copyLink : nullptr, open);
      }
      QAction* copyImage = p->action(QWebEnginePage::CopyImageToClipboard);
      if (r && copyPicture && menu->actions().contains(copyImage) &&
          r->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage &&
          PictureOffer::readsAt(r->mediaUrl(), p->url())) {
        auto* own = new QAction(copyImage->text(), menu);
        own->setObjectName(QStringLiteral("copyPicture"));
        const QUrl address = r->mediaUrl();
        connect(own, &QAction::triggered, this, [this, address] {
          QTimer::singleShot(0, this, [this, address] {
            if (copyPicture) copyPicture(address);
          });
        });
        menu->insertAction(copyImage, own);
        menu->removeAction(copyImage);
      }
      tidySeparators(menu);
    }
    menu->popup(e->globalPos());
  }
};

frmBrowser::SheetShower& sheetShower() {
  static frmBrowser::SheetShower shower;
  return shower;
}

struct ToolKey {
  const char* key;
  const char* caption;
  QStyle::StandardPixmap icon;
};
const ToolKey kToolKeys[] = {
    {"Back", "戻る", QStyle::SP_ArrowBack},     {"Forward", "進む", QStyle::SP_ArrowForward},
    {"Stop", "中止", QStyle::SP_BrowserStop},   {"Refresh", "更新", QStyle::SP_BrowserReload},
    {"Home", "ホーム", QStyle::SP_DirHomeIcon}, {"Search", "検索", QStyle::SP_FileDialogContentsView},
};

const QString kCaption = QStringLiteral("ブラウザ");

// The address bar (twips): the address box, the button, then the hint up to
// the window's right edge.
constexpr double kBarHeight = 800;
constexpr double kButtonLeft = 7150;
constexpr double kHintLeft = 9250;
// The hint's smallest font (points) when it has to shrink to be read whole.
constexpr double kHintMinPoints = 7;

// The label's font, from the form's own size down, at the largest size at
// which its wrapped text fits the label.
void fitText(QLabel* label, const QFont& base) {
  QFont f = base;
  const QRect room(QPoint(0, 0), label->contentsRect().size());
  double pt = base.pointSizeF() > 0 ? base.pointSizeF() : 9;
  for (;; pt -= 0.5) {
    f.setPointSizeF(pt);
    const QRect need = QFontMetrics(f).boundingRect(room, Qt::TextWordWrap, label->text());
    if (pt <= kHintMinPoints || (need.width() <= room.width() && need.height() <= room.height())) break;
  }
  label->setFont(f);
}

const char* const kHint =
    "←文字が黒くなってから、データ取得を行ってください。黒くならない場合には、"
    "WEBの前の画面に戻って、再度行ってください。";

}  // namespace

// ---------------------------------------------------------------- building

frmBrowser::frmBrowser(QWidget* parent) : forms::Form(parent) {
  setObjectName("frmBrowser");
  setWindowFlags(Qt::Window);
  setWindowTitle(kCaption);
  buildToolBar();
  buildAddressBar();
  buildView();
  timTimer = new QTimer(this);
  timTimer->setObjectName("timTimer");
  timTimer->setInterval(100);
  connect(timTimer, &QTimer::timeout, this,
          [this] { ui::guarded("timTimer_Timer", [&] { timTimer_Timer(); }); });
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { clipboardChanged(); });
  // Escape stops a load wherever the focus is in the window, the page view
  // included; enabled only while a page loads.
  stopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  stopKey_->setObjectName("stopKey");
  stopKey_->setContext(Qt::WindowShortcut);
  stopKey_->setEnabled(false);
  connect(stopKey_, &QShortcut::activated, this, [this] {
    if (busy_) toolButton(QStringLiteral("Stop"))->trigger();
  });
  twips::resizeClient(this, 15000, 10200);  // fits a 1366 x 768 screen with its task bar
}

frmBrowser::~frmBrowser() {
  // The page goes before the profile.
  delete brwWebBrowser;
  brwWebBrowser = nullptr;
}

void frmBrowser::buildToolBar() {
  tbToolBar = new QToolBar(this);
  tbToolBar->setObjectName("tbToolBar");
  tbToolBar->setAccessibleName(QStringLiteral("ツールバー"));
  for (const ToolKey& t : kToolKeys) {
    const QString key = QString::fromLatin1(t.key);
    const QString caption = QString::fromUtf8(t.caption);
    QAction* a = tbToolBar->addAction(style()->standardIcon(t.icon), caption);
    a->setObjectName(key);
    a->setToolTip(caption);
    // The keys every browser knows: Alt+Left, Alt+Right, F5.
    if (key == QLatin1String("Back")) a->setShortcuts(QKeySequence::Back);
    if (key == QLatin1String("Forward")) a->setShortcuts(QKeySequence::Forward);
    if (key == QLatin1String("Refresh")) a->setShortcuts(QKeySequence::Refresh);
    // Alt+Home goes home ("Search" goes to the same page and needs no key
    // of its own); Escape stops a load (keyPressEvent).
    if (key == QLatin1String("Home")) a->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    if (QWidget* w = tbToolBar->widgetForAction(a)) {
      w->setObjectName(QStringLiteral("tbToolBar_") + key);
      w->setAccessibleName(caption);
      w->setFocusPolicy(Qt::StrongFocus);  // every command is reachable by Tab
    }
    connect(a, &QAction::triggered, this,
            [this, key] { ui::guarded("tbToolBar_ButtonClick", [&] { tbToolBar_ButtonClick(key); }); });
  }
}

void frmBrowser::buildAddressBar() {
  picAddress = new QWidget(this);
  picAddress->setObjectName("picAddress");
  lblAddress = new QLabel(QStringLiteral("ｱﾄﾞﾚｽ(&A):"), picAddress);
  lblAddress->setObjectName("lblAddress");
  twips::place(lblAddress, 50, 30, 1500, 240);
  cboAddress = new QComboBox(picAddress);
  cboAddress->setObjectName("cboAddress");
  cboAddress->setEditable(true);
  cboAddress->setInsertPolicy(QComboBox::NoInsert);
  cboAddress->setAccessibleName(QStringLiteral("ｱﾄﾞﾚｽ"));
  lblAddress->setBuddy(cboAddress);
  twips::place(cboAddress, 50, 30 + 240 + 15, 7000, 330);
  // The button, then the hint whose arrow points at it: its caption turns
  // black when a lot page is shown.
  Command1 = formkit::button(picAddress, "Command1", QStringLiteral("車輌情報取得可能"),
                             {kButtonLeft, 240, 2000, 420});
  Command1->setEnabled(false);
  Label1 = new QLabel(QString::fromUtf8(kHint), picAddress);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Label1->setToolTip(Label1->text());
  twips::place(Label1, kHintLeft, 30, 2600, kBarHeight - 60);
  Command4 = new QPushButton(QStringLiteral("会場一覧へ"), picAddress);
  Command4->setObjectName("Command4");
  Command4->setVisible(false);
  twips::place(picAddress, 0, 0, 12000, kBarHeight);

  // Enter in the box: the combo box keeps the focus and hands the key to its
  // edit field, which reports it (a filter on the field would never see it).
  // Enter on an entry of the open list chooses it: activated, below.
  connect(cboAddress->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { ui::guarded("cboAddress_KeyPress", [&] { cboAddress_Enter(); }); });
  connect(cboAddress, &QComboBox::activated, this,
          [this] { ui::guarded("cboAddress_Click", [&] { cboAddress_Click(); }); });
  connect(Command1, &QPushButton::clicked, this,
          [this] { ui::guarded("Command1_Click", [&] { Command1_Click(); }); });
  connect(Command4, &QPushButton::clicked, this,
          [this] { ui::guarded("Command4_Click", [&] { Command4_Click(); }); });
}

void frmBrowser::buildView() {
  profile_ = BrowserProfile::profile();
  auto* view = new PageView(this);
  view->copyPicture = [this](const QUrl& address) {
    ui::guarded("CopyPagePicture", [&] { CopyPagePicture(address); });
  };
  brwWebBrowser = view;
  brwWebBrowser->setObjectName("brwWebBrowser");
  brwWebBrowser->setAccessibleName(QStringLiteral("ページ"));
  auto* page = new SameViewPage(profile_, brwWebBrowser);
  setPageCaptions(page);
  brwWebBrowser->setPage(page);
  connect(brwWebBrowser, &QWebEngineView::loadStarted, this, [this] {
    busy_ = true;
    stopKey_->setEnabled(true);
    ui::guarded("brwWebBrowser_DownloadBegin", [&] { brwWebBrowser_DownloadBegin(); });
  });
  connect(brwWebBrowser, &QWebEngineView::loadFinished, this, [this] {
    busy_ = false;
    // The page shown once a load has ended (stopped before its page came,
    // the page before it).
    settledPage_ = brwWebBrowser->url();
    stopKey_->setEnabled(false);
    ui::guarded("brwWebBrowser_DownloadComplete", [&] { brwWebBrowser_DownloadComplete(); });
  });
}

QList<HttpFetch::Cookie> frmBrowser::Cookies() const {
  QList<HttpFetch::Cookie> out;
  for (const QNetworkCookie& c : BrowserProfile::cookies())
    out.append({c.name(), c.value(), c.domain(), c.path(), c.isSecure()});
  return out;
}

QAction* frmBrowser::toolButton(const QString& key) const {
  for (QAction* a : tbToolBar->actions())
    if (a->objectName() == key) return a;
  return nullptr;
}

void frmBrowser::layoutControls() {
  const int bar = tbToolBar->sizeHint().height();
  tbToolBar->setGeometry(0, 0, width(), bar);
  const twips::Rect pa = twips::geometry(picAddress);
  const double formWidth = twips::fromPx(width());
  twips::place(picAddress, 0, twips::fromPx(bar), std::max(formWidth, pa.width), pa.height);
  // The hint takes the bar up to the right edge, whole.
  const twips::Rect hint = twips::geometry(Label1);
  twips::place(Label1, kHintLeft, hint.top, std::max(formWidth - kHintLeft - 50, 1000.0), hint.height);
  fitText(Label1, font());
  // The view fills the rest, 100 twips short of the edges.
  const double top = twips::fromPx(bar) + pa.height;
  const double w = twips::fromPx(width()) - 100;
  const double h = twips::fromPx(height()) - top - 100;
  if (w > 0 && h > 0) twips::place(brwWebBrowser, 50, top, w, h);
}

void frmBrowser::keyPressEvent(QKeyEvent* e) {
  // Escape is "Stop" while a page loads (stopKey_, which takes the key
  // before it gets here), and nothing otherwise: it does not close the
  // window.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    e->accept();
    return;
  }
  forms::Form::keyPressEvent(e);
}

void frmBrowser::resizeEvent(QResizeEvent* e) {
  forms::Form::resizeEvent(e);
  if (!isMinimized()) layoutControls();
}

// ---------------------------------------------------------------- opening

void frmBrowser::formLoad() {
  // A picture copied before the browser opened starts no capture (the
  // clear's own change is no offer; an offer that outlives it is not new).
  QGuiApplication::clipboard()->clear();
  offerPending_ = false;
  const QString start = qEnvironmentVariable("LOTSCOPE_START_URL").trimmed();
  cboAddress->setEditText(start);
  StartingAddress = cboAddress->currentText();
  layoutControls();
  timTimer->start();
  if (!StartingAddress.isEmpty()) {
    cboAddress->addItem(cboAddress->currentText());
    Navigate(StartingAddress);
  }
}

bool frmBrowser::formUnload() {
  timTimer->stop();
  // The main menu comes back, loaded anew.
  forms::FormInstance<frmZQ見積Menu>::instance()->showModeless();
  return true;
}

void frmBrowser::Navigate(const QString& address) {
  timTimer->start();
  const QString a = address.trimmed();
  if (a.isEmpty()) return;
  brwWebBrowser->setUrl(QUrl::fromUserInput(a));
}

QString frmBrowser::locationName() const {
  const QString title = brwWebBrowser->title();
  if (!title.isEmpty()) return title;
  const QString url = brwWebBrowser->url().toString();
  return url.isEmpty() ? kCaption : url;  // no page yet
}

bool frmBrowser::isListingPage(const QString& url) {
  return url.contains(QStringLiteral("shosai.asp?")) || url.contains(QStringLiteral("cardetail52.asp?"));
}

// ---------------------------------------------------------------- address box

void frmBrowser::cboAddress_Click() { Navigate(cboAddress->currentText()); }

void frmBrowser::cboAddress_Enter() { Navigate(cboAddress->currentText()); }

// ---------------------------------------------------------------- browser

void frmBrowser::brwWebBrowser_DownloadBegin() {
  const QString location = brwWebBrowser->url().toString();
  if (location.isEmpty()) return;
  cboAddress->setEditText(location);
  nowUrl_ = location;
}

void frmBrowser::brwWebBrowser_DownloadComplete() {
  setWindowTitle(locationName());
  const QString location = brwWebBrowser->url().toString();
  cboAddress->setEditText(location);
  nowUrl_ = location;
  Command1->setEnabled(isListingPage(nowUrl_));
}

void frmBrowser::tbToolBar_ButtonClick(const QString& key) {
  timTimer->start();
  if (key == QLatin1String("Back")) {
    brwWebBrowser->back();
  } else if (key == QLatin1String("Forward")) {
    brwWebBrowser->forward();
  } else if (key == QLatin1String("Refresh")) {
    brwWebBrowser->reload();
  } else if (key == QLatin1String("Home") || key == QLatin1String("Search")) {
    Navigate(StartingAddress);
  } else if (key == QLatin1String("Stop")) {
    // The tick goes on: a picture copied from the stopped page is captured
    // with that page's lot at once.
    brwWebBrowser->stop();
    setWindowTitle(locationName());
  }
}

QUrl frmBrowser::shownPage() const { return busy_ ? settledPage_ : brwWebBrowser->url(); }

void frmBrowser::Command1_Click() { fetchLot(shownPage()); }

void frmBrowser::fetchLot(const QUrl& page) {
  if (fetching_) return;
  const QScopedValueRollback<bool> fetching(fetching_, true);
  // The address and the cookies are taken now; the page loads behind the
  // modal progress window.
  frmBrowserCapture::fetchAndParse(page.toString(), Cookies(), this);
}

void frmBrowser::Command4_Click() {
  const QUrl start = QUrl::fromUserInput(StartingAddress);
  if (!start.isValid() || start.host().isEmpty()) return;
  cboAddress->setEditText(start.resolved(QUrl(QStringLiteral("/aaselect.htm"))).toString());
  StartingAddress = cboAddress->currentText();
  cboAddress->addItem(StartingAddress);
  Navigate(StartingAddress);
}

// ---------------------------------------------------------------- capture

void frmBrowser::setSheetShower(SheetShower shower) { sheetShower() = std::move(shower); }

frmBrowser::ClipboardOffer frmBrowser::clipboardOffer(const QMimeData* data) {
  return PictureOffer::read(PictureOffer::take(data));
}

const QString frmBrowser::kLoadingMessage = QStringLiteral(
    "ページの読み込み中にコピーされた画像は取り込みません。\n"
    "ページの読み込みが終わってから、もう一度画像をコピーしてください。");

QString frmBrowser::tooLargeMessage(QSize size) {
  return QStringLiteral(
             "画像が大きすぎるため取り込めません（%1 × %2 ピクセル）。\n"
             "約%3万画素までの画像をコピーしてください。")
      .arg(size.width())
      .arg(size.height())
      .arg(picture::kMaxPixels / 10000);
}

const QString frmBrowser::kCopyAgainMessage = QStringLiteral(
    "画像をコピーできませんでした。\n"
    "表示中のページで、もう一度画像をコピーしてください。");

const QString frmBrowser::kPictureProgressMessage = QStringLiteral("画像を読み込んでいます...");

const QString frmBrowser::kPageChangedMessage = QStringLiteral(
    "画像をコピーした後にページが変わったため、取り込みません。\n"
    "表示中のページで、もう一度画像をコピーしてください。");

void frmBrowser::clipboardChanged() {
  // A new offer, judged against the page shown now: whether a page loads,
  // and which page it is.
  offerPending_ = true;
  offerDuringLoad_ = busy_;
  offerPage_ = shownPage();
}

bool frmBrowser::readOffer(const PictureOffer::Source& source, ClipboardOffer& offer) {
  if (!source.decodes()) {
    offer = PictureOffer::read(source);
    return true;
  }
  auto result = std::make_shared<ClipboardOffer>();
  FetchProgress::Wait wait(kPictureProgressMessage, this, std::chrono::milliseconds(kPictureProgressAfterMs));
  const FetchProgress::Ended ended =
      wait.run([result, source](const std::atomic<bool>&) { *result = PictureOffer::read(source); });
  if (ended != FetchProgress::Ended::Done) return false;
  offer = std::move(*result);
  return true;
}

void frmBrowser::timTimer_Timer() {
  setWindowTitle(busy_ ? QStringLiteral("作業中...") : locationName());
  // One offer at a time: an offer that comes while a sheet is open, a fetch
  // of the button runs, a picture is read or a message of the capture
  // stands waits until it has ended.
  if (capturing_ || fetching_ || !offerPending_) return;
  // Each offer is looked at once, against the page it came on.
  offerPending_ = false;
  const bool duringLoad = offerDuringLoad_;
  offerDuringLoad_ = false;
  const QUrl page = offerPage_;
  const PictureOffer::Source source = PictureOffer::take(QGuiApplication::clipboard()->mimeData());
  if (source.isEmpty()) return;
  capturing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{capturing_};
  ClipboardOffer offer;
  if (!readOffer(source, offer) || offer.kind == ClipboardOffer::Kind::None) return;
  // The view went on to another page since (one that loads itself while a
  // sheet was open or the picture was read, or one opened a moment after
  // the copy).
  const bool pageChanged = shownPage() != page || brwWebBrowser->url() != page;
  if (duringLoad) {
    ui::msgBox(kLoadingMessage, ui::vbOKOnly + ui::vbExclamation);
  } else if (pageChanged) {
    ui::msgBox(kPageChangedMessage, ui::vbOKOnly + ui::vbExclamation);
  } else if (offer.kind == ClipboardOffer::Kind::TooLarge) {
    ui::msgBox(tooLargeMessage(offer.size), ui::vbOKOnly + ui::vbExclamation);
  } else {
    Capture(offer.picture, page, true);
  }
}

void frmBrowser::CopyPagePicture(const QUrl& address) {
  const auto copyAgain = [] { ui::msgBox(kCopyAgainMessage, ui::vbOKOnly + ui::vbExclamation); };
  // A sheet, a fetch or a message stands: the page's menu cannot be reached
  // then; should it be, the copy is not taken.
  if (capturing_ || fetching_) {
    copyAgain();
    return;
  }
  capturing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{capturing_};
  // The page the copy was made on, once its load has ended.
  const QUrl page = shownPage();
  const auto stillShown = [&] { return !busy_ && shownPage() == page && brwWebBrowser->url() == page; };
  if (!stillShown()) {
    copyAgain();
    return;
  }
  auto result = std::make_shared<ClipboardOffer>();
  FetchProgress::Ended ended;
  {
    FetchProgress::Wait wait(kPictureProgressMessage, this,
                             std::chrono::milliseconds(kPictureProgressAfterMs));
    // A navigation ends the read: the picture would come for a page no
    // longer shown.
    const QMetaObject::Connection started =
        connect(brwWebBrowser, &QWebEngineView::loadStarted, this, [&wait] { wait.cancel(); });
    const QMetaObject::Connection moved =
        connect(brwWebBrowser, &QWebEngineView::urlChanged, this, [&wait, page](const QUrl& u) {
          if (u != page) wait.cancel();
        });
    ended = wait.run([result, address, cookies = Cookies(), agent = profile_->httpUserAgent().toUtf8(),
                      page](const std::atomic<bool>& abort) {
      *result = PictureOffer::readAt(address, cookies, agent, page, abort);
    });
    disconnect(started);
    disconnect(moved);
  }
  if (ended != FetchProgress::Ended::Done || !stillShown() || result->kind == ClipboardOffer::Kind::None) {
    copyAgain();
  } else if (result->kind == ClipboardOffer::Kind::TooLarge) {
    ui::msgBox(tooLargeMessage(result->size), ui::vbOKOnly + ui::vbExclamation);
  } else {
    const QImage picture = std::move(result->picture);
    result.reset();
    Capture(picture, page, false);
  }
}

void frmBrowser::Capture(const QImage& picture, const QUrl& page, bool fromClipboard) {
  frmZQ* sheet = forms::FormInstance<frmZQ>::instance();
  sheet->load();  // takes the number
  if (sheet->isUnloaded()) return;
  // The picture as it came, and stretched over the whole box.
  sheet->Pic[1]->setPicture(picture);
  const twips::Rect box = twips::geometry(sheet->Pic[0]);
  sheet->Pic[0]->clearSurface();
  sheet->Pic[0]->paintOn([&](QPainter& p) { p.drawImage(QRectF(0, 0, box.width, box.height), picture); });
  if (fromClipboard) {
    // The offer is taken: the clear's own change is no offer (and when the
    // clear does not take, the offer is not new).
    QGuiApplication::clipboard()->clear();
    offerPending_ = false;
  }
  fetchLot(page);
  ZQ画面Set(*sheet);
  if (const SheetShower& show = sheetShower())
    show(*sheet);
  else
    sheet->showModal();
}

void frmBrowser::ZQ画面Set(frmZQ& sheet) {
  sheet.showLotLabels();
  const auto& m = MitsumoriRec.見積;
  const auto number = [](QString s) {
    s.remove(QLatin1Char('\\'));
    s.remove(QLatin1Char(','));
    return vb::Val(s);
  };
  sheet.ImN[0]->setValue(number(m.スタート価格));
  sheet.ImN[1]->setValue(number(m.最終価格));
}
