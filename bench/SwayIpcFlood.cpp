// How far the main loop falls behind while sway's IPC floods the program with window events: the
// active window's IPC client (the one the program uses under sway) on the Qt event loop, fed by a
// peer of the benchmark's own on a socket pair that answers the tree and then sends retitles and
// focus moves of two windows, 2,000 a second (a busy terminal retitling, a script) and as fast as
// the socket takes them. Measured: the longest time the loop could not run a timer of 10 ms (the
// stall: how long a request to the window would wait), how long after the last event the window
// that stayed in front is told, and the peak resident memory.
//
// LM_BENCH_FLOOD_SECONDS sets how long the flood lasts (default 5).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench/support/LoopStall.hpp"
#include "platform/DesktopEntries.hpp"
#include "platform/qt/QtDescriptorWatch.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "platform/wayland/SwayIpcToplevels.hpp"

namespace lanternmoss::bench {
namespace {

// Peak resident memory of this process, in MiB.
double peakResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  return 0;
}

std::string window(int id, const std::string& appID, const std::string& title, bool focused) {
  return R"({"id":)" + std::to_string(id) + R"(,"type":"con","shell":"xdg_shell","app_id":")" + appID +
         R"(","name":")" + title + R"(","focused":)" + (focused ? "true" : "false") +
         R"(,"visible":true,"window":null,"nodes":[]})";
}

// Counts the times the socket wakes the loop.
class CountingWatch final : public DescriptorWatch {
 public:
  Subscription watchReadable(int descriptor, std::function<void()> onReadable) override {
    return watch_.watchReadable(descriptor, [this, onReadable = std::move(onReadable)] {
      ++wakeups;
      onReadable();
    });
  }
  std::int64_t wakeups = 0;

 private:
  QtDescriptorWatch watch_;
};

// sway's side: answers the subscription and the tree, then floods.
class FloodingPeer {
 public:
  FloodingPeer(int end, std::int64_t count, double perSecond) : end_(end) {
    thread_ = std::thread([this, count, perSecond] {
      SwayIpcFrameReader reader;
      char buffer[4096];
      int asked = 0;
      while (asked < 2) {
        const ssize_t read = ::recv(end_, buffer, sizeof buffer, 0);
        if (read <= 0) return;
        reader.append(std::string_view(buffer, static_cast<std::size_t>(read)));
        while (reader.next()) ++asked;
      }
      const std::string padding(200, 't');
      if (!write(swayIpcFrame(SwayIpcType::subscribe, R"({"success":true})") +
                 swayIpcFrame(SwayIpcType::getTree, R"({"id":1,"type":"root","nodes":[)" +
                                                        window(10, "foot", "build", true) + "," +
                                                        window(11, "org.example.Editor", "notes.txt", false) + "]}")))
        return;
      const auto start = SteadyClock::now();
      for (std::int64_t i = 0; i < count && !stopping_; ++i) {
        if (perSecond > 0)
          std::this_thread::sleep_until(start + std::chrono::duration_cast<SteadyClock::duration>(
                                                    std::chrono::duration<double>(static_cast<double>(i) / perSecond)));
        const bool editor = i % 2 == 1;
        // Every fourth a focus move, the others retitles; the editor stays in front at the end.
        const bool focus = i % 4 == 1 || i + 1 == count;
        const std::string event = std::string(R"({"change":")") + (focus ? "focus" : "title") + R"(","container":)" +
                                  window(editor ? 11 : 10, editor ? "org.example.Editor" : "foot",
                                         i + 1 == count ? "the last" : padding + std::to_string(i), focus) +
                                  "}";
        if (!write(swayIpcFrame(SwayIpcType::windowEvent, event))) return;
      }
      finished_ = true;
    });
  }
  FloodingPeer(const FloodingPeer&) = delete;
  FloodingPeer& operator=(const FloodingPeer&) = delete;
  ~FloodingPeer() {
    stopping_ = true;
    ::shutdown(end_, SHUT_RDWR);
    thread_.join();
    ::close(end_);
  }

  bool finished() const { return finished_; }

 private:
  bool write(const std::string& bytes) {
    std::string_view left = bytes;
    while (!left.empty()) {
      const ssize_t written = ::send(end_, left.data(), left.size(), MSG_NOSIGNAL);
      if (written <= 0) return false;
      left.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  int end_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

void BM_SwayIpcFlood(benchmark::State& state) {
  const char* configured = std::getenv("LM_BENCH_FLOOD_SECONDS");
  const double seconds = configured != nullptr ? std::atof(configured) : 5.0;
  const auto perSecond = static_cast<double>(state.range(0));
  constexpr int kTickMilliseconds = 10;

  int argc = 1;
  char name[] = "bench_SwayIpcFlood";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  for (auto _ : state) {
    QtMainLoop loop;
    CountingWatch watch;
    const Logger quiet(kLogSubsystem, "Wayland", ::open("/dev/null", O_WRONLY | O_CLOEXEC));
    ToplevelActivity activity(loop, DesktopEntries({}), quiet);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return state.SkipWithError("no socket pair");
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    // At full speed the flood lasts as long as the same count at 2,000 a second would.
    const auto count =
        static_cast<std::int64_t>(seconds * (perSecond > 0 ? perSecond : 2000) * (perSecond > 0 ? 1 : 20));
    FloodingPeer peer(ends[1], count, perSecond);
    SwayIpcToplevels ipc(SwayIpcClient::Connector([&](std::string&) { return ends[0]; }), loop, watch, activity, quiet);
    const Subscription observed = activity.observeActivation([](const ActiveWindow&) {});

    LoopStallMeter stalls(kTickMilliseconds);
    const auto started = SteadyClock::now();
    while (!peer.finished() && secondsBetween(started, SteadyClock::now()) < seconds * 30)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const SteadyClock::time_point floodEnded = SteadyClock::now();
    const auto lastInFront = [&] {
      const auto front = activity.activeWindow();
      return front && front->title == "the last";
    };
    double caughtUp = -1;
    for (double elapsed = 0; elapsed < 60 && caughtUp < 0; elapsed = secondsBetween(floodEnded, SteadyClock::now())) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      if (lastInFront()) caughtUp = elapsed;
    }
    stalls.stop();
    state.counters["longest_stall_s"] = stalls.longestStallSeconds();
    state.counters["caught_up_after_s"] = caughtUp;
    state.counters["events"] = static_cast<double>(count);
    state.counters["wakeups"] = static_cast<double>(watch.wakeups);
    state.counters["flood_s"] = secondsBetween(started, floodEnded);
    state.counters["peak_rss_mib"] = peakResidentMiB();
    if (caughtUp < 0) state.SkipWithError("the last window in front was never told");
  }
  state.SetLabel(perSecond > 0 ? std::to_string(static_cast<int>(perSecond)) + " events a second"
                               : "as fast as the socket takes them");
}

BENCHMARK(BM_SwayIpcFlood)->Arg(2000)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
