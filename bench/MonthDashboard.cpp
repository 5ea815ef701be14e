// The month dashboard of six months of use: loading one month's sessions, segments and
// application and browser events from a file that also holds every camera sample, and building
// the period snapshot with its trends and source lists.

#include <benchmark/benchmark.h>

#include "bench/support/BenchData.hpp"
#include "engine/AnalyticsBuilder.hpp"

namespace lanternmoss::bench {
namespace {

// The last month of the data set, seen on the first day of the next.
constexpr Date kReferenceDate = kDataEnd - 15 * 86400;
constexpr Date kNow = kDataEnd + 10 * 3600;

// The three reads of a refresh of the month.
PeriodRecords loadMonth(BucketStore& store, const DateInterval& month) {
  return store.periodRecords(month.start, month.end);
}

AnalyticsPeriodSnapshot build(const PeriodRecords& data, const AnalyticsCalendar& calendar) {
  return AnalyticsBuilder::buildPeriodSnapshot(AnalyticsPeriod::month, kReferenceDate, data.sessions, data.segments,
                                               data.appEvents, data.browserEvents, calendar, kNow);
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

void countMonth(benchmark::State& state, const PeriodRecords& data) {
  std::size_t segments = 0;
  std::size_t events = 0;
  for (const auto& [id, list] : data.segments) segments += list.size();
  for (const auto& [id, list] : data.appEvents) events += list.size();
  for (const auto& [id, list] : data.browserEvents) events += list.size();
  state.counters["sessions"] = static_cast<double>(data.sessions.size());
  state.counters["segments"] = static_cast<double>(segments);
  state.counters["app_browser_events"] = static_cast<double>(events);
}

// What a refresh of the month costs: the three reads and the builder.
void BM_MonthDashboard(benchmark::State& state) {
  Fixture& f = fixture();
  PeriodRecords data;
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
  const PeriodRecords data = loadMonth(*f.store, f.month);
  for (auto _ : state) benchmark::DoNotOptimize(build(data, f.calendar));
  countMonth(state, data);
}
BENCHMARK(BM_MonthDashboardBuilder)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
