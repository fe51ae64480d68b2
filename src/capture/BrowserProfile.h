// The browser's profile and the cookies it holds: one profile for the
// program's run, in "<user data folder>/lotscope/browser" ($XDG_DATA_HOME),
// kept after the browser forms that use it and released at the program's
// end after them. Its cookies are also kept in "cookies.txt" there (written
// by CookieJar at every change, read back at the next run), so a login
// lasts across restarts and goes with the lot-page fetch at once.
#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QString>

class QWebEngineProfile;

namespace BrowserProfile {

// The profile of the user's data folder as it is now, made at the first
// call. (A new folder, which only a test sets, gets a profile of its own
// once no browser is open.)
QWebEngineProfile* profile();
// The folder of the profile in the user's data folder as it is now, and
// the name of its cookie file there.
QString folder();
inline constexpr char kCookieFileName[] = "cookies.txt";
// The cookies the profile holds; none while no profile has been made.
QList<QNetworkCookie> cookies();

}  // namespace BrowserProfile
