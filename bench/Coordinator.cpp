// The session coordinator's two recurring costs: the one-second tick with a live session and
// nothing changing (it runs 86,400 times a day), and the dashboard's refresh of a month on six
// months of data.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "Watchers/camera/CameraVisionAnalyzer.hpp"
#include "bench/support/DataGenerator.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "platform/CameraPermission.hpp"
#include "platform/FilePasteboard.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/video/V4l2FrameSource.hpp"

namespace lanternmoss::bench {
namespace {

constexpr const char* kSecret = "c2VjcmV0LWtleS1vZi10aGlydHktdHdvLWJ5dGVzISE=";

// A clock the benchmark sets.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(Date now) : now_(now) {}
  Date now() const override { return now_; }
  void set(Date now) { now_ = now; }

 private:
  Date now_;
};

// A desktop that never changes, trusted for window titles.
class QuietDesktop final : public ActiveWindowSource, public IdleTimeSource, public SystemEventSource {
 public:
  Subscription observeActivation(ActivationHandler) override { return {}; }
  std::optional<ActiveWindow> activeWindow() override { return std::nullopt; }
  bool accessibilityTrusted() override { return true; }
  double idleSeconds() override { return 0; }
  Subscription observe(SystemEventSource::Handler) override { return {}; }
};

// Telemetry and services get no answer; nothing leaves the machine.
class NoNetwork final : public HttpTransport {
 public:
  void send(HttpRequest, Completion) override {}
};

// No other process posts anything.
class QuietNotificationCenter final : public DistributedNotificationCenter {
 public:
  void post(std::string_view, const Json&) override {}
  Subscription observe(std::string_view, Handler) override { return {}; }
};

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
  SessionCoordinatorDependencies d;
  d.databasePath = (folder / "Lanternmoss.sqlite").string();
  d.automationFeedDirectory = folder / "AutomationFeed" / "v1";
  d.clock = std::move(clock);
  d.mainLoop = std::make_shared<IdleLoop>();
  d.bundle = std::make_shared<BundleInfo>(std::vector<std::filesystem::path>{folder / "Info.json"});
  d.environment = Environment{{"BROWSER_BRIDGE_SHARED_SECRET", kSecret}};
  d.locale = benchLocale();
  d.userDefaults = std::make_shared<FileUserDefaults>(folder / "user-defaults.json");
  d.systemInfo = std::make_shared<LinuxSystemInfo>();
  d.cameraProbe = std::make_shared<V4l2CameraDeviceProbe>(folder / "no-devices");
  d.loginItems = std::make_shared<XdgAutostartLoginItem>("/usr/bin/lanternmoss", folder / "autostart");
  d.accountLoginName = "bench";
  d.safariPasteboard =
      std::make_shared<FilePasteboard>(std::string(SafariSharedBridge::pasteboardName), folder / "pasteboard");
  const auto desktop = std::make_shared<QuietDesktop>();
  d.activeWindowSource = desktop;
  d.idleTimeSource = desktop;
  d.systemEventSources = {desktop};
  d.distributedNotificationCenter = std::make_shared<QuietNotificationCenter>();
  d.bridgeServerOptions.port = 0;
  d.httpTransport = std::make_shared<NoNetwork>();
  d.logger = Logger(kLogSubsystem, "BrowserBridgeApp", -1);
  d.notificationLogger = Logger(kLogSubsystem, "Notifications", -1);
  d.chromeBridgeLogger = Logger(kLogSubsystem, "ChromeBridge", -1);
  // A machine without a camera; the benchmarks' sessions do not use one.
  d.makeCameraWatcher = [folder, clock = d.clock, loop = d.mainLoop](
                            CameraCaptureQuality quality, CameraWatcher::SampleHandler onSample,
                            CameraWatcher::StatusHandler onStatusChange, double sampleInterval) {
    CameraWatcher::Platform platform;
    platform.frameSource = std::make_unique<V4l2FrameSource>(folder / "no-devices");
    platform.permission = std::make_shared<DeviceNodeCameraPermission>(folder / "no-devices");
    platform.analyzer = std::make_unique<CameraVisionAnalyzer>();
    platform.clock = clock;
    platform.mainLoop = loop;
    platform.logger = Logger(kLogSubsystem, "CameraWatcher", -1);
    return CameraWatcher::create(quality, std::move(onSample), std::move(onStatusChange), sampleInterval,
                                 std::move(platform));
  };
  return d;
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
    SafariSharedBridge::writeEventToPasteboard(pasteboard, event, std::string(kSecret));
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

// The last month of the data, as the analytics screen refreshes it: today's figures and the
// month's snapshot.
void BM_RefreshDashboardMonth(benchmark::State& state) {
  SessionCoordinator& coordinator = *sixMonths().coordinator;
  coordinator.history.analyticsPeriod.set(AnalyticsPeriod::month);
  coordinator.history.analyticsFollowsCurrentPeriod.set(false);
  coordinator.history.analyticsAnchor.set(kDataEnd - 15 * 86400);
  coordinator.interface.selectedDestination.set(AppDestination::analytics);
  for (auto _ : state) coordinator.refreshDashboardSnapshot(false);
  const AnalyticsPeriodSnapshot& month = coordinator.history.dashboardSnapshot.get().analytics;
  state.counters["sessions"] = static_cast<double>(month.sessionUsageSnapshots.size());
  state.SetLabel(month.title);
}
BENCHMARK(BM_RefreshDashboardMonth)->Unit(benchmark::kMillisecond)->MinTime(2);

// What every start, pause, resume and stop pays after writing: the reload of settings, rules,
// the recent sessions, the records of all stopped sessions, the selection and the dashboard.
void BM_ReloadFromStore(benchmark::State& state) {
  SessionCoordinator& coordinator = *sixMonths().coordinator;
  coordinator.history.analyticsPeriod.set(AnalyticsPeriod::today);
  coordinator.history.analyticsFollowsCurrentPeriod.set(true);
  for (auto _ : state) coordinator.reloadFromStore();
}
BENCHMARK(BM_ReloadFromStore)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace lanternmoss::bench

// The loopback bridge server listens through Qt, so Qt's application object must exist.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
