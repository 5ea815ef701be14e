// What the activity watchers cost while nothing changes: a live session on an idle desktop
// (one application window in front, nobody typing), with the frontmost-application watcher
// sampling every 1.5 s, the idle watcher at the standard 3 s, and the sleep and
// browser-domain watchers observing. Measured as CPU time per minute and wake-ups per second
// of this process and of the display server, against the same run of the event loop with no
// watchers at all; on X11 and on Wayland.
//
// The desktops are the program's own, stopped by process id at the end: on X11, Xvfb on a free
// display with openbox; on Wayland, headless sway run as an unprivileged user with a foot
// terminal in front; and two private dbus-daemons in the session and system buses' places.
// LM_BENCH_IDLE_SECONDS sets how long each run lasts (default 30).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Watchers/BrowserDomainWatcher.hpp"
#include "Watchers/FrontmostAppWatcher.hpp"
#include "Watchers/IdleWatcher.hpp"
#include "Watchers/SleepWatcher.hpp"
#include "Watchers/desktop/DesktopActivitySources.hpp"
#include "bench/support/PrivateDesktop.hpp"
#include "bench/support/ProcessFigures.hpp"
#include "platform/qt/DBusSignalCenter.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "support/harness/HeadlessCompositor.hpp"
#include "support/harness/PrivateDBus.hpp"

namespace lanternmoss::bench {
namespace {

struct Usage {
  double cpuSeconds = 0;
  double wakeups = 0;  // voluntary context switches: the times the process slept and was woken
};

Usage ownUsage() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return {usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
          static_cast<double>(usage.ru_nvcsw)};
}

Usage serverUsage(pid_t server) {
  double wakeups = 0;
  std::ifstream status("/proc/" + std::to_string(server) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) wakeups = std::stod(line.substr(line.find(':') + 1));
  return {processCpuSecondsFromProc(server), wakeups};
}

double runSeconds() {
  const char* configured = std::getenv("LM_BENCH_IDLE_SECONDS");
  return configured != nullptr ? std::atof(configured) : 30.0;
}

// The watchers of a live session on the sources given (none: the event loop alone), run for the
// configured time after a second of start-up, the figures per minute and per second of it.
void measure(benchmark::State& state,
             const std::function<std::optional<DesktopActivitySources>&(QtMainLoop&, const Logger&)>& makeSources,
             const std::string& sessionAddress, pid_t server) {
  const double seconds = runSeconds();
  int argc = 1;
  char name[] = "bench_IdleDesktop";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  QtMainLoop loop;
  const Logger quiet(kLogSubsystem, "ActivityWatchers", ::open("/dev/null", O_WRONLY | O_CLOEXEC));
  const SystemClock clock;
  const BundleInfo bundle({});
  std::optional<DesktopActivitySources>& sources = makeSources(loop, quiet);
  // The sources go after the watchers on them and before the application they need.
  struct Release {
    std::optional<DesktopActivitySources>& sources;
    ~Release() { sources.reset(); }
  } release{sources};
  std::optional<DBusSignalCenter> notifications;
  std::optional<FrontmostAppWatcher> frontmost;
  std::optional<IdleWatcher> idle;
  std::optional<SleepWatcher> sleep;
  std::optional<BrowserDomainWatcher> browser;
  std::int64_t reports = 0;
  if (sources) {
    notifications.emplace(sessionAddress, quiet);
    frontmost.emplace(sources->activeWindow(), loop, clock, [&](const FrontmostAppSnapshot&) { ++reports; });
    idle.emplace(
        sources->idleTime(), loop, clock, [&](const IdleSnapshot&) { ++reports; }, 3.0);
    sleep.emplace(SleepWatcher::Callbacks{}, sources->systemEvents());
    browser.emplace(
        *notifications, bundle, clock, [&](const SafariBridge::DomainEvent&) { ++reports; }, quiet);
    frontmost->start();
    idle->start(3.0);
    sleep->start();
    browser->start();
  }
  runLoopFor(1.0);  // start-up (desktop files, bus names) is not what is measured

  for (auto _ : state) {
    const Usage ownBefore = ownUsage();
    const Usage serverBefore = serverUsage(server);
    const auto started = std::chrono::steady_clock::now();
    runLoopFor(seconds);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const Usage ownAfter = ownUsage();
    const Usage serverAfter = serverUsage(server);
    state.counters["cpu_ms_per_min"] = (ownAfter.cpuSeconds - ownBefore.cpuSeconds) * 1000 * 60 / elapsed;
    state.counters["wakeups_per_s"] = (ownAfter.wakeups - ownBefore.wakeups) / elapsed;
    state.counters["server_cpu_ms_per_min"] = (serverAfter.cpuSeconds - serverBefore.cpuSeconds) * 1000 * 60 / elapsed;
    state.counters["server_wakeups_per_s"] = (serverAfter.wakeups - serverBefore.wakeups) / elapsed;
  }
  state.counters["reports"] = static_cast<double>(reports);
}

// On X11: Xvfb and openbox, a window like an editor's in front.
void BM_IdleDesktop(benchmark::State& state) {
  const bool watching = state.range(0) != 0;
  const BenchDesktop desktop;
  openWindow(desktop.display, "code", "Code", "main.cpp - lanternmoss - Visual Studio Code");
  std::optional<DesktopActivitySources> sources;
  measure(
      state,
      [&](QtMainLoop& loop, const Logger& quiet) -> std::optional<DesktopActivitySources>& {
        if (watching)
          sources.emplace(
              loop, DesktopActivitySources::Options{desktop.display, desktop.systemAddress, desktop.sessionAddress},
              quiet);
        return sources;
      },
      desktop.sessionAddress, desktop.xvfb.pid());
  state.SetLabel(watching ? "X11, watchers running" : "X11, event loop alone");
}

// On Wayland: headless sway, a terminal in front.
void BM_IdleWaylandDesktop(benchmark::State& state) {
  const bool watching = state.range(0) != 0;
  if (const auto missing = test::missingPrograms({{"sway", "sway"}, {"setpriv", "util-linux"}, {"foot", "foot"}})) {
    state.SkipWithError(missing->c_str());
    return;
  }
  test::HeadlessSway sway;
  const test::PrivateDBus systemBus;
  const auto terminal =
      sway.compositor().startClient({"foot", "--app-id=foot", "--title=~/lanternmoss", "sleep", "3600"});
  if (!sway.waitForWindow("foot")) {
    state.SkipWithError("foot did not open its window");
    return;
  }
  const std::string sessionAddress = *sway.compositor().sessionBusAddress();
  std::optional<DesktopActivitySources> sources;
  measure(
      state,
      [&](QtMainLoop& loop, const Logger& quiet) -> std::optional<DesktopActivitySources>& {
        if (watching)
          sources.emplace(
              loop,
              DesktopActivitySources::Options{std::nullopt, systemBus.address(), sessionAddress, sway.waylandDisplay()},
              quiet);
        return sources;
      },
      sessionAddress, sway.compositor().pid());
  state.SetLabel(watching ? "Wayland (sway), watchers running" : "Wayland (sway), event loop alone");
}

BENCHMARK(BM_IdleDesktop)->ArgName("watchers")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_IdleWaylandDesktop)
    ->ArgName("watchers")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
