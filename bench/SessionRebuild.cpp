// Rebuilding a four-hour standard session after a rule change: its raw events loaded from the
// six-month file, replayed through the engines with an evaluation at every input, and its
// segments replaced in one call.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/support/BenchData.hpp"

namespace lanternmoss::bench {
namespace {

struct Fixture {
  Fixture() {
    const std::filesystem::path path = folder.path() / "Lanternmoss.sqlite";
    copySixMonthDatabase(path);
    store = std::make_unique<BucketStore>(path.string(), systemClock());
    rules = store->allRules();
    SessionSimulator simulator(11);
    SessionShape shape;
    shape.start = kDataEnd + 8 * 3600;
    shape.duration = 4 * 3600;
    shape.mode = FocusSessionMode::screenFocus;
    shape.phoneDetection = true;
    std::vector<SimulatedSession> sessions{simulator.simulate(shape)};
    storeSessions(*store, sessions, rules, benchLocale());
    session = sessions.front().session;
  }

  TemporaryFolder folder;
  std::unique_ptr<BucketStore> store;
  std::vector<RuleRecord> rules;
  FocusSessionRecord session;
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

// The session's events of one bucket, oldest first (ties by id), as the rebuild orders them.
template <class P>
std::vector<BucketEventRecord<P>> loadEvents(BucketStore& store, const std::string& id) {
  auto events = store.bucketEvents<P>(PayloadBucket<P>::value, id, false, std::nullopt);
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
    return a.timestamp != b.timestamp ? a.timestamp < b.timestamp : a.id < b.id;
  });
  return events;
}

SimulatedSession loadSession(Fixture& f) {
  SimulatedSession loaded;
  loaded.session = f.session;
  loaded.apps = loadEvents<FrontmostAppEventPayload>(*f.store, f.session.id);
  loaded.browsers = loadEvents<BrowserDomainEventPayload>(*f.store, f.session.id);
  loaded.cameras = loadEvents<CameraEventPayload>(*f.store, f.session.id);
  loaded.idles = loadEvents<IdleEventPayload>(*f.store, f.session.id);
  return loaded;
}

void describe(benchmark::State& state, const SimulatedSession& session, std::size_t segments) {
  state.counters["camera_events"] = static_cast<double>(session.cameras.size());
  state.counters["other_events"] = static_cast<double>(session.inputCount() - session.cameras.size());
  state.counters["segments"] = static_cast<double>(segments);
}

// The whole rebuild: load, replay, replace.
void BM_SessionRebuild(benchmark::State& state) {
  Fixture& f = fixture();
  const LocaleContext locale = benchLocale();
  SimulatedSession loaded;
  std::size_t segments = 0;
  for (auto _ : state) {
    loaded = loadSession(f);
    const auto timeline = replaySession(loaded, f.rules, locale, ReplayOptions{});
    segments = f.store->replaceStateSegments(f.session.id, timeline).size();
  }
  describe(state, loaded, segments);
}
BENCHMARK(BM_SessionRebuild)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SessionRebuildLoad(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(loadSession(f));
}
BENCHMARK(BM_SessionRebuildLoad)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_SessionRebuildReplay(benchmark::State& state) {
  Fixture& f = fixture();
  const LocaleContext locale = benchLocale();
  const SimulatedSession loaded = loadSession(f);
  std::size_t segments = 0;
  for (auto _ : state) segments = replaySession(loaded, f.rules, locale, ReplayOptions{}).size();
  describe(state, loaded, segments);
}
BENCHMARK(BM_SessionRebuildReplay)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_SessionRebuildReplace(benchmark::State& state) {
  Fixture& f = fixture();
  const auto timeline = replaySession(loadSession(f), f.rules, benchLocale(), ReplayOptions{});
  for (auto _ : state) benchmark::DoNotOptimize(f.store->replaceStateSegments(f.session.id, timeline));
}
BENCHMARK(BM_SessionRebuildReplace)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
