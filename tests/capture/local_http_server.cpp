#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

// Binding port 0 lets the system pick a free port, which getsockname then reads back into `port`.
int bindLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

void sendAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL makes a write to a closed client return an error instead of raising SIGPIPE,
    // which would end the test process.
    const ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
    if (k <= 0) return;  // the client went away
    data += k;
    n -= static_cast<size_t>(k);
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = bindLoopback(port_);
  if (::listen(listenFd_, 16) != 0) {
    ::close(listenFd_);  // the destructor does not run for a failed constructor
    throw std::runtime_error("listen failed");
  }
  thread_ = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer() {
  // stop() joins the thread before the listening socket is closed, so run() never polls a closed
  // descriptor.
  stop();
  ::close(listenFd_);
}

void LocalHttpServer::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  // Wakes a serve() waiting out its delay.
  stopped_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LocalHttpServer::setResponseDelay(std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(mutex_);
  delay_ = delay;
}

void LocalHttpServer::setDelayed(std::function<bool(const HttpRequest&)> which) {
  std::lock_guard<std::mutex> lock(mutex_);
  delayed_ = std::move(which);
}

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpRequest> LocalHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

int LocalHttpServer::unusedPort() {
  int port = 0;
  const int fd = bindLoopback(port);
  ::close(fd);
  return port;
}

void LocalHttpServer::run() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 50 ms poll timeout bounds how long stop() waits for the loop to see stop_.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    // Connections are served one after another, so a delayed answer also holds back every later
    // request.
    serve(fd);
    ::close(fd);
  }
}

void LocalHttpServer::serve(int fd) {
  std::string head;
  char buf[4096];
  // Reads until the blank line. A client that is silent for 2 s, or closes, gets no answer and is
  // not recorded. Any request body is left unread.
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return;
    const ssize_t k = ::recv(fd, buf, sizeof buf, 0);
    if (k <= 0) return;
    head.append(buf, static_cast<size_t>(k));
  }
  HttpRequest req;
  std::istringstream in(head.substr(0, head.find("\r\n\r\n")));
  std::string line;
  std::getline(in, line);
  std::istringstream first(line);
  // For example, "GET /shosai.asp?no=1 HTTP/1.1" gives the method "GET" and the path
  // "/shosai.asp?no=1".
  first >> req.method >> req.path;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    // Leading spaces are stripped from the value; a repeated header keeps its last value.
    req.headers[name] = value;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    requests_.push_back(req);
    const auto delay = !delayed_ || delayed_(req) ? delay_ : std::chrono::milliseconds(0);
    // The wait ends early with true once stop_ is set, and the request then gets no answer.
    if (stopped_.wait_for(lock, delay, [this] { return stop_.load(); })) return;
  }
  const HttpResponse resp = handler_(req);
  std::string out = "HTTP/1.1 " + std::to_string(resp.status) + " " + resp.reason + "\r\n";
  for (const auto& [name, value] : resp.headers) out += name + ": " + value + "\r\n";
  // The socket is closed after one answer, hence "Connection: close" and an explicit length.
  out += "Content-Length: " + std::to_string(resp.body.size()) + "\r\nConnection: close\r\n\r\n";
  sendAll(fd, out.data(), out.size());
  sendAll(fd, resp.body.constData(), static_cast<size_t>(resp.body.size()));
}

}  // namespace testing_support
