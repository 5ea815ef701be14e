// How far the main loop falls behind while a window flaps: the application's own coordinator
// (makeSessionCoordinator's parts on a desktop of the benchmark's own) runs a session while two
// windows take turns in front 1,000 times a second, as a misbehaving application or a script
// makes them. Measured: the longest time the loop could not run a timer of 10 ms (the stall),
// and how long after the last activation the coordinator has the window that stayed in front
// (and the window manager, beside it).
//
// LM_BENCH_BURST_SECONDS sets how long the burst lasts (default 10: the stall a longer burst
// shows is the same as long as the loop keeps up with its input, and it grows with the burst's
// length when it does not, which 10 s shows as well as 30 s).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/MakeSessionCoordinator.hpp"
#include "bench/support/LoopStall.hpp"
#include "bench/support/PrivateDesktop.hpp"
#include "support/harness/ActivationBurst.hpp"

namespace lanternmoss::bench {
namespace {

void BM_WindowBurst(benchmark::State& state) {
  const char* configured = std::getenv("LM_BENCH_BURST_SECONDS");
  const double seconds = configured != nullptr ? std::atof(configured) : 10.0;
  constexpr double kPerSecond = 1000;
  constexpr int kTickMilliseconds = 10;

  BenchDesktop desktop;
  useDesktop(desktop);
  const xcb_window_t editor = openWindow(desktop.display, "code", "Code", "main.cpp - Visual Studio Code", 4242);
  const xcb_window_t browser = openWindow(desktop.display, "chromium", "Chromium", "Docs - Chromium", 4243);

  int argc = 1;
  char name[] = "bench_WindowBurst";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  std::shared_ptr<SessionCoordinator> coordinator = makeSessionCoordinator(false, {});
  coordinator->confirmSessionStartPrompt("Burst", std::nullopt, FocusScoringMode::strict, FocusSessionMode::cameraLess,
                                         "bench");
  runLoopFor(1.0);  // start-up (desktop files, bus names, the first sample) is not what is measured

  const auto browserInFront = [&] {
    const auto& event = coordinator->live.latestFrontmostAppEvent;
    return event && event->payload.bundleID == "com.google.Chrome";
  };

  for (auto _ : state) {
    LoopStallMeter stalls(kTickMilliseconds);

    const auto count = static_cast<std::int64_t>(std::llround(seconds * kPerSecond));
    // Ends with the browser in front.
    test::ActivationBurst burst(desktop.display, {editor, browser}, count % 2 == 0 ? count : count + 1, kPerSecond);
    while (!burst.finished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const SteadyClock::time_point burstEnded = SteadyClock::now();
    // Caught up once the coordinator has the browser in front and keeps it there: a loop with
    // a backlog would still be handing over older activations.
    // Seconds after the burst, negative while the browser is not (yet) in front; a plain number,
    // since GCC 12 takes an optional one here for one that may be read uninitialised.
    double caughtUp = -1;
    // The same for the window manager, whose own backlog of requests the coordinator cannot
    // overtake.
    double managerCaughtUp = -1;
    for (double elapsed = 0; elapsed < 60; elapsed = secondsBetween(burstEnded, SteadyClock::now())) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
      if (!browserInFront())
        caughtUp = -1;
      else if (caughtUp < 0)
        caughtUp = elapsed;
      if (burst.activeWindow() != browser)
        managerCaughtUp = -1;
      else if (managerCaughtUp < 0)
        managerCaughtUp = elapsed;
      if (caughtUp >= 0 && managerCaughtUp >= 0 && elapsed > std::max(caughtUp, managerCaughtUp) + 0.5) break;
    }
    stalls.stop();
    state.counters["longest_stall_s"] = stalls.longestStallSeconds();
    state.counters["caught_up_after_s"] = caughtUp;
    state.counters["window_manager_caught_up_after_s"] = managerCaughtUp;
    state.counters["activations"] = static_cast<double>(count);
    if (caughtUp < 0) {
      const auto& event = coordinator->live.latestFrontmostAppEvent;
      state.SkipWithError(("the coordinator never saw the last window in front; it has " +
                           (event ? event->payload.bundleID : std::string("nothing")) +
                           (coordinator->live.currentSession.get() ? "" : ", no session"))
                              .c_str());
    }
  }
  state.SetLabel(std::to_string(static_cast<int>(seconds)) + " s at 1,000 activations a second");
  coordinator.reset();
}

BENCHMARK(BM_WindowBurst)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
