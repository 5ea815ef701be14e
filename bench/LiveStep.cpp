// One input through the whole live road, on an empty database and on six months of use, against
// the floor every input pays: one prepared single-row insert committed on its own, measured in
// the same run on the same file. And the same road with as many rules as a rule set may hold,
// against the road with the default catalog alone, input by input in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  RuleIndex overlaidRules_;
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

// The most a rule set may hold (an import's cap), filled with the rules that cost resolution the
// most: application rules, identifiers and families in turn, each of the longest value a rule
// may have, none of them matching; the catalog's rules stay among them, so both roads decide
// alike and differ only in the rules they look through.
std::vector<RuleRecord> withTheMostAppRules(std::vector<RuleRecord> rules) {
  constexpr std::size_t kMostRules = 10'000;
  constexpr std::size_t kLongestValue = 253;
  for (std::size_t i = 0; rules.size() < kMostRules; ++i) {
    const bool family = i % 2 != 0;
    std::string value = (family ? "Tool " : "org.example.tool") + std::to_string(i) + " ";
    value.resize(kLongestValue, family ? 'w' : 'x');
    rules.push_back({.id = "many-" + std::to_string(i),
                     .kind = family ? RuleKind::appFamily : RuleKind::bundleID,
                     .matchType = family ? RuleMatchType::suffix : RuleMatchType::exact,
                     .matchValue = std::move(value),
                     .classification = RuleClassification::distracting,
                     .enabled = true});
  }
  return rules;
}

// Both roads on empty files of their own, each input through one and then the other.
void BM_LiveStepMostRules(benchmark::State& state) {
  TemporaryFolder folder;
  const SessionShape shape = liveStepDay();
  const SimulatedSession source = SessionSimulator(7).simulate(shape);
  struct Road {
    std::unique_ptr<BucketStore> store;
    std::unique_ptr<LiveRoad> road;
    LatencySamples wall;
    LatencySamples cpu;
  };
  const auto makeRoad = [&](const std::string& name, bool mostRules) {
    const std::filesystem::path path = folder.path() / name;
    makeEmptyDatabase(path);
    Road road;
    road.store = std::make_unique<BucketStore>(path.string(), systemClock());
    const std::vector<RuleRecord> catalog = road.store->allRules();
    const FocusSessionRecord session =
        road.store
            ->createSession(SamplingMode::standard, std::string("Ship the weekly report"), true,
                            FocusScoringMode::strict, FocusSessionMode::screenFocus, true, true, SessionOrigin::manual,
                            "manual", shape.start)
            .session;
    road.road = std::make_unique<LiveRoad>(*road.store, mostRules ? withTheMostAppRules(catalog) : catalog, session);
    return road;
  };
  Road catalog = makeRoad("catalog.sqlite", false);
  Road most = makeRoad("most-rules.sqlite", true);
  const std::vector<InputRef> inputs = inputsInTimeOrder(source);
  std::size_t next = 0;
  for (auto _ : state) {
    const InputRef& ref = inputs[next % inputs.size()];
    const Date offset = static_cast<double>(next / inputs.size()) * 86400;
    ++next;
    for (Road* road : {&catalog, &most}) {
      const WallAndCpu elapsed = timedWithCpu([&] { road->road->handle(source, ref, offset); });
      road->wall.add(elapsed.wall);
      road->cpu.add(elapsed.cpu);
      if (road == &most) state.SetIterationTime(std::chrono::duration<double>(elapsed.wall).count());
    }
  }
  const auto ratio = [](const LatencySamples& over, const LatencySamples& under) {
    const double floor = under.percentile(0.5);
    return floor > 0 ? over.percentile(0.5) / floor : 0;
  };
  state.counters["live_p50_ms"] = most.wall.percentile(0.5) * 1e3;
  state.counters["live_p99_ms"] = most.wall.percentile(0.99) * 1e3;
  state.counters["live_cpu_p50_ms"] = most.cpu.percentile(0.5) * 1e3;
  state.counters["catalog_p50_ms"] = catalog.wall.percentile(0.5) * 1e3;
  state.counters["catalog_cpu_p50_ms"] = catalog.cpu.percentile(0.5) * 1e3;
  state.counters["most_rules_over_catalog"] = ratio(most.wall, catalog.wall);
  state.counters["most_rules_over_catalog_cpu"] = ratio(most.cpu, catalog.cpu);
  state.SetLabel("10,000 rules against the default catalog, empty files");
}

BENCHMARK(BM_LiveStepMostRules)->Iterations(kInputs)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
