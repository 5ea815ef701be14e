// The session coordinator's recurring costs: the one-second tick with a live session and
// nothing changing (it runs 86,400 times a day), the dashboard's refresh of a month on six
// months of data, one watcher input through the live road, and the rebuild after a rule change.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <map>
#include <memory>

#include "bench/support/BareInsert.hpp"
#include "bench/support/BenchData.hpp"
#include "bench/support/LatencySamples.hpp"
#include "bench/support/QuietCoordinator.hpp"
#include "ui/screens/analytics/DashboardScreen.hpp"

namespace lanternmoss::bench {
namespace {

// A loop whose timers never fire: the benchmark calls the tick itself.
class IdleLoop final : public MainLoop {
 public:
  void post(Task) override {}
  TimerHandle every(double, Task) override { return TimerHandle(++next_); }
  TimerHandle after(double, Task) override { return TimerHandle(++next_); }
  void cancel(TimerHandle) override {}
  bool isMainThread() const override { return true; }

 private:
  std::uint64_t next_ = 0;
};

SessionCoordinatorDependencies dependencies(const std::filesystem::path& folder, std::shared_ptr<const Clock> clock) {
  return quietDependencies(folder, std::move(clock), std::make_shared<IdleLoop>());
}

// A running session on an empty file; with `pasteboardEvent` the Safari extension's last
// event lies on the pasteboard, already read (so every tick reads and verifies it again).
void BM_TickLiveSession(benchmark::State& state) {
  const bool pasteboardEvent = state.range(0) != 0;
  TemporaryFolder folder;
  makeEmptyDatabase(folder.path() / "Lanternmoss.sqlite");
  auto clock = std::make_shared<FixedClock>(kDataEnd);
  const std::shared_ptr<SessionCoordinator> coordinator =
      SessionCoordinator::create(dependencies(folder.path(), clock));
  coordinator->confirmSessionStartPrompt("Bench", std::nullopt, std::nullopt, FocusSessionMode::cameraLess, "bench");
  if (pasteboardEvent) {
    FilePasteboard pasteboard(std::string(SafariSharedBridge::pasteboardName), folder.path() / "pasteboard");
    SafariBridge::DomainEvent event{"Safari", "example.org", "https", std::nullopt, "Example", kDataEnd, 41};
    SafariSharedBridge::writeEventToPasteboard(pasteboard, event, std::string(kBenchBridgeSecret));
    coordinator->tick();
    if (coordinator->inputs.lastSharedBrowserSequence != 41) state.SkipWithError("the pasteboard event was not read");
  }
  Date now = kDataEnd;
  for (auto _ : state) {
    now += 1;
    clock->set(now);
    coordinator->tick();
  }
  state.SetLabel(pasteboardEvent ? "pasteboard holds a read event" : "pasteboard empty");
}
BENCHMARK(BM_TickLiveSession)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The coordinator on the six-month file, seen on the first day after the data.
struct SixMonths {
  SixMonths() : clock(std::make_shared<FixedClock>(kDataEnd + 10 * 3600)) {
    copySixMonthDatabase(folder.path() / "Lanternmoss.sqlite");
    coordinator = SessionCoordinator::create(dependencies(folder.path(), clock));
  }

  TemporaryFolder folder;
  std::shared_ptr<FixedClock> clock;
  std::shared_ptr<SessionCoordinator> coordinator;
};

SixMonths& sixMonths() {
  static SixMonths instance;
  return instance;
}

// A month of the data, as the analytics screen refreshes it when it is shown for that month:
// today's figures and the month's snapshot, read from the store. The coordinator keeps the
// figures of the month shown, so the iterations alternate between the last two months of the
// data, and each one reads its month.
void BM_RefreshDashboardMonth(benchmark::State& state) {
  SessionCoordinator& coordinator = *sixMonths().coordinator;
  coordinator.history.analyticsPeriod.set(AnalyticsPeriod::month);
  coordinator.history.analyticsFollowsCurrentPeriod.set(false);
  coordinator.interface.selectedDestination.set(AppDestination::analytics);
  const Date anchors[] = {kDataEnd - 15 * 86400, kDataEnd - 45 * 86400};
  std::size_t next = 0;
  double sessions = 0;
  const std::chrono::nanoseconds processBefore = processCpuTime();
  for (auto _ : state) {
    coordinator.history.analyticsAnchor.set(anchors[next++ % 2]);
    coordinator.refreshDashboardSnapshot(false);
    sessions += static_cast<double>(coordinator.history.dashboardSnapshot.get().analytics.sessionUsageSnapshots.size());
  }
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["sessions"] = sessions / iterations;
  // The benchmark's CPU column is the main thread's, which the window waits for; the month is
  // read partly on worker threads, so the whole process's share of the work is given beside it.
  state.counters["process_cpu_ms"] =
      std::chrono::duration<double, std::milli>(processCpuTime() - processBefore).count() / iterations;
  state.SetLabel("the last two months of the data, in turn");
}
BENCHMARK(BM_RefreshDashboardMonth)->Unit(benchmark::kMillisecond)->MinTime(2);

// Opening the analytics screen on a month of the data: a new screen (as each visit makes one),
// the full rebuild it asks for when shown, and its first paint, offscreen at the detail
// column's width in the default window. The last two months of the data in turn, as above.
void BM_OpenAnalyticsMonth(benchmark::State& state) {
  const std::shared_ptr<SessionCoordinator>& coordinator = sixMonths().coordinator;
  coordinator->history.analyticsPeriod.set(AnalyticsPeriod::month);
  coordinator->history.analyticsFollowsCurrentPeriod.set(false);
  coordinator->interface.selectedDestination.set(AppDestination::analytics);
  const Date anchors[] = {kDataEnd - 15 * 86400, kDataEnd - 45 * 86400};
  std::size_t next = 0;
  LatencySamples times;
  LatencySamples cpuTimes;
  for (auto _ : state) {
    coordinator->history.analyticsAnchor.set(anchors[next++ % 2]);
    const WallAndCpu elapsed = timedWithCpu([&] {
      DashboardScreen screen(coordinator, coordinator);
      screen.resize(904, 1400);
      coordinator->refreshDashboardSnapshot(false);
      screen.refresh();
      QImage image(screen.size(), QImage::Format_ARGB32_Premultiplied);
      screen.render(&image);
      benchmark::DoNotOptimize(image.constBits());
    });
    times.add(elapsed.wall);
    cpuTimes.add(elapsed.cpu);
  }
  state.counters["open_p50_ms"] = times.percentile(0.5) * 1000;
  state.counters["open_cpu_p50_ms"] = cpuTimes.percentile(0.5) * 1000;
  state.SetLabel("the last two months of the data, in turn");
}
BENCHMARK(BM_OpenAnalyticsMonth)->Unit(benchmark::kMillisecond)->MinTime(2);

// What every start, pause, resume and stop pays after writing: the reload of settings, rules,
// the recent sessions, the records of all stopped sessions, the selection and the dashboard.
void BM_ReloadFromStore(benchmark::State& state) {
  SessionCoordinator& coordinator = *sixMonths().coordinator;
  coordinator.history.analyticsPeriod.set(AnalyticsPeriod::today);
  coordinator.history.analyticsFollowsCurrentPeriod.set(true);
  for (auto _ : state) coordinator.reloadFromStore();
}
BENCHMARK(BM_ReloadFromStore)->Unit(benchmark::kMillisecond)->MinTime(2);

// One watcher input through the real coordinator (intake, the automatic-resume check, the
// live evaluation, the raw row and the segment) on the six-month file, while a session with
// camera and phone detection runs; in the same run, the bare insert on the same file. With
// `home`, the home screen is shown, so each evaluation also refreshes the dashboard lightly.
void BM_CoordinatorLiveStep(benchmark::State& state) {
  const bool home = state.range(0) != 0;
  TemporaryFolder folder;
  copySixMonthDatabase(folder.path() / "Lanternmoss.sqlite");
  const SessionShape shape = liveStepDay();
  const SimulatedSession source = SessionSimulator(7).simulate(shape);

  auto clock = std::make_shared<FixedClock>(shape.start);
  const std::shared_ptr<SessionCoordinator> coordinator =
      SessionCoordinator::create(dependencies(folder.path(), clock));
  coordinator->startSession(cameraSessionRequest());
  coordinator->interface.selectedDestination.set(home ? AppDestination::home : AppDestination::settings);
  BareInsert bare(coordinator->store().database());
  runBesideBareInsert(state, source, bare,
                      [&](const InputRef& ref, Date offset) { deliver(*coordinator, *clock, source, ref, offset); });
  if (coordinator->interface.warningBanner.get() &&
      coordinator->interface.warningBanner.get()->find("rror") != std::string::npos)
    state.SkipWithError(coordinator->interface.warningBanner.get()->c_str());

  state.counters["segments"] = static_cast<double>(coordinator->live.currentSegments.get().size());
  state.SetLabel(home ? "home screen shown" : "no screen shown");
}
BENCHMARK(BM_CoordinatorLiveStep)
    ->ArgName("home")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One window switch through the real coordinator while a camera-less session runs that has
// already recorded `segments` segments today (each switch between a productive and a
// distracting application opens one), with no screen or with the home screen shown (whose
// dashboard the coordinator then refreshes at every input). The session grows by real inputs
// on an empty file; the figure is the median of the switches measured after it.
void BM_WindowSwitch(benchmark::State& state) {
  const auto segments = static_cast<int>(state.range(0));
  const bool home = state.range(1) != 0;
  TemporaryFolder folder;
  makeEmptyDatabase(folder.path() / "Lanternmoss.sqlite");
  const Date start = kDataEnd + 8 * 3600;
  auto clock = std::make_shared<FixedClock>(start);
  const std::shared_ptr<SessionCoordinator> coordinator =
      SessionCoordinator::create(dependencies(folder.path(), clock));
  const auto appRule = [](const char* bundleID, RuleClassification classification) {
    return RuleRecord{
        std::string("BENCH-") + bundleID, RuleKind::bundleID, RuleMatchType::exact, bundleID, classification, true};
  };
  coordinator->saveRule(appRule("com.example.Work", RuleClassification::productive));
  coordinator->saveRule(appRule("com.example.Game", RuleClassification::distracting));
  SessionStartRequest request;
  request.goalText = "Ship the weekly report";
  request.sessionMode = FocusSessionMode::cameraLess;
  request.scoringMode = FocusScoringMode::permissive;
  coordinator->startSession(request);
  coordinator->interface.selectedDestination.set(home ? AppDestination::home : AppDestination::settings);

  Date now = start;
  int switches = 0;
  // Work and a game in turn, a few seconds apart, each a new segment.
  const auto windowSwitch = [&] {
    now += 4;
    clock->set(now);
    const bool work = switches++ % 2 == 0;
    coordinator->applyFrontmostAppSnapshot({work ? "com.example.Work" : "com.example.Game", work ? "Work" : "Game",
                                            work ? 100 : 200, "Window " + std::to_string(switches), now});
  };
  while (static_cast<int>(coordinator->live.currentSegments.get().size()) < segments) windowSwitch();

  LatencySamples times;
  LatencySamples cpuTimes;
  for (auto _ : state) {
    const WallAndCpu elapsed = timedWithCpu(windowSwitch);
    times.add(elapsed.wall);
    cpuTimes.add(elapsed.cpu);
    state.SetIterationTime(std::chrono::duration<double>(elapsed.wall).count());
  }
  if (coordinator->interface.warningBanner.get() &&
      coordinator->interface.warningBanner.get()->find("rror") != std::string::npos)
    state.SkipWithError(coordinator->interface.warningBanner.get()->c_str());
  state.counters["switch_p50_ms"] = times.percentile(0.5) * 1e3;
  state.counters["switch_p99_ms"] = times.percentile(0.99) * 1e3;
  state.counters["switch_cpu_p50_ms"] = cpuTimes.percentile(0.5) * 1e3;
  state.counters["segments_at_end"] = static_cast<double>(coordinator->live.currentSegments.get().size());
  state.SetLabel(home ? "home screen shown" : "no screen shown");
}
BENCHMARK(BM_WindowSwitch)
    ->ArgNames({"segments", "home"})
    ->ArgsProduct({{0, 2000, 4000}, {0, 1}})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The rebuild after a rule change of a four-hour session with camera and phone detection,
// the coordinator's current session on the six-month file: its raw events loaded, every
// window judged again, and the segments replaced (a rule flips between iterations, so each
// one replaces).
void BM_CoordinatorRuleChangeRebuild(benchmark::State& state) {
  TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "Lanternmoss.sqlite";
  copySixMonthDatabase(path);
  SessionShape shape;
  shape.start = kDataEnd + 8 * 3600;
  shape.duration = 4 * 3600;
  shape.mode = FocusSessionMode::screenFocus;
  shape.phoneDetection = true;
  std::string sessionID;
  {
    BucketStore store(path.string(), systemClock());
    SessionSimulator simulator(11);
    std::vector<SimulatedSession> sessions{simulator.simulate(shape)};
    storeSessions(store, sessions, store.allRules(), benchLocale());
    sessionID = sessions.front().session.id;
    // Still running, touched just now: the coordinator picks it up as its current session.
    store.database().execute(
        "UPDATE focus_sessions SET status = 'running', ended_at = NULL, updated_at = ? WHERE id = ?;",
        {shape.start + shape.duration, sessionID});
  }
  auto clock = std::make_shared<FixedClock>(shape.start + shape.duration + 1);
  const std::shared_ptr<SessionCoordinator> coordinator =
      SessionCoordinator::create(dependencies(folder.path(), clock));
  if (!coordinator->live.currentSession.get() || coordinator->live.currentSession.get()->id != sessionID) {
    state.SkipWithError("the session was not picked up");
    return;
  }
  // The application most used in the session, classified one way and then the other.
  std::map<std::string, int> uses;
  for (const StateSegmentRecord& segment : coordinator->live.currentSegments.get())
    if (segment.payload.app && segment.payload.app->matchValue) ++uses[*segment.payload.app->matchValue];
  const std::string app = std::max_element(uses.begin(), uses.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                          })->first;
  // Its rule, flipped between its own classification and another at every iteration.
  std::vector<RuleRecord> rules = coordinator->history.rules.get();
  const auto rule = std::find_if(rules.begin(), rules.end(), [&](const RuleRecord& candidate) {
    return candidate.kind == RuleKind::bundleID && candidate.matchValue == app;
  });
  if (rule == rules.end()) {
    state.SkipWithError("no rule names the session's main application");
    return;
  }
  const RuleClassification own = rule->classification;
  const RuleClassification other =
      own == RuleClassification::distracting ? RuleClassification::productive : RuleClassification::distracting;
  benchmark::IterationCount replaced = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rule->classification = rule->classification == own ? other : own;
    coordinator->history.rules.set(rules);
    state.ResumeTiming();
    if (coordinator->reclassifyCurrentSessionSegments()) ++replaced;
    state.PauseTiming();
    coordinator->reloadFromStore();
    state.ResumeTiming();
  }
  if (replaced != state.iterations()) state.SkipWithError("a rule change replaced nothing");
  state.counters["segments"] = static_cast<double>(coordinator->live.currentSegments.get().size());
}
BENCHMARK(BM_CoordinatorRuleChangeRebuild)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace lanternmoss::bench

// The loopback bridge server listens through Qt, so Qt's application object must exist; the
// analytics screen is drawn offscreen.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
