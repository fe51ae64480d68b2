// A small proxy of the test's own in front of a print server: it listens on
// 127.0.0.1, passes every request on to the server at once and holds each
// piece of the server's answer for a set time before passing it back, or
// never passes anything back. It runs on a thread of its own and stops with
// the object, or by itself after a few minutes at most.
#pragma once

#include "cups_support.h"

#include <QByteArray>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cups/cups.h>
#include <deque>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testing_support::cups {

class SlowProxy {
 public:
  // Never: the server's answers are never passed back.
  static constexpr int kNever = -1;

  // In front of the server at 127.0.0.1:`serverPort`, answers held
  // `delayMs` (kNever: never passed back).
  SlowProxy(quint16 serverPort, int delayMs) : serverPort_(serverPort), delayMs_(delayMs) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = PrivateCups::loopback(0);
    socklen_t len = sizeof a;
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    if (::pipe(wake_) != 0) return;
    thread_ = std::thread([this] { loop(); });
  }
  ~SlowProxy() {
    stop_ = true;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (int fd : {listener_, wake_[0], wake_[1]})
      if (fd >= 0) ::close(fd);
  }
  SlowProxy(const SlowProxy&) = delete;
  SlowProxy& operator=(const SlowProxy&) = delete;

  bool ok() const { return port_ != 0 && thread_.joinable(); }
  QByteArray address() const { return "127.0.0.1:" + QByteArray::number(port_); }
  // From now on answers are held this long (kNever: never passed back).
  void setDelay(int ms) { delayMs_ = ms; }
  // From now on a job handed to the server (a request with a job-name)
  // gets no answer, nor does anything after it on its connection; the
  // request itself reaches the server.
  void holdJobs(bool hold) { holdJobs_ = hold; }
  // Jobs held so far.
  int jobsHeld() const { return jobsHeld_; }
  // Connections made to the proxy so far.
  int connections() const { return connections_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Piece {
    Clock::time_point due;
    QByteArray data;
  };
  struct Pair {
    int client = -1, server = -1;
    std::deque<Piece> toClient;
    bool serverClosed = false, done = false, held = false;
  };

  // A job's own name as a request carries it: the attribute job-name
  // (name without language), not a keyword that merely starts so.
  static inline const QByteArray kJobName = QByteArray("\x42\x00\x08job-name", 11);

  void loop() {
    const auto end = Clock::now() + std::chrono::minutes(5);  // stops by itself
    std::vector<Pair> pairs;
    while (!stop_ && Clock::now() < end) {
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (const Pair& p : pairs) {
        fds.push_back({p.client, POLLIN, 0});
        fds.push_back({p.server, static_cast<short>(p.serverClosed ? 0 : POLLIN), 0});
      }
      int timeout = 50;
      const auto now = Clock::now();
      for (const Pair& p : pairs)
        if (!p.toClient.empty())
          timeout = std::max(
              0,
              std::min<int>(timeout, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          p.toClient.front().due - now)
                                                          .count())));
      if (::poll(fds.data(), fds.size(), timeout) < 0) continue;
      if (fds[1].revents & POLLIN) accept(pairs);
      for (size_t i = 0; i < pairs.size(); ++i) {
        Pair& p = pairs[i];
        const pollfd& c = fds[2 + 2 * i];
        const pollfd& s = fds[3 + 2 * i];
        char buf[65536];
        if (c.revents & (POLLIN | POLLHUP | POLLERR)) {
          const ssize_t n = ::recv(p.client, buf, sizeof buf, 0);
          if (n > 0 && holdJobs_ && !p.held && QByteArray(buf, static_cast<int>(n)).contains(kJobName)) {
            ++jobsHeld_;
            p.held = true;
          }
          if (n <= 0 || ::send(p.server, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) p.done = true;
        }
        if (!p.serverClosed && (s.revents & (POLLIN | POLLHUP | POLLERR))) {
          const ssize_t n = ::recv(p.server, buf, sizeof buf, 0);
          if (n <= 0) {
            p.serverClosed = true;
          } else if (delayMs_ != kNever && !p.held) {
            p.toClient.push_back({Clock::now() + std::chrono::milliseconds(delayMs_.load()),
                                  QByteArray(buf, static_cast<int>(n))});
          }
        }
        while (!p.toClient.empty() && p.toClient.front().due <= Clock::now()) {
          const QByteArray& d = p.toClient.front().data;
          if (::send(p.client, d.constData(), static_cast<size_t>(d.size()), MSG_NOSIGNAL) != d.size())
            p.done = true;
          p.toClient.pop_front();
        }
        if (p.serverClosed && p.toClient.empty()) p.done = true;
      }
      for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->done) {
          ::close(it->client);
          ::close(it->server);
          it = pairs.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (Pair& p : pairs) {
      ::close(p.client);
      ::close(p.server);
    }
  }

  void accept(std::vector<Pair>& pairs) {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = PrivateCups::loopback(serverPort_);
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(client);
      if (server >= 0) ::close(server);
      return;
    }
    ++connections_;
    Pair p;
    p.client = client;
    p.server = server;
    pairs.push_back(std::move(p));
  }

  quint16 serverPort_;
  std::atomic<int> delayMs_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  quint16 port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> holdJobs_{false};
  std::atomic<int> jobsHeld_{0};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace testing_support::cups
