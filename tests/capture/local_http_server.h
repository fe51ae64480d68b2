// A tiny HTTP/1.1 server for the fetch tests: listens on 127.0.0.1 on a
// free port in a thread of its own, answers each request through a handler
// and records what it received. Stops when destroyed or told to.
#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct HttpRequest {
  std::string method;
  std::string path;
  // Header names in lower case.
  std::map<std::string, std::string> headers;
};

struct HttpResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  QByteArray body;
};

class LocalHttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  explicit LocalHttpServer(Handler handler);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port><path>"
  std::string url(const std::string& path) const;
  std::vector<HttpRequest> requests() const;

  // Each answer waits this long after its request has been read (a slow
  // site); stop() ends the wait, and the request then gets no answer.
  void setResponseDelay(std::chrono::milliseconds delay);
  // Only the requests this tells are delayed (all of them unless set).
  void setDelayed(std::function<bool(const HttpRequest&)> which);
  // Stops serving at once: a delayed answer is dropped, nothing more is
  // accepted. Also done by the destructor.
  void stop();

  // A port on 127.0.0.1 on which nothing listens (bound, then released).
  static int unusedPort();

 private:
  void run();
  void serve(int fd);

  Handler handler_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::chrono::milliseconds delay_{0};
  std::function<bool(const HttpRequest&)> delayed_;
  std::vector<HttpRequest> requests_;
  std::thread thread_;
};

}  // namespace testing_support
