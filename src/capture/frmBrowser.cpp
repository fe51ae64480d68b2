#include "capture/frmBrowser.h"

#include "capture/BrowserProfile.h"
#include "capture/frmBrowserCapture.h"
#include "core/ModuleZQ.h"
#include "core/frmZQ見積Menu.h"
#include "estimate/frmZQ.h"
#include "platform/formkit.h"
#include "platform/guard.h"
#include "platform/picture.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QScopedValueRollback>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>

using ModuleZQ::MitsumoriRec;

namespace {

// A page that opens the links meant for a new window in itself.
class SameViewPage : public QWebEnginePage {
 public:
  SameViewPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

 protected:
  QWebEnginePage* createWindow(WebWindowType) override { return this; }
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
  connect(cboAddress, &QComboBox::editTextChanged, this,
          [this] { ui::guarded("cboAddress_Change", [&] { cboAddress_Change(); }); });
  connect(Command1, &QPushButton::clicked, this,
          [this] { ui::guarded("Command1_Click", [&] { Command1_Click(); }); });
  connect(Command4, &QPushButton::clicked, this,
          [this] { ui::guarded("Command4_Click", [&] { Command4_Click(); }); });
}

void frmBrowser::buildView() {
  profile_ = BrowserProfile::profile();
  brwWebBrowser = new QWebEngineView(this);
  brwWebBrowser->setObjectName("brwWebBrowser");
  brwWebBrowser->setPage(new SameViewPage(profile_, brwWebBrowser));
  connect(brwWebBrowser, &QWebEngineView::loadStarted, this, [this] {
    busy_ = true;
    ui::guarded("brwWebBrowser_DownloadBegin", [&] { brwWebBrowser_DownloadBegin(); });
  });
  connect(brwWebBrowser, &QWebEngineView::loadFinished, this, [this] {
    busy_ = false;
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
  // Escape is "Stop" while a page loads, and nothing otherwise: "Stop" also
  // switches the capture off until the next navigation, which a stray key
  // must never do unseen.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    if (busy_) toolButton(QStringLiteral("Stop"))->trigger();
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
  // A picture copied before the browser opened starts no capture.
  QGuiApplication::clipboard()->clear();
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

void frmBrowser::cboAddress_Change() {
  // Only while an entry of the list is chosen (not while one is typed).
  const int i = cboAddress->currentIndex();
  if (i < 0 || cboAddress->itemText(i) != cboAddress->currentText()) return;
  nowUrl_ = cboAddress->currentText().trimmed();
  Command1->setEnabled(isListingPage(nowUrl_));
}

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
    timTimer->stop();
    brwWebBrowser->stop();
    setWindowTitle(locationName());
  }
}

void frmBrowser::Command1_Click() {
  if (fetching_) return;
  const QScopedValueRollback<bool> fetching(fetching_, true);
  // The address and the cookies are taken now; the page loads behind the
  // modal progress window.
  frmBrowserCapture::fetchAndParse(cboAddress->currentText(), Cookies(), this);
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

std::optional<QImage> frmBrowser::clipboardPicture(const QMimeData* data) {
  if (!data) return std::nullopt;
  if (data->hasImage()) {
    const QImage img = qvariant_cast<QImage>(data->imageData());
    if (!img.isNull()) return img;
  }
  if (data->hasUrls()) {
    const QList<QUrl> urls = data->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
      const QImage img = picture::load(urls.first().toLocalFile());
      if (!img.isNull()) return img;
    }
  }
  return std::nullopt;
}

void frmBrowser::timTimer_Timer() {
  setWindowTitle(busy_ ? QStringLiteral("作業中...") : locationName());
  // One sheet at a time: the picture waits until the open sheet closes,
  // and until a fetch of the button has ended.
  if (capturing_ || fetching_) return;
  const std::optional<QImage> picture = clipboardPicture(QGuiApplication::clipboard()->mimeData());
  if (!picture) return;
  capturing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{capturing_};
  Capture(*picture);
}

void frmBrowser::Capture(const QImage& picture) {
  frmZQ* sheet = forms::FormInstance<frmZQ>::instance();
  sheet->load();  // takes the number
  if (sheet->isUnloaded()) return;
  // The picture as it came, and stretched over the whole box.
  sheet->Pic[1]->setPicture(picture);
  const twips::Rect box = twips::geometry(sheet->Pic[0]);
  sheet->Pic[0]->clearSurface();
  sheet->Pic[0]->paintOn([&](QPainter& p) { p.drawImage(QRectF(0, 0, box.width, box.height), picture); });
  QGuiApplication::clipboard()->clear();
  Command1_Click();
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
