// The program's own browser for the auction site, on Qt WebEngine.
//
// The user browses to a lot page and copies the lot's picture. A picture
// on the clipboard (or a list of local files whose first file reads as a
// picture) starts a capture: the picture goes into the new-estimate sheet
// frmZQ, the clipboard is emptied, the page the view shows is fetched again
// (off the window's thread, behind a modal progress window whose "中止"
// ends it as a failed fetch) and parsed into the current-estimate record,
// the lot's fields are handed over to the sheet (ZQ画面Set) and the sheet
// is shown modally. While a captured sheet is open, or the button's fetch
// runs, no capture starts: a picture copied then waits on the clipboard.
//
// A copy is judged against the page shown when it arrives (shownPage: the
// page the view shows, never an address typed into the box and not opened,
// nor a load still on its way), and never kept for a later page. The 100 ms
// tick takes it: after "Stop" (or Escape) and on a page whose load failed
// it is captured at once; one that arrived while a page loaded (the caption
// "作業中...") is refused with kLoadingMessage; one that waited behind a
// sheet, a fetch or a message while the view went on to another page (a
// page that reloads itself) is refused with kPageChangedMessage.
//
// The capture acts once per clipboard change (QClipboard::dataChanged), not
// on what the clipboard holds: an offer it captured, refused or could not
// read is not looked at again until the clipboard changes, so the same
// offer never starts two captures (the clipboard's clear is best effort: on
// X11 another program's offer can outlive it). A picture copied again, even
// the same one, is a new offer. A picture of more than picture::kMaxPixels
// pixels, however it is offered, is refused with a message naming its size.
// A picture is decoded off the window's thread; the progress window shows
// once that has taken half a second.
//
// The page's own "画像をコピー" does not go through the clipboard: its entry
// names the picture the menu was opened on, and CopyPagePicture reads that
// picture from its address and answers about it, once (the picture, the
// size message, or kCopyAgainMessage).
//
// The button "車輌情報取得可能" and NowURL follow the page shown (a
// navigation: Enter, an entry chosen from the list, a link), never the
// address box's text or its completion.
//
// The start address comes from the environment variable LOTSCOPE_START_URL;
// without it the address box starts empty and nothing loads. Home and
// Search go to the start address; a link that opens a new window opens in
// the same view. The browser's profile (cookies, cache) is kept in
// "<user data folder>/lotscope/browser" ($XDG_DATA_HOME), so a login lasts
// across restarts, and its cookies go with the lot-page fetch (they are also
// kept in "cookies.txt" there, written at every change and readable by the
// user alone). The profile lives for the program's run; each browser form's
// page goes before it. The profile and its cookies: BrowserProfile.
//
// The page's context menu holds what a dealer uses: back, forward, reload,
// cut, copy, paste, select all, copy a picture or its address, copy a
// link's address and open a link (in the same view).
//
// Closing the browser brings the main menu back.
#pragma once

#include "capture/HttpFetch.h"
#include "capture/PictureOffer.h"
#include "platform/forms.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMimeData;
class QPushButton;
class QShortcut;
class QTimer;
class QToolBar;
class QWebEngineProfile;
class QWebEngineView;
class frmZQ;

class frmBrowser : public forms::Form {
  // No Q_OBJECT: the procedures carry Japanese names; signals are connected
  // with lambdas.
 public:
  explicit frmBrowser(QWidget* parent = nullptr);
  ~frmBrowser() override;

  // ---- Controls
  QToolBar* tbToolBar = nullptr;  // Back, Forward, Stop, Refresh, Home, Search
  QWidget* picAddress = nullptr;  // the address bar
  QLabel* lblAddress = nullptr;
  QComboBox* cboAddress = nullptr;
  QLabel* Label1 = nullptr;                 // the hint beside the address box
  QPushButton* Command1 = nullptr;          // "車輌情報取得可能"
  QPushButton* Command4 = nullptr;          // "会場一覧へ", hidden
  QWebEngineView* brwWebBrowser = nullptr;  // accessible name "ページ"
  QTimer* timTimer = nullptr;               // the capture tick, 100 ms

  // The start address.
  QString StartingAddress;

  // The toolbar button of a key ("Back", …, "Search"); nullptr for others.
  QAction* toolButton(const QString& key) const;
  // The profile's cookies as the lot-page fetch takes them.
  QList<HttpFetch::Cookie> Cookies() const;
  // True while a page loads.
  bool isBusy() const { return busy_; }
  // True while a capture runs (its sheet is open).
  bool isCapturing() const { return capturing_; }
  // The address of the page shown: set by a navigation, never by what the
  // address box holds (typed, completed, or an entry of its list made
  // current without opening it).
  const QString& NowURL() const { return nowUrl_; }
  // The page the view shows, whose lot a capture and the button read: the
  // view's address while no load runs; while one runs, the page of the last
  // load that ended (the view names a load from the address box before its
  // page has come).
  QUrl shownPage() const;

  // ---- Procedures

  // A lot page's address holds "shosai.asp?" or "cardetail52.asp?"
  // (letter case as written).
  static bool isListingPage(const QString& url);
  // What the clipboard offers the capture: a picture (the clipboard's
  // picture, or the picture in the first of a list of local files), a
  // picture too large (more than picture::kMaxPixels pixels, whatever its
  // depth and however it came: another program's encoded offer, a decoded
  // picture, a file; its size read from its header), or nothing (text, web
  // links, a file that holds no picture, an empty clipboard). A picture
  // offered encoded (another program's PNG, BMP, …) is sized from its header
  // before it is decoded. The capture reads it off the window's thread.
  using ClipboardOffer = PictureOffer::Offer;
  static ClipboardOffer clipboardOffer(const QMimeData* data);
  // The message for a picture copied while a page loads.
  static const QString kLoadingMessage;
  // The message for a picture that waited (behind a sheet) while the view
  // went on to another page.
  static const QString kPageChangedMessage;
  // The message for a picture too large to take, naming its size.
  static QString tooLargeMessage(QSize size);
  // The message for a picture of the page's "画像をコピー" that could not be
  // taken: it could not be read, or the view went on to another page (or
  // began to load one) before it had come.
  static const QString kCopyAgainMessage;
  // The progress window's message while a picture is read.
  static const QString kPictureProgressMessage;
  // How long a picture is read before the progress window shows.
  static constexpr int kPictureProgressAfterMs = 500;
  // Hands the lot of the current-estimate record over to the sheet: the
  // meeting, vehicle and lot captions as plain text, the start price with
  // thousands separators (in the record too; a text with a "," or that is
  // no number stays as it is, 0 becomes empty), and the start and final
  // prices as numbers ("\" and "," removed, 0 for a text that does not
  // begin with a number).
  static void ZQ画面Set(frmZQ& sheet);

  // Opens an address in the view (enables the capture tick).
  void Navigate(const QString& address);

  // The page's "画像をコピー" on the picture at this address: the picture
  // is read from its address (off the window's thread; the progress window
  // shows once it has taken kPictureProgressAfterMs), and the copy ends in
  // exactly one of: the capture with that picture against the page shown at
  // the click; the message of a picture too large; kCopyAgainMessage, when
  // it cannot be read, when the view has gone on to another page or begun a
  // load before it has come, or when the read is ended by "中止". Nothing
  // goes through the clipboard.
  void CopyPagePicture(const QUrl& address);

  // ---- Event handlers (each runs inside the handler guard)
  void timTimer_Timer();
  void tbToolBar_ButtonClick(const QString& key);
  void cboAddress_Click();
  void cboAddress_Enter();
  void brwWebBrowser_DownloadBegin();
  void brwWebBrowser_DownloadComplete();
  // Fetches the page shown (shownPage) and parses it into the record,
  // behind a modal progress window whose "中止" ends the fetch as a failed
  // one.
  void Command1_Click();
  void Command4_Click();

  // How a capture shows its sheet: modally, returning when it has closed.
  // A benchmark puts a non-modal show in its place; an empty function
  // restores the modal show.
  using SheetShower = std::function<void(frmZQ&)>;
  static void setSheetShower(SheetShower shower);

 protected:
  void formLoad() override;
  bool formUnload() override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void buildToolBar();
  void buildAddressBar();
  void buildView();
  void clipboardChanged();
  // Reads the clipboard's offer, off the window's thread when that
  // decodes; false when the read was ended by "中止".
  bool readOffer(const PictureOffer::Source& source, ClipboardOffer& offer);
  // `fromClipboard`: the picture came from the clipboard, which is cleared.
  void Capture(const QImage& picture, const QUrl& page, bool fromClipboard);
  void fetchLot(const QUrl& page);
  void layoutControls();
  QString locationName() const;

  QWebEngineProfile* profile_ = nullptr;
  QString nowUrl_;
  bool busy_ = false;
  bool capturing_ = false;
  bool fetching_ = false;  // the lot-page fetch runs (its progress window is up)
  // The page of the last load that ended.
  QUrl settledPage_;
  // A clipboard offer not looked at yet, whether it came while a page
  // loaded, and the page shown when it came.
  bool offerPending_ = false;
  bool offerDuringLoad_ = false;
  QUrl offerPage_;
  QShortcut* stopKey_ = nullptr;  // Escape, enabled while a page loads
};
