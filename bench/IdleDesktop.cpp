// What the activity watchers cost while nothing changes: a live session on an idle desktop
// (one application window in front, nobody typing), with the frontmost-application watcher
// sampling every 1.5 s, the idle watcher at the standard 3 s, and the sleep and
// browser-domain watchers observing. Measured as CPU time per minute of this process and of
// the X server, against the same run of the event loop with no watchers at all.
//
// The desktop is the program's own: Xvfb on a free display, openbox, and two private
// dbus-daemons in the session and system buses' places, all stopped by process id at the end.
// LM_BENCH_IDLE_SECONDS sets how long each run lasts (default 30).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

namespace lanternmoss::bench {
namespace {

double processCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_IdleDesktop(benchmark::State& state) {
  const bool watching = state.range(0) != 0;
  const char* configured = std::getenv("LM_BENCH_IDLE_SECONDS");
  const double seconds = configured != nullptr ? std::atof(configured) : 30.0;

  const BenchDesktop desktop;
  const std::string& display = desktop.display;
  // A window like an editor's, in front.
  openWindow(display, "code", "Code", "main.cpp - lanternmoss - Visual Studio Code");

  int argc = 1;
  char name[] = "bench_IdleDesktop";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  QtMainLoop loop;
  const Logger quiet(kLogSubsystem, "ActivityWatchers", ::open("/dev/null", O_WRONLY | O_CLOEXEC));
  const SystemClock clock;
  const BundleInfo bundle({});
  std::optional<DesktopActivitySources> sources;
  std::optional<DBusSignalCenter> notifications;
  std::optional<FrontmostAppWatcher> frontmost;
  std::optional<IdleWatcher> idle;
  std::optional<SleepWatcher> sleep;
  std::optional<BrowserDomainWatcher> browser;
  std::int64_t reports = 0;
  if (watching) {
    sources.emplace(loop, DesktopActivitySources::Options{display, desktop.systemAddress, desktop.sessionAddress},
                    quiet);
    notifications.emplace(desktop.sessionAddress, quiet);
    frontmost.emplace(sources->activeWindow(), loop, clock, [&](const FrontmostAppSnapshot&) { ++reports; });
    idle.emplace(
        sources->idleTime(), loop, [&](const IdleSnapshot&) { ++reports; }, 3.0);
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
    const double ownBefore = processCpuSeconds();
    const double serverBefore = processCpuSecondsFromProc(desktop.xvfb.pid());
    const auto started = std::chrono::steady_clock::now();
    runLoopFor(seconds);
    const double perMinute = 60.0 / std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.counters["cpu_ms_per_min"] = (processCpuSeconds() - ownBefore) * 1000 * perMinute;
    state.counters["x_server_cpu_ms_per_min"] =
        (processCpuSecondsFromProc(desktop.xvfb.pid()) - serverBefore) * 1000 * perMinute;
  }
  state.counters["reports"] = static_cast<double>(reports);
  state.SetLabel(watching ? "watchers running" : "event loop alone");
}

BENCHMARK(BM_IdleDesktop)->ArgName("watchers")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
