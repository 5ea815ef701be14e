// One input through the whole live road, on an empty database and on six months of use, against
// the floor every input pays: one prepared single-row insert committed on its own, measured in
// the same run on the same file.

#include <benchmark/benchmark.h>

#include <optional>

#include "bench/support/BareInsert.hpp"
#include "bench/support/BenchData.hpp"
#include "bench/support/LatencySamples.hpp"
#include "engine/EngineConstants.hpp"
#include "engine/PhonePolicyEngine.hpp"
#include "engine/RecentCameraWindow.hpp"
#include "engine/RuleResolution.hpp"
#include "engine/StateEngine.hpp"

namespace lanternmoss::bench {
namespace {

constexpr std::int64_t kInputs = 2000;

// What the session coordinator does with one watcher input while a session runs, as far as the
// store and the engines go: append the raw event, resolve against the overlaid rules, run the
// phone policy over the recent camera events, evaluate, and record the decision. Like the
// coordinator it keeps between inputs what it would otherwise read back every time: the rules
// with the mode's overlays applied (redone only when the rules or the mode change, which they
// do not here) and the newest camera events, read from the store once when the session is
// picked up and then fed every camera event the store returns on append.
class LiveRoad {
 public:
  LiveRoad(BucketStore& store, const std::vector<RuleRecord>& rules, FocusSessionRecord session)
      : store_(store),
        session_(std::move(session)),
        overlaidRules_(applySessionModeOverlays(rules, session_.sessionMode)),
        recentCameras_(store_.bucketEvents<CameraEventPayload>(BucketID::rawCamera, session_.id, false,
                                                               static_cast<int>(kRecentCameraSampleLimit))),
        locale_(benchLocale()) {}

  void handle(const SimulatedSession& source, const InputRef& ref, Date offset) {
    const Date now = ref.timestamp + offset;
    switch (ref.bucket) {
      case BucketID::rawFrontmostApp:
        app_ = append(source.apps[ref.index], now);
        break;
      case BucketID::rawBrowserDomain:
        browser_ = append(source.browsers[ref.index], now);
        break;
      case BucketID::rawIdle:
        idle_ = append(source.idles[ref.index], now);
        break;
      default:
        camera_ = append(source.cameras[ref.index], now);
        recentCameras_.push(*camera_);
        break;
    }

    StateEngineInput input;
    input.now = now;
    input.session = session_;
    if (session_.cameraTrackingEnabled) {
      input.camera = camera_;
      input.cameraHistory = recentCameras_.samples();
    }
    input.frontmostApp = app_;
    input.browserDomain = browser_;
    input.idle = idle_;
    input.violationCount = violationCount_;
    input.scoringMode = session_.scoringMode;
    input.activityResolution =
        resolveActivity(app_ ? std::optional(app_->payload) : std::nullopt,
                        browser_ ? std::optional(browser_->payload) : std::nullopt, overlaidRules_, locale_);
    input.phonePolicy = session_.phoneDetectionEnabled ? phonePolicy_.evaluate(now, input.cameraHistory)
                                                       : PhonePolicySnapshot::initial();
    const std::optional<StateEngineDecision> decision = StateEngine::evaluate(input);
    if (!decision) return;
    violationCount_ = decision->nextViolationCount;
    store_.recordDerivedState(session_.id, decision->state, decision->reason, decision->payload, now);
  }

 private:
  template <class P>
  BucketEventRecord<P> append(const BucketEventRecord<P>& event, Date now) {
    return store_.appendEvent(PayloadBucket<P>::value, session_.id, now, event.payload);
  }

  BucketStore& store_;
  FocusSessionRecord session_;
  std::vector<RuleRecord> overlaidRules_;
  RecentCameraWindow recentCameras_;
  LocaleContext locale_;
  PhonePolicyEngine phonePolicy_;
  std::optional<AppEvent> app_;
  std::optional<BrowserEvent> browser_;
  std::optional<CameraEvent> camera_;
  std::optional<IdleEvent> idle_;
  std::int64_t violationCount_ = 0;
};

void BM_LiveStep(benchmark::State& state) {
  const bool sixMonths = state.range(0) != 0;
  TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "Lanternmoss.sqlite";
  if (sixMonths)
    copySixMonthDatabase(path);
  else
    makeEmptyDatabase(path);

  BucketStore store(path.string(), systemClock());
  const std::vector<RuleRecord> rules = store.allRules();
  const SessionShape shape = liveStepDay();
  const SimulatedSession source = SessionSimulator(7).simulate(shape);
  const FocusSessionRecord session =
      store
          .createSession(SamplingMode::standard, std::string("Ship the weekly report"), true, FocusScoringMode::strict,
                         FocusSessionMode::screenFocus, true, true, SessionOrigin::manual, "manual", shape.start)
          .session;
  LiveRoad road(store, rules, session);
  BareInsert bare(store.database());
  runBesideBareInsert(state, source, bare, [&](const InputRef& ref, Date offset) { road.handle(source, ref, offset); });
  state.SetLabel(sixMonths ? "six-month database" : "empty database");
}

BENCHMARK(BM_LiveStep)
    ->ArgName("six_months")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kInputs)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
