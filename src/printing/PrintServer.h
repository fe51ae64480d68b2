// Asking the print server (CUPS) without ever holding the window: every
// question runs on a thread of its own, while the window's thread goes on
// painting. Each request to the server on that thread (our own and the ones
// Qt's lookups make) has kRequestMs to answer; a chain of requests that each
// answer in time takes as long as it takes. The window's commands are held
// meanwhile; after a moment a small window "プリントサーバーに問い合わせて
// います..." with 中止 stands over the program. 中止, Escape or closing a
// window ends the wait at once, and every further question of the same
// command ends with it, without a wait. At most one question is on its way
// to the server: a new one first waits for one still out. A server that does
// not answer in time, or cannot be reached, is named as such.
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

// The longest a request waits for the server: connecting, then each answer
// (the time since the server last sent or took anything).
constexpr int kRequestMs = 5000;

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

// Whether the user ended a wait of the command under way (中止, Escape,
// closing a window): its further questions end at once as Aborted, and the
// command stops without a word. Holds until that command ends (see
// Command), else until the window's events run again outside it or the
// user presses a key or a button.
bool aborted();

// While alive, a command of the user's (a button, opening a window) runs:
// a wait the user ends stops the rest of the innermost command under way,
// and no more.
class Command {
 public:
  Command();
  ~Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
};

// On the calling thread: sends `request` (consumed) to the print server at
// `resource`, connecting and waiting for the answer each within kRequestMs.
// Answered with the server's response in `response` (the caller deletes
// it), else why not. Whether a failed connection is NoServer or
// NoConnection: see serverInstalled.
Reach request(ipp_t* request, const char* resource, ipp_t** response);
// On the calling thread: asks the print server a short question (its
// default printer). Answered when it answered.
Reach probe();

// Whether this machine has a print server of its own (a cupsd.conf in the
// server's configuration folder, CUPS_SERVERROOT or /etc/cups) or names one
// (CUPS_SERVER, or ServerName in a client.conf): a server that cannot be
// reached is then NoConnection; otherwise NoServer.
bool serverInstalled();

namespace detail {
// Runs `body` on a thread of its own and waits for it as described above.
// Returns what `body` returned (NoAnswer when one of its requests went
// unanswered), or Aborted when the user ended the wait first; the body then
// ends at its next wait for the server, unseen. With `join`, an ended wait
// still waits (without the busy window) for the body to end, for a body
// that works on the caller's objects.
Reach run(std::function<Reach()> body, bool join = false);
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
Reply<T> ask(F query, bool join = false) {
  auto slot = std::make_shared<Reply<T>>();
  const Reach r = detail::run(
      [slot, query]() mutable {
        *slot = query();
        return slot->reach;
      },
      join);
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
