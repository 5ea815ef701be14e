// A working day with the window on the home screen: the application's shell (LanternmossApp:
// its main window with the home screen, and the tray icon) on a desktop of its own (Xvfb,
// openbox, a trayer tray, private buses, a temporary home), over the real coordinator on a
// database with a month of sessions behind it. A session with camera and phone detection runs
// for LM_BENCH_SESSION_HOURS (default 8) simulated hours: the generated inputs of such a session
// (a camera sample every 3 s, idle samples, applications and pages) reach the coordinator at
// their own times, and the coordinator's one-second tick runs once per simulated second, as its
// timer runs it. The clock is the benchmark's, so eight hours take a few minutes.
//
// Measured:
// - the work of one tick: the main thread's processor time (CLOCK_THREAD_CPUTIME_ID) from the
//   tick's start until the event loop has nothing left to do, which includes the window's
//   refresh the tick asks for, the layout and the repaint of what changed (the session clock,
//   the toolbar's timer, the tray icon) and their drawing to the X server; inputs are handed
//   over and their own refreshes run before each tick, outside what is measured;
// - the process's resident memory (/proc/self/status) at the end of every hour.

#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/LanternmossApp.hpp"
#include "app/MainWindow.hpp"
#include "bench/support/BenchData.hpp"
#include "bench/support/LatencySamples.hpp"
#include "bench/support/PrivateDesktop.hpp"
#include "bench/support/ProcessFigures.hpp"
#include "bench/support/QuietCoordinator.hpp"
#include "model/AppSettingKeys.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "ui/kit/PaintThreads.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/screens/home/HomeScreen.hpp"

namespace lanternmoss::bench {
namespace {

// The coordinator's timer interval: the one timer of that interval is its tick.
constexpr double kTickSeconds = 1.0;

// Qt's loop for every task and timer, except the one-second tick, which it holds for the
// benchmark to run at each simulated second.
class HeldTickLoop final : public MainLoop {
 public:
  void post(Task task) override { loop_.post(std::move(task)); }
  TimerHandle every(double seconds, Task task) override {
    if (seconds != kTickSeconds) return loop_.every(seconds, std::move(task));
    tick_ = std::move(task);
    tickHandle_ = TimerHandle(kHeldHandles + ++held_);  // beyond the handles Qt's loop gives
    return tickHandle_;
  }
  TimerHandle after(double seconds, Task task) override { return loop_.after(seconds, std::move(task)); }
  void cancel(TimerHandle handle) override {
    if (handle && handle == tickHandle_)
      tick_ = nullptr;
    else
      loop_.cancel(handle);
  }
  bool isMainThread() const override { return loop_.isMainThread(); }

  bool holdsTick() const { return static_cast<bool>(tick_); }
  void runTick() {
    if (tick_) tick_();
  }

 private:
  static constexpr std::uint64_t kHeldHandles = std::uint64_t{1} << 62;
  QtMainLoop loop_;
  Task tick_;
  TimerHandle tickHandle_;
  std::uint64_t held_ = 0;
};

// Counts every event the application delivers, to tell when the loop has nothing left.
class EventCount final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent*) override {
    ++delivered;
    return false;
  }
  std::int64_t delivered = 0;
};

// Runs whatever is ready (posted events, deferred deletions, ready descriptors and timers, and
// whatever they post in turn) until a pass delivers nothing.
void processUntilIdle(EventCount& count) {
  for (int pass = 0; pass < 100; ++pass) {
    const std::int64_t before = count.delivered;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (count.delivered == before) return;
  }
}

double threadCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

LatencySamples::Clock::duration asDuration(double seconds) {
  return std::chrono::duration_cast<LatencySamples::Clock::duration>(std::chrono::duration<double>(seconds));
}

// A user's profile in `folder`: the first-open onboarding done, a month of camera-less sessions
// ending 20 minutes before `end`.
void seedProfile(const std::filesystem::path& folder, Date end) {
  BucketStore store((folder / "Lanternmoss.sqlite").string(), systemClock());
  store.setSetting(std::string(AppSettingKey::firstOpenOnboardingCompletedVersion),
                   std::string(AppSettingKey::currentFirstOpenOnboardingVersion));
  store.setSetting(std::string(AppSettingKey::rememberedSessionStartMode), "screen_focus");
  storeRecentMonth(store, end, benchLocale());
}

void BM_LiveHomeSession(benchmark::State& state) {
  const char* configured = std::getenv("LM_BENCH_SESSION_HOURS");
  const int hours = configured != nullptr ? std::max(1, std::atoi(configured)) : 8;
  const int seconds = hours * 3600;

  const BenchDesktop desktop;
  const std::unique_ptr<HelperProcess> tray = startTray(desktop);
  useDesktop(desktop);
  const TemporaryFolder folder;
  const Date start = kDataEnd + 8 * 3600;
  seedProfile(folder.path(), start);

  SessionShape shape;
  shape.start = start;
  shape.duration = seconds;
  shape.mode = FocusSessionMode::screenFocus;
  shape.phoneDetection = true;
  const SimulatedSession source = SessionSimulator(17).simulate(shape);
  const std::vector<InputRef> inputs = inputsInTimeOrder(source);

  int argc = 1;
  char name[] = "bench_LiveHome";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  keepOnePaintThread();
  Palette::applyToApplication(Palette::appearance());
  EventCount events;
  application.installEventFilter(&events);

  const auto clock = std::make_shared<FixedClock>(start);
  const auto loop = std::make_shared<HeldTickLoop>();
  LanternmossApp::Options options;
  options.makeCoordinator = [&](const AppLaunchContext&) {
    return SessionCoordinator::create(quietDependencies(folder.path(), clock, loop));
  };
  options.updaterAllowed = false;
  LanternmossApp shell(std::move(options));
  shell.start();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!shell.coordinator() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  if (!shell.coordinator() || !loop->holdsTick()) {
    state.SkipWithError("the coordinator did not start");
    return;
  }
  SessionCoordinator& coordinator = *shell.coordinator();
  coordinator.interface.selectedDestination.set(AppDestination::home);
  coordinator.startSession(cameraSessionRequest());
  processUntilIdle(events);
  if (!shell.mainWindow().isVisible() || !shell.mainWindow().findChild<HomeScreen*>()) {
    state.SkipWithError("the window does not show the home screen");
    return;
  }

  LatencySamples ticks;
  ticks.reserve(static_cast<std::size_t>(seconds));
  std::vector<double> firstHour;
  std::vector<double> lastHour;
  firstHour.reserve(3600);
  lastHour.reserve(3600);
  std::vector<double> residentAtHour(static_cast<std::size_t>(hours) + 1, 0.0);
  residentAtHour[0] = field(residentMemoryMiB(), "VmRSS");
  std::size_t next = 0;
  for (auto _ : state) {
    for (int second = 1; second <= seconds; ++second) {
      const Date now = start + second;
      for (; next < inputs.size() && inputs[next].timestamp <= now; ++next) {
        deliver(coordinator, *clock, source, inputs[next], 0);
        processUntilIdle(events);
      }
      clock->set(now);
      const double before = threadCpuSeconds();
      loop->runTick();
      processUntilIdle(events);
      const double spent = threadCpuSeconds() - before;
      ticks.add(asDuration(spent));
      if (second <= 3600) firstHour.push_back(spent);
      if (second > seconds - 3600) lastHour.push_back(spent);
      if (second % 3600 == 0)
        residentAtHour[static_cast<std::size_t>(second / 3600)] = field(residentMemoryMiB(), "VmRSS");
    }
  }
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
  };
  state.counters["tick_cpu_p50_ms"] = ticks.percentile(0.5) * 1e3;
  state.counters["tick_cpu_p99_ms"] = ticks.percentile(0.99) * 1e3;
  state.counters["tick_cpu_p50_first_hour_ms"] = median(firstHour) * 1e3;
  state.counters["tick_cpu_p50_last_hour_ms"] = median(lastHour) * 1e3;
  for (int hour = 0; hour <= hours; ++hour)
    state.counters["rss_hour_" + std::to_string(hour) + "_MiB"] = residentAtHour[static_cast<std::size_t>(hour)];
  state.counters["rss_last_over_first_hour"] = residentAtHour[static_cast<std::size_t>(hours)] / residentAtHour[1];
  state.counters["hours"] = hours;
  state.counters["inputs"] = static_cast<double>(next);
  state.counters["segments"] = static_cast<double>(coordinator.live.currentSegments.get().size());
  state.counters["session_live_at_end"] = coordinator.isSessionRunning() ? 1 : 0;
  state.SetLabel(std::to_string(hours) + " simulated hours, home screen shown");
}
BENCHMARK(BM_LiveHomeSession)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
