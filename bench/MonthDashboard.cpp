// The month dashboard of six months of use: loading one month's sessions, segments and
// application and browser events from a file that also holds every camera sample, and building
// the period snapshot with its trends and source lists.

#include <benchmark/benchmark.h>

#include "bench/support/DataGenerator.hpp"
#include "engine/AnalyticsBuilder.hpp"

namespace lanternmoss::bench {
namespace {

// The last month of the data set, seen on the first day of the next.
constexpr Date kReferenceDate = kDataEnd - 15 * 86400;
constexpr Date kNow = kDataEnd + 10 * 3600;

struct MonthData {
  std::vector<FocusSessionRecord> sessions;
  AnalyticsBuilder::SegmentsBySession segments;
  AnalyticsBuilder::FrontmostAppEventsBySession apps;
  AnalyticsBuilder::BrowserDomainEventsBySession browsers;
};

// The events of one bucket for many sessions in one query, oldest first per session, as the
// dashboard reads them.
template <class P>
std::unordered_map<std::string, std::vector<BucketEventRecord<P>>> eventsBySession(
    BucketStore& store, const std::vector<std::string>& ids) {
  std::unordered_map<std::string, std::vector<BucketEventRecord<P>>> result;
  if (ids.empty()) return result;
  std::vector<SQLiteValue> bindings{std::string(rawValue(PayloadBucket<P>::value))};
  bindings.insert(bindings.end(), ids.begin(), ids.end());
  const auto rows =
      store.database().query("SELECT * FROM bucket_events\nWHERE bucket_id = ? AND session_id IN (" +
                                 placeholderList(ids.size()) + ")\nORDER BY session_id ASC, ts ASC, id ASC;",
                             bindings);
  for (const SQLiteRow& row : rows) {
    auto event = BucketStore::eventFromRow<P>(row, PayloadBucket<P>::value);
    if (event.sessionID) result[*event.sessionID].push_back(std::move(event));
  }
  return result;
}

MonthData loadMonth(BucketStore& store, const DateInterval& month) {
  MonthData data;
  data.sessions = store.sessionsOverlapping(month.start, month.end);
  std::vector<std::string> ids;
  for (const FocusSessionRecord& session : data.sessions) ids.push_back(session.id);
  for (auto& [id, segments] : store.stateSegmentsForSessions(ids)) data.segments.emplace(id, std::move(segments));
  data.apps = eventsBySession<FrontmostAppEventPayload>(store, ids);
  data.browsers = eventsBySession<BrowserDomainEventPayload>(store, ids);
  return data;
}

AnalyticsPeriodSnapshot build(const MonthData& data, const AnalyticsCalendar& calendar) {
  return AnalyticsBuilder::buildPeriodSnapshot(AnalyticsPeriod::month, kReferenceDate, data.sessions, data.segments,
                                               data.apps, data.browsers, calendar, kNow);
}

struct Fixture {
  Fixture() : calendar(benchLocale()) {
    copySixMonthDatabase(folder.path() / "Lanternmoss.sqlite");
    store = std::make_unique<BucketStore>((folder.path() / "Lanternmoss.sqlite").string(), systemClock());
    month = AnalyticsBuilder::periodInterval(AnalyticsPeriod::month, kReferenceDate, calendar);
  }

  TemporaryFolder folder;
  AnalyticsCalendar calendar;
  std::unique_ptr<BucketStore> store;
  DateInterval month;
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void countMonth(benchmark::State& state, const MonthData& data) {
  std::size_t segments = 0;
  std::size_t events = 0;
  for (const auto& [id, list] : data.segments) segments += list.size();
  for (const auto& [id, list] : data.apps) events += list.size();
  for (const auto& [id, list] : data.browsers) events += list.size();
  state.counters["sessions"] = static_cast<double>(data.sessions.size());
  state.counters["segments"] = static_cast<double>(segments);
  state.counters["app_browser_events"] = static_cast<double>(events);
}

// What a refresh of the month costs: the four reads and the builder.
void BM_MonthDashboard(benchmark::State& state) {
  Fixture& f = fixture();
  MonthData data;
  for (auto _ : state) {
    data = loadMonth(*f.store, f.month);
    benchmark::DoNotOptimize(build(data, f.calendar));
  }
  countMonth(state, data);
}
BENCHMARK(BM_MonthDashboard)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_MonthDashboardReads(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(loadMonth(*f.store, f.month));
}
BENCHMARK(BM_MonthDashboardReads)->Unit(benchmark::kMillisecond)->MinTime(2);

// The builder alone, over data already in memory.
void BM_MonthDashboardBuilder(benchmark::State& state) {
  Fixture& f = fixture();
  const MonthData data = loadMonth(*f.store, f.month);
  for (auto _ : state) benchmark::DoNotOptimize(build(data, f.calendar));
  countMonth(state, data);
}
BENCHMARK(BM_MonthDashboardBuilder)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
