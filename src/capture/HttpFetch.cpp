/*
 * Runs one libcurl GET per call. transfer sets up an easy handle, hands the cookies to libcurl's
 * cookie engine, collects the body in a Sink through writeBody, and polls the abort flag through
 * checkAbort; fetch and fetchBytes then read the resulting Transfer in their own ways. fetch
 * counts any server answer as ok, a body cut at its limit included, decodes it from Shift-JIS, and
 * throws again an error caught in the write callback. fetchBytes asks for a 2xx status and a whole
 * body, and turns every error into a message. The library starts once per process; the two test
 * switches are process-wide state that each transfer reads.
 */
#include "capture/HttpFetch.h"

#include "platform/sjis.h"

#include <QUrl>
#include <atomic>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace HttpFetch {

namespace {

// Checked on every start, after the one-time init, so a test can switch it on and off at any time.
std::atomic<bool> g_failStart{false};
std::mutex g_bodyErrorMutex;
std::exception_ptr g_bodyError;  // under g_bodyErrorMutex

// Each transfer copies the error into its Sink once, before it starts, so a change affects only
// later transfers.
std::exception_ptr bodyErrorForTesting() {
  std::lock_guard<std::mutex> lock(g_bodyErrorMutex);
  return g_bodyError;
}

// curl_global_init once per process; its result is remembered.
bool startLibrary() {
  static std::once_flag once;
  static bool started = false;
  // call_once runs curl_global_init a single time even when several fetch threads start together;
  // a failed init is remembered, and every later call fails without retrying.
  std::call_once(once, [] { started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return started && !g_failStart.load();
}

// The state that transfer and writeBody share through CURLOPT_WRITEDATA; it lives inside the
// Transfer, so it outlives curl_easy_perform.
struct Sink {
  QByteArray body;
  qsizetype maxBytes = kMaxPageBytes;
  const std::function<bool(const QByteArray&)>* more = nullptr;
  bool stopped = false;  // `more` ended the transfer
  bool truncated = false;
  std::exception_ptr error;      // raised while receiving
  std::exception_ptr testError;  // setBodyErrorForTesting
};

// Collects the body; stops the transfer once the page has reached its limit.
// Nothing may be thrown through the HTTP library's C frames: an error is
// kept and ends the transfer (CURLE_WRITE_ERROR).
size_t writeBody(char* data, size_t size, size_t count, void* user) noexcept {
  auto* sink = static_cast<Sink*>(user);
  try {
    // The test error is thrown inside the try, so it takes the same path as a real error while
    // receiving.
    if (sink->testError) std::rethrow_exception(sink->testError);
    const size_t n = size * count;
    // The room left under the limit. For example, with maxBytes 4 MiB, 100 bytes short of it held
    // and a 16 KiB piece arriving, only 100 bytes are kept, truncated is set, and returning 0 ends
    // the transfer. The body therefore never grows past maxBytes.
    const qsizetype room = sink->maxBytes - sink->body.size();
    if (static_cast<qsizetype>(n) > room) {
      sink->body.append(data, room);
      sink->truncated = true;
      return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    sink->body.append(data, static_cast<qsizetype>(n));
    // fetchBytes always passes a pointer, sometimes to an empty function, so both the pointer and
    // the function are checked; fetch passes null.
    if (sink->more && *sink->more && !(*sink->more)(sink->body)) {
      sink->stopped = true;
      return 0;
    }
    return n;
  } catch (...) {
    // Returning 0 makes libcurl end with CURLE_WRITE_ERROR; fetch throws the kept error again once
    // the transfer is over.
    sink->error = std::current_exception();
    return 0;
  }
}

// Ends the transfer once the abort flag is set; libcurl calls it often
// while data flows and about once a second while it waits.
int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* abort = static_cast<const std::atomic<bool>*>(user);
  // The flag pointer is null when no abort flag was given. A non-zero return ends the transfer
  // with CURLE_ABORTED_BY_CALLBACK.
  return abort && abort->load() ? 1 : 0;
}

bool hasControl(const QByteArray& s) {
  for (char c : s)
    if (c == '\t' || c == '\r' || c == '\n' || c == '\0') return true;
  return false;
}

// Frees the easy handle on every return path of transfer.
struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

void setStartFailureForTesting(bool fail) { g_failStart = fail; }

void setBodyErrorForTesting(std::exception_ptr error) {
  std::lock_guard<std::mutex> lock(g_bodyErrorMutex);
  g_bodyError = std::move(error);
}

QList<QByteArray> cookieLines(const QString& url, const QList<Cookie>& cookies) {
  const QString host = QUrl(url).host();
  QList<QByteArray> lines;
  for (const Cookie& c : cookies) {
    QString domain = c.domain.trimmed();
    // An empty domain becomes the fetched host, with no leading dot, so the cookie is sent to that
    // host only.
    if (domain.isEmpty()) domain = host;
    const bool subdomains = domain.startsWith(u'.');
    const QByteArray d = domain.toUtf8();
    const QByteArray path = c.path.isEmpty() ? QByteArray("/") : c.path.toUtf8();
    // A cookie is dropped when the address has no host and the cookie names no domain, because d
    // is then empty.
    if (c.name.isEmpty() || d.isEmpty() || hasControl(c.name) || hasControl(c.value) || hasControl(d) ||
        hasControl(path))
      continue;
    // domain, include subdomains, path, secure, expiry (0: session), name, value
    lines << d + '\t' + (subdomains ? "TRUE" : "FALSE") + '\t' + path + '\t' + (c.secure ? "TRUE" : "FALSE") +
                 "\t0\t" + c.name + '\t' + c.value;
  }
  return lines;
}

namespace {

// What one transfer gave, before the body is taken as a page or as bytes.
struct Transfer {
  CURLcode rc = CURLE_OK;
  long status = 0;
  Sink sink;
  QString error;
  bool libraryFailed = false;
  bool abortedBefore = false;
};

Transfer transfer(const QString& url, const QList<Cookie>& cookies, const std::atomic<bool>* abort,
                  const char* agent, const QString& referer, qsizetype maxBytes,
                  const std::function<bool(const QByteArray&)>* more) {
  Transfer t;
  // Checked before the library is touched, so a flag already set sends nothing.
  if (abort && abort->load()) {
    t.abortedBefore = true;
    t.error = QStringLiteral("aborted");
    return t;
  }
  if (!startLibrary()) {
    t.libraryFailed = true;
    t.error = QStringLiteral("the HTTP library could not be started");
    return t;
  }
  std::unique_ptr<CURL, EasyDeleter> h(curl_easy_init());
  if (!h) {
    t.libraryFailed = true;
    t.error = QStringLiteral("the HTTP library could not be started");
    return t;
  }

  // Non-ASCII characters of the address are sent percent-encoded.
  const QUrl parsed(url, QUrl::TolerantMode);
  // An address that QUrl cannot parse is sent as its raw UTF-8 bytes.
  const QByteArray address = parsed.isValid() ? parsed.toEncoded() : url.toUtf8();
  const QByteArray refererBytes = referer.isEmpty() ? QByteArray() : QUrl(referer).toEncoded();

  Sink& sink = t.sink;
  sink.maxBytes = maxBytes;
  sink.more = more;
  sink.testError = bodyErrorForTesting();
  char errbuf[CURL_ERROR_SIZE] = {};
  CURL* c = h.get();
  curl_easy_setopt(c, CURLOPT_URL, address.constData());
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent);
  if (!refererBytes.isEmpty()) curl_easy_setopt(c, CURLOPT_REFERER, refererBytes.constData());
#if CURL_AT_LEAST_VERSION(7, 85, 0)
  // Both the first request and every redirect are limited to http and https, so a redirect cannot
  // lead to any other scheme.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(c, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // The fetch runs on worker threads, and this keeps libcurl from using signals for its time-outs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // No proxy option: libcurl takes the proxy from the environment.
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  // Without this, libcurl never calls checkAbort.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &checkAbort);
  // checkAbort only reads the flag, so casting away const for the C interface does not change it.
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));

  // The cookie engine sends each cookie only to the hosts and paths it
  // belongs to, on redirects too, and keeps cookies that a redirect sets.
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
  for (const QByteArray& line : cookieLines(url, cookies))
    curl_easy_setopt(c, CURLOPT_COOKIELIST, line.constData());

  t.rc = curl_easy_perform(c);
  // The status of the last response after redirects; it stays 0 when no response came.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.status);
  // The error buffer holds libcurl's more specific message; the generic text of the code is used
  // only when the buffer is empty.
  if (t.rc != CURLE_OK) t.error = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(t.rc));
  return t;
}

}  // namespace

Result fetch(const QString& url, const QList<Cookie>& cookies, const std::atomic<bool>* abort) {
  Result r;
  Transfer t = transfer(url, cookies, abort, "GetHtml", QString(), kMaxPageBytes, nullptr);
  // The error is thrown here, on the fetching thread, after the easy handle has been freed.
  if (t.sink.error) std::rethrow_exception(t.sink.error);
  r.libraryFailed = t.libraryFailed;
  r.status = t.status;
  r.truncated = t.sink.truncated;
  // In both of these cases nothing was sent, and status stays 0.
  if (t.abortedBefore || t.libraryFailed) {
    r.aborted = t.abortedBefore;
    r.error = t.error;
  } else if (t.rc == CURLE_OK || (t.rc == CURLE_WRITE_ERROR && t.sink.truncated)) {
    r.ok = true;
    r.text = sjis::fromSjis(t.sink.body);
  } else {
    // Ending through the abort flag is told apart from the other failures, such as a time-out, DNS
    // or TLS.
    r.aborted = t.rc == CURLE_ABORTED_BY_CALLBACK;
    r.error = t.error;
  }
  return r;
}

BytesResult fetchBytes(const QString& url, const QList<Cookie>& cookies, const QString& referer,
                       const QByteArray& agent, qsizetype maxBytes, const std::atomic<bool>* abort,
                       const std::function<bool(const QByteArray&)>& more) {
  BytesResult r;
  // Covers errors that transfer itself raises outside the write callback, so that nothing leaves
  // fetchBytes.
  try {
    const QByteArray name = agent.isEmpty() ? QByteArray("Lotscope") : agent;
    Transfer t = transfer(url, cookies, abort, name.constData(), referer, maxBytes, &more);
    r.status = t.status;
    r.truncated = t.sink.truncated;
    r.error = t.error;
    // A stop by `more` counts as aborted as well.
    r.aborted = t.abortedBefore || t.sink.stopped || t.rc == CURLE_ABORTED_BY_CALLBACK;
    if (t.sink.error) r.error = QStringLiteral("error while receiving");
    // CURLE_OK is required, so a body cut at maxBytes (CURLE_WRITE_ERROR) is never ok.
    r.ok = !t.sink.error && !t.abortedBefore && !t.libraryFailed && t.rc == CURLE_OK && r.status >= 200 &&
           r.status < 300;
    // A body that `more` stopped is kept for the caller; a failed body is dropped.
    if (r.ok || t.sink.stopped) r.body = std::move(t.sink.body);
  } catch (...) {
    r.ok = false;
    r.body.clear();
    r.error = QStringLiteral("error while fetching");
  }
  return r;
}

}  // namespace HttpFetch
