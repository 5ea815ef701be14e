#pragma once

// The figures of one period (AnalyticsBuilder::buildPeriodSnapshot, which is built on this)
// kept up to date as a live session's segments and events come. Every segment but the newest
// of a session is counted once, when the next one opens; the newest, which grows with every
// decision, is counted again at each snapshot. So a snapshot costs the same at the first
// segment of the day as at the four thousandth, and equals a build from all the records.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ActivitySliceBuilder.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "engine/AnalyticsBuilderDetail.hpp"

namespace lanternmoss::AnalyticsBuilder {

class PeriodSnapshotAccumulator {
 public:
  // The calendar period containing the reference date; `calendar` must outlive this.
  PeriodSnapshotAccumulator(AnalyticsPeriod period, Date referenceDate, const AnalyticsCalendar& calendar);

  AnalyticsPeriod period() const { return period_; }
  DateInterval interval() const { return interval_; }

  // A session overlapping the period with its segments and events as stored, in any order.
  void addSession(const FocusSessionRecord& session, std::span<const StateSegmentRecord> segments,
                  std::span<const BucketEventRecord<FrontmostAppEventPayload>> appEvents,
                  std::span<const BucketEventRecord<BrowserDomainEventPayload>> browserEvents);

  // What the store just wrote for one of the sessions. Each returns false, when the change
  // cannot be applied in place (a session not held, a segment or event before the newest
  // one), and the accumulator must be built again from the store.
  bool replaceSession(const FocusSessionRecord& session);
  // A segment the store wrote for a decision: the newest one grown, or the next one opened.
  // `closesNewest` is the change's (SegmentTimelineChange): the newest ends where the next
  // begins; without it the newest ended before a pause or an absence and keeps its end.
  bool recordSegment(const StateSegmentRecord& segment, bool closesNewest = true);
  bool recordApplication(const BucketEventRecord<FrontmostAppEventPayload>& event);
  bool recordPage(const BucketEventRecord<BrowserDomainEventPayload>& event);

  // Empty figures of the same period that count on `calendar` (one of the same locale, for use
  // on another thread) and are to be absorbed into figures of the period: the period's texts,
  // which only a snapshot needs, are not made again.
  PeriodSnapshotAccumulator emptyPart(const AnalyticsCalendar& calendar) const;

  // Takes over the sessions that `other`, built for the same period (on another thread, with
  // a calendar of its own), holds; none of them may be held here already. The snapshot is the
  // same as if this had read them all itself.
  void absorb(PeriodSnapshotAccumulator&& other);

  AnalyticsPeriodSnapshot snapshot(Date now) const;

 private:
  // Seconds per state family of one day, or of the whole period.
  using DayTable = std::unordered_map<Date, DayBreakdownPoint>;

  // What segments add to the figures, in their canonical order.
  struct Figures {
    DayBreakdownPoint sums;
    DayTable days;
    detail::InterruptionCounter interruptions;
    detail::DistractionTable distractions;
    detail::UsageTable applications;
    detail::UsageTable websites;
  };

  struct SessionPart {
    FocusSessionRecord session;
    Figures closed;  // every segment but the newest
    std::optional<StateSegmentRecord> newest;
    Date closedEnd = 0;  // the latest end among the closed segments; no event may come before it
    bool hasClosed = false;
    ActivitySliceBuilder slices;
  };

  // emptyPart's: the shape of `whole` without its sessions and texts.
  PeriodSnapshotAccumulator(const PeriodSnapshotAccumulator& whole, const AnalyticsCalendar& calendar);

  void addToFigures(Figures& figures, const StateSegmentRecord& segment, std::span<const ActivitySlice> slices) const;
  // Counts a segment that is no longer the newest into the closed figures.
  void close(SessionPart& part, const StateSegmentRecord& segment);
  void closeNewest(SessionPart& part);
  SessionPart* part(const std::optional<std::string>& sessionID);

  AnalyticsPeriod period_;
  Date referenceDate_;
  const AnalyticsCalendar* calendar_;
  DateInterval interval_;
  std::vector<Date> days_;
  std::string detail_;
  std::vector<SessionPart> sessions_;
  std::unordered_map<std::string, std::size_t> sessionIndex_;
};

}  // namespace lanternmoss::AnalyticsBuilder
