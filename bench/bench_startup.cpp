// Start-up under a real X server (Xvfb, started here on a display of its
// own), where Qt loads the OpenGL driver that the browser engine needs: the
// offscreen platform has no OpenGL and would not see that cost. The program
// leaves the driver until the browser is first opened (src/platform/glshare.h):
// were it loaded at the start again, the first figure would show it.
//
// - The program and a bare dialog with 40 labels (Qt Widgets only) are
//   started as processes in turns, 20 pairs, the order swapped every pair.
//   Each is timed from its start to the first drawing of its window: the X
//   server's first damage on the screen (DAMAGE extension) after the window
//   was mapped. At that moment its peak memory (VmHWM) and processor time
//   are read, and it is killed. Medians and the median of the pairs' ratios
//   are printed (targets: at most 4.0 x in time, 4.6 x in memory).
// - The first opening of the browser: the program started, its menu drawn,
//   a click on the tile "ZQ起動" (through the XTEST extension), until the
//   start page (LOTSCOPE_START_URL, a one-colour page this program serves)
//   shows on the screen. Each run is a fresh process; the median counts.
#include "bench_support.h"
#include "local_http_server.h"

#include <benchmark/benchmark.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using bench_support::median;
using bench_support::pairedRatio;

constexpr int kPairs = 20;
constexpr int kBrowserRuns = 5;
constexpr auto kTimeout = std::chrono::seconds(60);

// The start page's colour, which nothing else on the screen has.
constexpr uint8_t kPageR = 0x13, kPageG = 0xa7, kPageB = 0x5d;

// The centre of the menu's tile "ZQ起動" in its window's client area, in
// pixels (the tile lies at 555, 1635 twips, 1350 by 450, 15 twips a pixel).
constexpr int kTileX = (555 + 1350 / 2) / 15, kTileY = (1635 + 450 / 2) / 15;

double msSince(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Starts a process with the given arguments and environment; -1 on failure.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

void stop(pid_t pid, int sig) {
  if (pid <= 0) return;
  ::kill(pid, sig);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Xvfb on a free display, chosen by the server itself (-displayfd).
class XServer {
 public:
  XServer() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_ = spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        currentEnvironment(), &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    char ch = 0;
    while (::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    ::close(fds[0]);
    if (pid_ < 0 || number.empty()) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
  }
  ~XServer() { stop(pid_, SIGTERM); }
  const std::string& display() const { return display_; }

  static std::vector<std::string> currentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// What one started process measured.
struct Launch {
  xcb_window_t window = 0;  // the window drawn
  double ms = 0;            // start to first drawing
  double cpuMs = 0;         // processor time used by then
  double peakMb = 0;        // VmHWM by then
};

// Peak resident memory of a running process in MB (0 when unknown).
double peakMb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

// User and system time of a running process in ms.
double cpuMs(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A client of the X server that sees windows mapped on the root window and
// every drawing on the screen, and can move and click the pointer.
class Watcher {
 public:
  explicit Watcher(const std::string& display) {
    conn_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(conn_)) throw std::runtime_error("no X connection");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    auto* dv = xcb_damage_query_version_reply(conn_, xcb_damage_query_version(conn_, 1, 1), nullptr);
    if (!dv) throw std::runtime_error("the X server has no DAMAGE extension");
    std::free(dv);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
    damage_ = xcb_generate_id(conn_);
    xcb_damage_create(conn_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    damageEvent_ = xcb_get_extension_data(conn_, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
    xcb_flush(conn_);
  }
  ~Watcher() { xcb_disconnect(conn_); }

  // Forgets what happened so far: mapped windows and pending damage.
  void reset() {
    sync();
    while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) std::free(e);
    xcb_damage_subtract(conn_, damage_, XCB_NONE, XCB_NONE);
    sync();
    while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) std::free(e);
    mapped_.clear();
  }

  // Waits for the next drawing on the screen that touches a window mapped
  // since the last reset; returns that window, or nothing at the deadline.
  // `check` may reject a drawing (it is then passed over).
  std::optional<xcb_window_t> waitForDrawing(Clock::time_point deadline,
                                             const std::function<bool(const xcb_rectangle_t&)>& check = {}) {
    for (;;) {
      xcb_generic_event_t* e = nextEvent(deadline);
      if (!e) return std::nullopt;
      const uint8_t type = e->response_type & 0x7f;
      std::optional<xcb_window_t> hit;
      if (type == XCB_MAP_NOTIFY) {
        auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
        if (!m->override_redirect) mapped_.push_back(m->window);
      } else if (type == XCB_DESTROY_NOTIFY) {
        auto* d = reinterpret_cast<xcb_destroy_notify_event_t*>(e);
        mapped_.erase(std::remove(mapped_.begin(), mapped_.end(), d->window), mapped_.end());
      } else if (type == damageEvent_) {
        const xcb_rectangle_t area = reinterpret_cast<xcb_damage_notify_event_t*>(e)->area;
        // Cleared at once, so that the next drawing reports again.
        xcb_damage_subtract(conn_, damage_, XCB_NONE, XCB_NONE);
        xcb_flush(conn_);
        for (xcb_window_t w : mapped_) {
          const std::optional<xcb_rectangle_t> g = geometry(w);
          if (g && intersects(*g, area) && (!check || check(area))) {
            hit = w;
            break;
          }
        }
      }
      std::free(e);
      if (hit) return hit;
    }
  }

  // A window's client area on the screen.
  std::optional<xcb_rectangle_t> geometry(xcb_window_t w) {
    auto* g = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr);
    if (!g) return std::nullopt;
    auto* t =
        xcb_translate_coordinates_reply(conn_, xcb_translate_coordinates(conn_, w, root_, 0, 0), nullptr);
    std::optional<xcb_rectangle_t> r;
    if (t) r = xcb_rectangle_t{t->dst_x, t->dst_y, g->width, g->height};
    std::free(g);
    std::free(t);
    return r;
  }

  // Whether a part of the screen shows a pixel of the given colour.
  bool shows(const xcb_rectangle_t& area, uint8_t r, uint8_t g, uint8_t b) {
    auto* img = xcb_get_image_reply(
        conn_,
        xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, area.x, area.y, area.width, area.height, ~0u),
        nullptr);
    if (!img) return false;
    const uint8_t* p = xcb_get_image_data(img);
    const int n = xcb_get_image_data_length(img);
    bool found = false;
    for (int i = 0; i + 3 < n && !found; i += 4)  // 24-bit depth: B, G, R, pad
      found = p[i] == b && p[i + 1] == g && p[i + 2] == r;
    std::free(img);
    return found;
  }

  // Moves the pointer to a point of the screen and clicks the left button.
  void click(int x, int y) {
    xcb_test_fake_input(conn_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    sync();
    xcb_test_fake_input(conn_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(conn_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(conn_);
  }

 private:
  static bool intersects(const xcb_rectangle_t& a, const xcb_rectangle_t& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }
  void sync() { std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }
  xcb_generic_event_t* nextEvent(Clock::time_point deadline) {
    for (;;) {
      if (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) return e;
      if (xcb_connection_has_error(conn_)) return nullptr;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return nullptr;
      pollfd p{xcb_get_file_descriptor(conn_), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    }
  }

  xcb_connection_t* conn_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_damage_damage_t damage_ = 0;
  uint8_t damageEvent_ = 0;
  std::vector<xcb_window_t> mapped_;
};

// The X server, its watcher, the start page's server and a home folder of
// their own, made on first use and kept for the run.
struct Bench {
  XServer x;
  Watcher watcher{x.display()};
  testing_support::LocalHttpServer http{[](const testing_support::HttpRequest&) {
    testing_support::HttpResponse r;
    r.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    char html[256];
    std::snprintf(html, sizeof html,
                  "<html><head><title>start</title></head>"
                  "<body style=\"margin:0;background:#%02x%02x%02x\"></body></html>",
                  kPageR, kPageG, kPageB);
    r.body = html;
    return r;
  }};
  QTemporaryDir home;

  // The environment of a started program: this display, a home of its own.
  std::vector<std::string> environment() const {
    std::vector<std::string> env;
    for (const std::string& e : XServer::currentEnvironment()) {
      for (const char* drop : {"DISPLAY=", "QT_QPA_PLATFORM=", "QT_QPA_PLATFORMTHEME=", "HOME=", "XDG_",
                               "LOTSCOPE_START_URL=", "WAYLAND_DISPLAY="})
        if (e.rfind(drop, 0) == 0) goto skip;
      env.push_back(e);
    skip:;
    }
    env.push_back("DISPLAY=" + x.display());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("HOME=" + home.path().toStdString());
    env.push_back("LOTSCOPE_START_URL=" + http.url("/start.html"));
    if (::getuid() == 0 && !std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
      env.push_back("QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox");
    return env;
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

// Starts `exe` and waits for its window's first drawing. The process is
// left running for the caller to use and stop; pid -1 when it failed.
std::pair<pid_t, std::optional<Launch>> start(const std::string& exe) {
  Bench& b = bench();
  b.watcher.reset();
  const auto t0 = Clock::now();
  const pid_t pid = spawn({exe}, b.environment());
  if (pid < 0) return {-1, std::nullopt};
  const std::optional<xcb_window_t> w = b.watcher.waitForDrawing(t0 + kTimeout);
  if (!w) return {pid, std::nullopt};
  Launch l;
  l.window = *w;
  l.ms = msSince(t0);
  l.cpuMs = cpuMs(pid);
  l.peakMb = peakMb(pid);
  return {pid, l};
}

std::optional<Launch> launch(const std::string& exe) {
  auto [pid, l] = start(exe);
  stop(pid, SIGKILL);
  return l;
}

struct Series {
  std::vector<double> ms, cpu, mb;
  void add(const Launch& l) {
    ms.push_back(l.ms);
    cpu.push_back(l.cpuMs);
    mb.push_back(l.peakMb);
  }
};
Series& programRuns() {
  static Series s;
  return s;
}
Series& dialogRuns() {
  static Series s;
  return s;
}
std::vector<double>& browserOpens() {
  static std::vector<double> v;
  return v;
}

void BM_StartVsBareDialog(benchmark::State& state) {
  // One pair first, unmeasured, so that both programs' files are in the
  // page cache.
  launch(LOTSCOPE_EXE);
  launch(BARE_DIALOG_EXE);
  int pair = 0;
  for (auto _ : state) {
    std::optional<Launch> p, d;
    if (pair++ % 2 == 0) {
      p = launch(LOTSCOPE_EXE);
      d = launch(BARE_DIALOG_EXE);
    } else {
      d = launch(BARE_DIALOG_EXE);
      p = launch(LOTSCOPE_EXE);
    }
    if (!p || !d) {
      state.SkipWithError("a window was not drawn within a minute");
      break;
    }
    programRuns().add(*p);
    dialogRuns().add(*d);
    state.SetIterationTime(p->ms / 1000);
  }
  const Series &p = programRuns(), &d = dialogRuns();
  state.counters["program_ms"] = median(p.ms);
  state.counters["dialog_ms"] = median(d.ms);
  state.counters["time_ratio"] = pairedRatio(p.ms, d.ms);
  state.counters["memory_ratio"] = pairedRatio(p.mb, d.mb);
}
BENCHMARK(BM_StartVsBareDialog)->UseManualTime()->Iterations(kPairs)->Unit(benchmark::kMillisecond);

void BM_BrowserFirstOpen(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    auto [pid, menu] = start(LOTSCOPE_EXE);
    const std::optional<xcb_rectangle_t> area = menu ? b.watcher.geometry(menu->window) : std::nullopt;
    if (!area) {
      stop(pid, SIGKILL);
      state.SkipWithError("the menu was not drawn within a minute");
      break;
    }
    // Only windows mapped from here on count: the browser's.
    b.watcher.reset();
    const auto t0 = Clock::now();
    b.watcher.click(area->x + kTileX, area->y + kTileY);
    const bool drawn = b.watcher
                           .waitForDrawing(t0 + kTimeout,
                                           [&](const xcb_rectangle_t& r) {
                                             return b.watcher.shows(r, kPageR, kPageG, kPageB);
                                           })
                           .has_value();
    const double ms = msSince(t0);
    stop(pid, SIGKILL);
    if (!drawn) {
      state.SkipWithError("the start page was not drawn within a minute");
      break;
    }
    browserOpens().push_back(ms);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["open_ms"] = median(browserOpens());
}
BENCHMARK(BM_BrowserFirstOpen)->UseManualTime()->Iterations(kBrowserRuns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (const int rc = bench_support::runBenchmarks(argc, argv)) return rc;
  const Series &p = programRuns(), &d = dialogRuns();
  if (!p.ms.empty()) {
    std::printf(
        "\nStart to first drawing under Xvfb, %zu pairs in turns, medians:\n"
        "  program      %7.1f ms  %6.1f ms processor  %6.1f MB peak\n"
        "  bare dialog  %7.1f ms  %6.1f ms processor  %6.1f MB peak\n"
        "  paired ratio %7.2f x time (at most 4.0)  %6.2f x processor  %6.2f x memory (at most "
        "4.6)\n",
        p.ms.size(), median(p.ms), median(p.cpu), median(p.mb), median(d.ms), median(d.cpu), median(d.mb),
        pairedRatio(p.ms, d.ms), pairedRatio(p.cpu, d.cpu), pairedRatio(p.mb, d.mb));
  }
  if (!browserOpens().empty())
    std::printf(
        "First opening of the browser (click on the menu's tile to the start page "
        "drawn), median of %zu: %.1f ms\n",
        browserOpens().size(), median(browserOpens()));
  return 0;
}
