#pragma once

// The analytics: pure functions that turn stored sessions, state segments and raw events into
// the figures the screens show. Nothing here keeps state between calls, and nothing fails:
// missing data give zeros and empty lists.
//
// Lists of sources come sorted by seconds, most first, ties by name in plain (byte, which for
// UTF-8 is code point) order, and are never capped.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/AnalyticsCalendar.hpp"
#include "model/AnalyticsSnapshots.hpp"
#include "model/Date.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss::AnalyticsBuilder {

// ---- segment order and measures ------------------------------------------------------------

// True when some adjacent pair breaks the canonical order (startedAt, then id, ascending).
bool segmentsOutOfOrder(std::span<const StateSegmentRecord> segments);

// A segment list in canonical order: the list itself when it already was (the store reads
// segments ordered), else a stably sorted copy. Keep the source list alive while this lives.
class CanonicalSegments {
 public:
  explicit CanonicalSegments(std::span<const StateSegmentRecord> segments);
  CanonicalSegments(const CanonicalSegments&) = delete;
  CanonicalSegments& operator=(const CanonicalSegments&) = delete;

  std::span<const StateSegmentRecord> segments() const { return view_; }

 private:
  std::vector<StateSegmentRecord> sorted_;
  std::span<const StateSegmentRecord> view_;
};

// endedAt - startedAt, 0 when not positive.
double segmentDuration(const StateSegmentRecord& segment);

// A segment with a number of seconds credited to it. Points into the list it came from.
struct SegmentSeconds {
  const StateSegmentRecord* segment = nullptr;
  double seconds = 0;
};

// Each segment with its stored duration, in list order.
std::vector<SegmentSeconds> segmentDurations(std::span<const StateSegmentRecord> segments);

// From the session's start to the latest of its record end (endedAt, else updatedAt), the end
// of the last segment passed and, while running, now; never negative.
DateInterval sessionInterval(const FocusSessionRecord& session, std::span<const StateSegmentRecord> segments, Date now);

// ---- session snapshot and live breakdown -----------------------------------------------------

// Seconds per state family and interruptions of segments already in canonical order; with an
// open end, the last segment runs at least to it.
SessionBreakdown accumulateBreakdown(std::span<const StateSegmentRecord> orderedSegments, std::optional<Date> openEnd);

// The live breakdown: a running session's newest segment counts up to now.
SessionBreakdown sessionBreakdown(std::span<const StateSegmentRecord> segments, std::optional<SessionStatus> status,
                                  Date now);

// "Pause: auto pause person missing": the lifecycle event capitalised, the reason with spaces.
std::string eventLogLabel(const SessionEventPayload& payload);

// Each entry of the event log gets a fresh identity from newEntryID (the caller passes a random
// UUID generator), so two builds of one session never share identities.
SessionSnapshot buildSessionSnapshot(const FocusSessionRecord& session, std::span<const StateSegmentRecord> segments,
                                     std::span<const BucketEventRecord<SessionEventPayload>> lifecycleEvents,
                                     const std::function<std::string()>& newEntryID);

class SegmentListFigures;
// The same from figures that follow the segments, already in canonical order.
SessionSnapshot buildSessionSnapshot(const FocusSessionRecord& session, const SegmentListFigures& figures,
                                     std::span<const StateSegmentRecord> orderedSegments,
                                     std::span<const BucketEventRecord<SessionEventPayload>> lifecycleEvents,
                                     const std::function<std::string()>& newEntryID);

// ---- source usage and state-source summaries -------------------------------------------------

// A stretch of unchanged activity: the frontmost application in force and, while a supported
// browser was frontmost, the last domain it reported.
struct ActivitySlice {
  DateInterval interval;
  std::optional<std::string> appName;
  std::optional<std::string> bundleID;
  std::optional<std::string> domain;

  bool operator==(const ActivitySlice&) const = default;
};

using FrontmostAppEvents = std::vector<BucketEventRecord<FrontmostAppEventPayload>>;
using BrowserDomainEvents = std::vector<BucketEventRecord<BrowserDomainEventPayload>>;

// Cuts the interval along the events into slices, in time order. Events before the interval
// set what is in force when it begins.
std::vector<ActivitySlice> activitySlices(DateInterval interval,
                                          std::span<const BucketEventRecord<FrontmostAppEventPayload>> appEvents,
                                          std::span<const BucketEventRecord<BrowserDomainEventPayload>> browserEvents);

// Application usage (websites false) or website usage (websites true) of the segments within
// the interval; time no slice explains goes to the source in the segment's own payload.
// `slices` must be in time order, as activitySlices gives them.
std::vector<UsageSourceStat> usageSources(bool websites, std::span<const StateSegmentRecord> segments,
                                          DateInterval interval, std::span<const ActivitySlice> slices);

// The applications or websites of each session usage snapshot, in order.
std::vector<std::span<const UsageSourceStat>> appSourceLists(std::span<const SessionUsageSnapshot> snapshots);
std::vector<std::span<const UsageSourceStat>> websiteSourceLists(std::span<const SessionUsageSnapshot> snapshots);

// Sums per-session lists by name; a name keeps a rule target only while every target it met
// names the same target.
std::vector<UsageSourceStat> mergeUsageSources(std::span<const std::span<const UsageSourceStat>> lists);

// Seconds per distraction label: "Attention required", "Phone visible", or a digital
// distraction's payload source label. The seconds are taken as given; a pair without seconds adds nothing.
std::vector<DistractionSourceStat> distractionSources(std::span<const SegmentSeconds> segments);

// The sources of one state in a session, for the home screen's breakdown rows. A running
// session's newest segment runs to now.
std::vector<SessionStateSourceStat> stateSourceSummaries(SessionState state,
                                                         std::span<const StateSegmentRecord> segments,
                                                         std::optional<SessionStatus> status, Date now);

// The short title of what a segment's time was spent on.
std::string segmentTitle(const StateSegmentRecord& segment);

// The title of a breakdown row: the display label of its one reason, else the state's name.
std::string stateSourceTitle(SessionState state, std::span<const StateSegmentRecord> segments);

// ---- period snapshot, trends and records -----------------------------------------------------

using SegmentsBySession = std::unordered_map<std::string, std::vector<StateSegmentRecord>>;
using FrontmostAppEventsBySession = std::unordered_map<std::string, FrontmostAppEvents>;
using BrowserDomainEventsBySession = std::unordered_map<std::string, BrowserDomainEvents>;

// The calendar day, week or month containing the date; when the calendar cannot say, a fixed
// length (1, 7 or 31 days) from the start of the date's day.
DateInterval periodInterval(AnalyticsPeriod period, Date date, const AnalyticsCalendar& calendar);

// The start of the calendar period containing the date; nothing when the calendar cannot say.
std::optional<Date> periodStart(AnalyticsPeriod period, Date date, const AnalyticsCalendar& calendar);

using DateComparison = bool (*)(Date, Date);

// compare(start of first's period, start of second's period); false when either is unknown.
bool comparePeriodStarts(AnalyticsPeriod period, Date first, const AnalyticsCalendar& calendar, Date second,
                         DateComparison compare);

// "Today", "Yesterday" or the weekday; "This Week" or "Week of <date>"; month and year.
std::string periodTitle(AnalyticsPeriod period, Date referenceDate, DateInterval interval,
                        const AnalyticsCalendar& calendar, Date now);

// The period's first day, and for weeks and months " - " and its last day, in medium date style.
std::string periodDetail(AnalyticsPeriod period, DateInterval interval, const AnalyticsCalendar& calendar);

// The start of every calendar day the interval touches; none for an interval that reaches
// outside the years 0000 to 9999.
std::vector<Date> daysInInterval(DateInterval interval, const AnalyticsCalendar& calendar);

// Interruptions of one session counted over the segments that overlap the interval.
std::int64_t interruptionsInInterval(std::span<const StateSegmentRecord> segments, DateInterval interval);

// The figures of the calendar period containing the reference date over the sessions passed
// (those overlapping it); a session missing from a table has no segments or events.
AnalyticsPeriodSnapshot buildPeriodSnapshot(AnalyticsPeriod period, Date referenceDate,
                                            std::span<const FocusSessionRecord> sessions,
                                            const SegmentsBySession& segments,
                                            const FrontmostAppEventsBySession& appEvents,
                                            const BrowserDomainEventsBySession& browserEvents,
                                            const AnalyticsCalendar& calendar, Date now);

// Most focused time, then higher focus rate, fewer interruptions, more time, later, greater id.
std::optional<SessionSnapshot> bestSession(std::span<const SessionSnapshot> snapshots);
// Among sessions without interruptions: most focused time, higher rate, more time, later, greater id.
std::optional<SessionSnapshot> longestUninterruptedSession(std::span<const SessionSnapshot> snapshots);
// Most distraction time, then lower focus rate, more interruptions, more time, later, greater id.
std::optional<SessionSnapshot> worstSession(std::span<const SessionSnapshot> snapshots);

}  // namespace lanternmoss::AnalyticsBuilder
