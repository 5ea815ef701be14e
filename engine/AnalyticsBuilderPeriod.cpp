#include <algorithm>
#include <string_view>
#include <tuple>

#include "engine/AnalyticsBuilder.hpp"
#include "engine/AnalyticsBuilderDetail.hpp"
#include "engine/PeriodSnapshotAccumulator.hpp"
#include "model/FormattingDates.hpp"

namespace lanternmoss::AnalyticsBuilder {

namespace {

double fallbackLength(AnalyticsPeriod period) {
  switch (period) {
    case AnalyticsPeriod::today:
      return 86400;
    case AnalyticsPeriod::week:
      return 604800;
    case AnalyticsPeriod::month:
      return 2678400;
  }
  return 86400;
}

template <class T>
std::span<const T> entryOf(const std::unordered_map<std::string, std::vector<T>>& table, const std::string& key) {
  const auto found = table.find(key);
  if (found == table.end()) return {};
  return found->second;
}

double totalSeconds(const SessionBreakdown& breakdown) { return breakdown.setup + detail::trackedSeconds(breakdown); }

double distractionSeconds(const SessionBreakdown& breakdown) {
  return breakdown.attention + breakdown.phone + breakdown.digital + breakdown.away;
}

// Scans the candidates in order; a later one replaces the choice only when its key is greater,
// so the earlier of two equal ones stays.
template <class IsCandidate, class Key>
std::optional<SessionSnapshot> pickRecord(std::span<const SessionSnapshot> snapshots, IsCandidate isCandidate,
                                          Key key) {
  const SessionSnapshot* chosen = nullptr;
  for (const SessionSnapshot& snapshot : snapshots) {
    if (!isCandidate(snapshot.breakdown)) continue;
    if (!chosen || key(*chosen) < key(snapshot)) chosen = &snapshot;
  }
  if (!chosen) return std::nullopt;
  return *chosen;
}

}  // namespace

DateInterval periodInterval(AnalyticsPeriod period, Date date, const AnalyticsCalendar& calendar) {
  if (const std::optional<DateInterval> interval = calendar.interval(period, date)) return *interval;
  const Date start = calendar.startOfDay(date).value_or(date);
  return {start, start + fallbackLength(period)};
}

std::optional<Date> periodStart(AnalyticsPeriod period, Date date, const AnalyticsCalendar& calendar) {
  const std::optional<DateInterval> interval = calendar.interval(period, date);
  if (!interval) return std::nullopt;
  return interval->start;
}

bool comparePeriodStarts(AnalyticsPeriod period, Date first, const AnalyticsCalendar& calendar, Date second,
                         DateComparison compare) {
  const std::optional<Date> firstStart = periodStart(period, first, calendar);
  const std::optional<Date> secondStart = periodStart(period, second, calendar);
  return firstStart && secondStart && compare(*firstStart, *secondStart);
}

std::string periodTitle(AnalyticsPeriod period, Date referenceDate, DateInterval interval,
                        const AnalyticsCalendar& calendar, Date now) {
  switch (period) {
    case AnalyticsPeriod::today: {
      if (calendar.isSameDay(interval.start, now)) return "Today";
      const std::optional<Date> yesterday = calendar.dayStartAdding(now, -1);
      if (yesterday && calendar.isSameDay(interval.start, *yesterday)) return "Yesterday";
      return LocalizedDateFormatter(calendar.locale(), "EEEE").string(interval.start);
    }
    case AnalyticsPeriod::week:
      if (comparePeriodStarts(period, referenceDate, calendar, now, [](Date a, Date b) { return a == b; }))
        return "This Week";
      return "Week of " + mediumDateFormatter(calendar.locale()).string(interval.start);
    case AnalyticsPeriod::month:
      return LocalizedDateFormatter(calendar.locale(), "MMMM yyyy").string(referenceDate);
  }
  return {};
}

std::string periodDetail(AnalyticsPeriod period, DateInterval interval, const AnalyticsCalendar& calendar) {
  const LocalizedDateFormatter& medium = mediumDateFormatter(calendar.locale());
  if (period == AnalyticsPeriod::today) return medium.string(interval.start);
  // The end is the first moment after the period; a second before it names the last day.
  return medium.string(interval.start) + " - " + medium.string(interval.end - 1);
}

std::vector<Date> daysInInterval(DateInterval interval, const AnalyticsCalendar& calendar) {
  std::vector<Date> days;
  // Only the years 0000 to 9999 have days here; an interval reaching beyond them would be
  // walked for hours, day by day.
  if (!(interval.start >= kEarliestRepresentableDate && interval.end <= kRepresentableDatesEnd)) return days;
  std::optional<Date> cursor = calendar.startOfDay(interval.start);
  while (cursor && *cursor < interval.end) {
    days.push_back(*cursor);
    const std::optional<Date> next = calendar.dayStartAdding(*cursor, 1);
    if (!next || !(*next > *cursor)) break;
    cursor = next;
  }
  return days;
}

std::int64_t interruptionsInInterval(std::span<const StateSegmentRecord> segments, DateInterval interval) {
  const CanonicalSegments ordered(segments);
  detail::InterruptionCounter counter;
  // Segments outside the interval neither count nor end a run inside it.
  for (const StateSegmentRecord& segment : ordered.segments())
    if (detail::clippedToInterval(segment, interval)) counter.add(segment);
  return counter.count();
}

AnalyticsPeriodSnapshot buildPeriodSnapshot(AnalyticsPeriod period, Date referenceDate,
                                            std::span<const FocusSessionRecord> sessions,
                                            const SegmentsBySession& segments,
                                            const FrontmostAppEventsBySession& appEvents,
                                            const BrowserDomainEventsBySession& browserEvents,
                                            const AnalyticsCalendar& calendar, Date now) {
  PeriodSnapshotAccumulator accumulator(period, referenceDate, calendar);
  for (const FocusSessionRecord& session : sessions)
    accumulator.addSession(session, entryOf(segments, session.id), entryOf(appEvents, session.id),
                           entryOf(browserEvents, session.id));
  return accumulator.snapshot(now);
}

namespace detail {

std::optional<DateInterval> clippedToInterval(const StateSegmentRecord& segment, DateInterval interval) {
  const Date start = std::max(interval.start, segment.startedAt);
  const Date end = std::min(interval.end, segment.endedAt);
  if (!(end > start)) return std::nullopt;
  return DateInterval{start, end};
}

}  // namespace detail

std::optional<SessionSnapshot> bestSession(std::span<const SessionSnapshot> snapshots) {
  return pickRecord(
      snapshots, [](const SessionBreakdown& b) { return b.focused > 0; },
      [](const SessionSnapshot& s) {
        const SessionBreakdown& b = s.breakdown;
        return std::make_tuple(b.focused, detail::focusRate(b), -b.interruptions, totalSeconds(b), s.session.startedAt,
                               std::string_view(s.session.id));
      });
}

std::optional<SessionSnapshot> longestUninterruptedSession(std::span<const SessionSnapshot> snapshots) {
  return pickRecord(
      snapshots, [](const SessionBreakdown& b) { return b.focused > 0 && b.interruptions == 0; },
      [](const SessionSnapshot& s) {
        const SessionBreakdown& b = s.breakdown;
        return std::make_tuple(b.focused, detail::focusRate(b), totalSeconds(b), s.session.startedAt,
                               std::string_view(s.session.id));
      });
}

std::optional<SessionSnapshot> worstSession(std::span<const SessionSnapshot> snapshots) {
  return pickRecord(
      snapshots, [](const SessionBreakdown& b) { return detail::trackedSeconds(b) > 0; },
      [](const SessionSnapshot& s) {
        const SessionBreakdown& b = s.breakdown;
        return std::make_tuple(distractionSeconds(b), -detail::focusRate(b), b.interruptions, totalSeconds(b),
                               s.session.startedAt, std::string_view(s.session.id));
      });
}

}  // namespace lanternmoss::AnalyticsBuilder
