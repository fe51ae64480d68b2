// Asking the print server (CUPS) without ever holding the window: every
// question runs on a thread of its own, with time-outs on our own requests,
// while the window's thread goes on painting. The window's commands are held
// meanwhile; after a moment a small window "プリントサーバーに問い合わせて
// います..." with 中止 stands over the program. A server that does not answer
// in time, or cannot be reached, is named as such.
#pragma once

#include <QByteArray>
#include <QString>
#include <cups/ipp.h>
#include <functional>
#include <memory>
#include <utility>

namespace PrintServer {

inline const QString kNoAnswer = QStringLiteral("プリントサーバーが応答しません。");
inline const QString kNoConnection = QStringLiteral("プリントサーバーに接続できません。");

// The longest the window waits for an answer.
constexpr int kWaitMs = 4000;
// The longest our own requests wait for the server (connecting, then each
// answer).
constexpr int kRequestMs = 3000;

// How a question ended.
enum class Reach {
  Answered,
  NoServer,      // no print server on this machine (its local socket is missing)
  NoConnection,  // the server cannot be reached
  NoAnswer,      // the server took the question and did not answer in time
  Aborted,       // the user ended the wait (中止, Escape, closing a window)
};
// The server's message for a question that failed (kNoConnection,
// kNoAnswer); empty for one answered, aborted or with no server.
QString problem(Reach reach);

// On the calling thread: sends `request` (consumed) to the print server at
// `resource`, connecting and waiting for the answer each within kRequestMs.
// Answered with the server's response in `response` (the caller deletes
// it), else why not.
Reach request(ipp_t* request, const char* resource, ipp_t** response);
// On the calling thread: asks the print server a short question (its
// default printer). Answered when it answered.
Reach probe();

namespace detail {
// Runs `body` on a thread of its own and waits for it (at most kWaitMs) as
// described above. Returns what `body` returned, or NoAnswer / Aborted when
// the wait ended first; the body then goes on unseen.
Reach run(std::function<Reach()> body);
}  // namespace detail

// The answer to a question: how it ended, and its value when answered.
template <class T>
struct Reply {
  Reach reach = Reach::Aborted;
  T value{};
};

// Runs `query` (returning a Reply<T>) off the window's thread; its value
// only when it answered in time.
template <class T, class F>
Reply<T> ask(F query) {
  auto slot = std::make_shared<Reply<T>>();
  const Reach r = detail::run([slot, query]() mutable {
    *slot = query();
    return slot->reach;
  });
  if (r != Reach::Answered) {
    Reply<T> failed;
    failed.reach = r;
    return failed;
  }
  return std::move(*slot);
}

// As ask, for Qt's lookups, which take no time-out: our own short question
// (probe) first, and `fill(T&)` only when the server answered it.
template <class T, class F>
Reply<T> askAfterProbe(F fill) {
  return ask<T>([fill]() mutable {
    Reply<T> r;
    r.reach = probe();
    if (r.reach == Reach::Answered) fill(r.value);
    return r;
  });
}

// While alive, this thread's own print-server questions go nowhere and fail
// at once (for making a PDF printer, which needs no server although Qt asks
// one for the default printer on making any printer).
class NoServerHere {
 public:
  NoServerHere();
  ~NoServerHere();
  NoServerHere(const NoServerHere&) = delete;
  NoServerHere& operator=(const NoServerHere&) = delete;

 private:
  QByteArray saved_;
};

}  // namespace PrintServer
