#include <algorithm>
#include <string_view>
#include <tuple>

#include "engine/AnalyticsBuilder.hpp"
#include "engine/AnalyticsBuilderDetail.hpp"
#include "model/FormattingDates.hpp"

namespace lanternmoss::AnalyticsBuilder {

namespace {

// Day start to that day's seconds per state family.
using DayTable = std::unordered_map<Date, DayBreakdownPoint>;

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

std::optional<DateInterval> clipped(const StateSegmentRecord& segment, DateInterval interval) {
  const Date start = std::max(interval.start, segment.startedAt);
  const Date end = std::min(interval.end, segment.endedAt);
  if (!(end > start)) return std::nullopt;
  return DateInterval{start, end};
}

template <class T>
std::span<const T> entryOf(const std::unordered_map<std::string, std::vector<T>>& table, const std::string& key) {
  const auto found = table.find(key);
  if (found == table.end()) return {};
  return found->second;
}

const DayBreakdownPoint& dayOf(const DayTable& table, Date day) {
  static const DayBreakdownPoint zero;
  const auto found = table.find(day);
  return found == table.end() ? zero : found->second;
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

// Adds a (clipped) stretch of a segment to the days it covers.
void addSegmentToDays(DateInterval clippedInterval, const StateSegmentRecord& segment, DayTable& days,
                      const AnalyticsCalendar& calendar) {
  Date cursor = clippedInterval.start;
  while (cursor < clippedInterval.end) {
    const std::optional<DateInterval> day = calendar.dayContaining(cursor);
    if (!day) return;
    const Date partEnd = std::min(day->end, clippedInterval.end);
    if (!(partEnd > cursor)) return;
    detail::addToStateFamily(days[day->start], segment, partEnd - cursor);
    cursor = partEnd;
  }
}

std::vector<DayFocusTrendPoint> focusTrendPoints(std::span<const Date> days, const DayTable& table) {
  std::vector<DayFocusTrendPoint> points;
  points.reserve(days.size());
  for (const Date day : days) {
    const DayBreakdownPoint& sums = dayOf(table, day);
    points.push_back({day, detail::focusRate(sums), sums.focused});
  }
  return points;
}

std::vector<DayBreakdownPoint> dailyBreakdownPoints(std::span<const Date> days, const DayTable& table) {
  std::vector<DayBreakdownPoint> points;
  points.reserve(days.size());
  for (const Date day : days) {
    DayBreakdownPoint point = dayOf(table, day);
    point.day = day;
    points.push_back(point);
  }
  return points;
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
    if (clipped(segment, interval)) counter.add(segment);
  return counter.count();
}

AnalyticsPeriodSnapshot buildPeriodSnapshot(AnalyticsPeriod period, Date referenceDate,
                                            std::span<const FocusSessionRecord> sessions,
                                            const SegmentsBySession& segments,
                                            const FrontmostAppEventsBySession& appEvents,
                                            const BrowserDomainEventsBySession& browserEvents,
                                            const AnalyticsCalendar& calendar, Date now) {
  const DateInterval interval = periodInterval(period, referenceDate, calendar);
  const std::vector<Date> days = daysInInterval(interval, calendar);
  DayTable dayTable;
  dayTable.reserve(days.size());
  for (const Date day : days) dayTable.emplace(day, DayBreakdownPoint{day});

  // Newest first; ids compared as plain text.
  std::vector<const FocusSessionRecord*> newestFirst;
  newestFirst.reserve(sessions.size());
  for (const FocusSessionRecord& session : sessions) newestFirst.push_back(&session);
  std::stable_sort(newestFirst.begin(), newestFirst.end(),
                   [](const FocusSessionRecord* a, const FocusSessionRecord* b) {
                     if (a->startedAt != b->startedAt) return a->startedAt > b->startedAt;
                     return a->id > b->id;
                   });

  AnalyticsPeriodSnapshot snapshot;
  SessionBreakdown sums;
  std::vector<SegmentSeconds> clippedSegments;
  snapshot.sessionUsageSnapshots.reserve(newestFirst.size());
  for (const FocusSessionRecord* session : newestFirst) {
    const std::span<const StateSegmentRecord> sessionSegments = entryOf(segments, session->id);
    snapshot.interruptions += interruptionsInInterval(sessionSegments, interval);
    // Stored ends only: a running session's open segment counts to its last stored end.
    for (const StateSegmentRecord& segment : sessionSegments) {
      const std::optional<DateInterval> part = clipped(segment, interval);
      if (!part) continue;
      detail::addToStateFamily(sums, segment, part->duration());
      clippedSegments.push_back({&segment, part->duration()});
      addSegmentToDays(*part, segment, dayTable, calendar);
    }
    // One set of slices serves both the application and the website pass.
    const std::vector<ActivitySlice> slices =
        activitySlices(interval, entryOf(appEvents, session->id), entryOf(browserEvents, session->id));
    snapshot.sessionUsageSnapshots.push_back({*session, usageSources(false, sessionSegments, interval, slices),
                                              usageSources(true, sessionSegments, interval, slices)});
  }

  snapshot.period = period;
  snapshot.title = periodTitle(period, referenceDate, interval, calendar, now);
  snapshot.detail = periodDetail(period, interval, calendar);
  snapshot.focusedSeconds = sums.focused;
  snapshot.totalSeconds = sums.setup + detail::trackedSeconds(sums);
  snapshot.focusRate = detail::focusRate(sums);
  snapshot.focusTrend = focusTrendPoints(days, dayTable);
  snapshot.dailyBreakdowns = dailyBreakdownPoints(days, dayTable);
  snapshot.appSources = mergeUsageSources(appSourceLists(snapshot.sessionUsageSnapshots));
  snapshot.websiteSources = mergeUsageSources(websiteSourceLists(snapshot.sessionUsageSnapshots));
  snapshot.distractionSources = distractionSources(clippedSegments);
  snapshot.canNavigateBackward = true;
  snapshot.canNavigateForward =
      comparePeriodStarts(period, referenceDate, calendar, now, [](Date a, Date b) { return a < b; });
  return snapshot;
}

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
