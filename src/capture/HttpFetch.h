// One blocking HTTP(S) GET with libcurl, with the browser's cookies for the
// site: of a lot page (the whole page up to 4 MiB, decoded from CP932), or
// of a picture (its bytes). It runs on any thread; another thread can end it
// through an abort flag.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>

namespace HttpFetch {

// A cookie of the browser's profile. A domain with a leading dot also
// matches its subdomains; a domain without one (or an empty domain, which
// means the host of the fetched address) matches that host only. An empty
// path means "/". A secure cookie goes over https only.
struct Cookie {
  QByteArray name;
  QByteArray value;
  QString domain;
  QString path;
  bool secure = false;
};

struct Result {
  // True when the server answered (any status, 404 included) and the body
  // was read; the text then is the page (possibly empty).
  bool ok = false;
  // The HTTP status of the last response (after redirects); 0 without one.
  long status = 0;
  // The body decoded as CP932, invalid bytes replaced.
  QString text;
  // What went wrong when ok is false.
  QString error;
  // The HTTP library could not be started (nothing was sent).
  bool libraryFailed = false;
  // The body was longer than kMaxPageBytes and was cut there.
  bool truncated = false;
  // The abort flag ended the fetch (ok is false).
  bool aborted = false;
  // An error raised during the fetch (memory exhausted, the Shift-JIS
  // conversion unavailable), kept for the window's thread to report; ok is
  // then false. Set by FetchProgress::fetch; HttpFetch::fetch throws it.
  std::exception_ptr exception;
};

// The most of a page that is read.
constexpr qsizetype kMaxPageBytes = 4 * 1024 * 1024;
// Time-outs in seconds.
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTotalTimeoutSeconds = 30;

// Fetches the address (http or https only), following up to 10 redirects,
// with certificates checked, through the proxy the environment names
// (http_proxy, https_proxy, all_proxy, no_proxy as libcurl reads them).
// Shows no message. Once *abort turns true (set from any thread) the
// transfer ends within about a second as an aborted fetch. An error raised
// while the body is received ends the transfer (it never crosses the HTTP
// library) and is thrown again from here.
Result fetch(const QString& url, const QList<Cookie>& cookies = {}, const std::atomic<bool>* abort = nullptr);

// What a fetch of bytes gave (a picture on the page).
struct BytesResult {
  // True when the server answered with a status of 2xx and the body was
  // read whole, within its limit.
  bool ok = false;
  long status = 0;
  QByteArray body;
  QString error;
  // The body was longer than the limit (ok is false).
  bool truncated = false;
  // The abort flag, or `more`, ended the fetch (ok is false).
  bool aborted = false;
};

// Fetches the bytes at the address as fetch does (http or https, cookies,
// time-outs), as the browser `agent`, sending `referer` as the page it is
// used on. At most maxBytes are read; `more`, when given, sees the body
// received so far after each piece and ends the transfer by returning
// false. Shows no message and throws nothing.
BytesResult fetchBytes(const QString& url, const QList<Cookie>& cookies, const QString& referer,
                       const QByteArray& agent, qsizetype maxBytes, const std::atomic<bool>* abort = nullptr,
                       const std::function<bool(const QByteArray&)>& more = {});

// The cookie lines (Netscape cookie-file form) handed to the cookie engine
// for a fetch of the address; cookies with a tab or line break in a field,
// or without a name, are left out. Exposed for tests.
QList<QByteArray> cookieLines(const QString& url, const QList<Cookie>& cookies);

// Makes the next fetches act as if the HTTP library could not start (tests).
void setStartFailureForTesting(bool fail);
// Makes the next fetches throw this error while they receive the body, as
// an error there would (tests); null restores the normal fetch.
void setBodyErrorForTesting(std::exception_ptr error);

}  // namespace HttpFetch
