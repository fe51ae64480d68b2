#include "capture/BrowserProfile.h"

#include "capture/CookieJar.h"
#include "capture/frmBrowser.h"
#include "platform/clock.h"
#include "platform/glshare.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <memory>

namespace BrowserProfile {

QString folder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/lotscope/browser");
}

namespace {

// The browser's profile and the cookies it holds. One for the program's
// run: the browser form comes and goes, the profile (and the login in it)
// stays; it goes at the end of the program, after any browser's page.
//
// The cookies are also kept in a file of the profile folder, written at
// every change: the browser engine writes its own store only now and then
// and does not tell its restored cookies, so the file gives the next run
// the login at once, to the engine and to the lot-page fetch alike.
class SharedProfile : public QObject {
 public:
  explicit SharedProfile(const QString& folder) : folder_(folder) {
    QDir().mkpath(folder);
    // The engine's first object: the shared OpenGL context it needs first.
    glshare::ensure();
    profile_ = new QWebEngineProfile(QStringLiteral("lotscope"));
    profile_->setPersistentStoragePath(folder);
    profile_->setCachePath(folder + QStringLiteral("/cache"));
    // Session cookies are kept too: a login lasts across restarts.
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    QWebEngineCookieStore* store = profile_->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& c) {
      cookies_.removeIf([&](const QNetworkCookie& k) { return k.hasSameIdentifier(c); });
      cookies_.append(c);
      saveSoon();
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& c) {
      cookies_.removeIf([&](const QNetworkCookie& k) { return k.hasSameIdentifier(c); });
      saveSoon();
    });
    restore();
  }
  ~SharedProfile() override {
    if (savePending_) save();
    delete profile_;
  }

  QWebEngineProfile* profile() const { return profile_; }
  const QList<QNetworkCookie>& cookies() const { return cookies_; }
  const QString& folder() const { return folder_; }

 private:
  QString jarFile() const { return folder_ + u'/' + QLatin1String(kCookieFileName); }

  // The cookies of the last run that have not expired, back into the
  // engine and the jar.
  void restore() {
    QFile f(jarFile());
    if (!f.open(QIODevice::ReadOnly)) return;
    const QDateTime now = clk::now();
    while (!f.atEnd()) {
      const QByteArray line = f.readLine().trimmed();
      for (QNetworkCookie c : QNetworkCookie::parseCookies(line)) {
        if (c.name().isEmpty() || c.domain().isEmpty()) continue;
        if (c.expirationDate().isValid() && c.expirationDate() < now) continue;
        cookies_.append(c);
        const QString host = c.domain().startsWith(u'.') ? c.domain().mid(1) : c.domain();
        const QUrl origin(QStringLiteral("%1://%2/").arg(c.isSecure() ? "https" : "http", host));
        // A cookie of one host only is handed over without a domain, so
        // that it stays one of that host.
        if (!c.domain().startsWith(u'.')) c.setDomain(QString());
        profile_->cookieStore()->setCookie(c, origin);
      }
    }
  }

  void saveSoon() {
    if (savePending_) return;
    savePending_ = true;
    QTimer::singleShot(0, this, [this] { save(); });
  }

  // The jar, one cookie a line, readable by its owner only. A jar that
  // cannot be written (a full disk) stays as it was, the cause goes to
  // standard error, and the next change of the cookies tries again.
  void save() {
    savePending_ = false;
    CookieJar::save(jarFile(), cookies_);
  }

  QString folder_;
  QWebEngineProfile* profile_ = nullptr;
  QList<QNetworkCookie> cookies_;
  bool savePending_ = false;
};

std::unique_ptr<SharedProfile>& sharedProfileSlot() {
  static std::unique_ptr<SharedProfile> slot;
  return slot;
}

// At the program's end: any browser (and its page) first, then the profile.
void releaseSharedProfile() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = dynamic_cast<frmBrowser*>(w)) delete b;
  sharedProfileSlot().reset();
}

// The profile of the user's data folder as it is now. (A new folder, which
// only a test sets, gets a profile of its own once no browser is open.)
SharedProfile& sharedProfile() {
  std::unique_ptr<SharedProfile>& slot = sharedProfileSlot();
  const QString now = BrowserProfile::folder();
  if (!slot) {
    qAddPostRoutine(&releaseSharedProfile);
  } else if (slot->folder() != now) {
    slot.reset();
  }
  if (!slot) slot = std::make_unique<SharedProfile>(now);
  return *slot;
}

}  // namespace

QWebEngineProfile* profile() { return sharedProfile().profile(); }

QList<QNetworkCookie> cookies() {
  if (const std::unique_ptr<SharedProfile>& shared = sharedProfileSlot()) return shared->cookies();
  return {};
}

}  // namespace BrowserProfile
