#include "engine/PeriodSnapshotAccumulator.hpp"

#include <algorithm>
#include <stdexcept>

namespace lanternmoss::AnalyticsBuilder {

namespace {

void addSums(DayBreakdownPoint& into, const DayBreakdownPoint& sums) {
  into.focused += sums.focused;
  into.neutral += sums.neutral;
  into.attention += sums.attention;
  into.phone += sums.phone;
  into.digital += sums.digital;
  into.away += sums.away;
  into.unknown += sums.unknown;
  into.setup += sums.setup;
}

bool canonicallyAfter(const StateSegmentRecord& segment, const StateSegmentRecord& newest) {
  return segment.startedAt != newest.startedAt ? segment.startedAt > newest.startedAt : segment.id > newest.id;
}

}  // namespace

PeriodSnapshotAccumulator::PeriodSnapshotAccumulator(AnalyticsPeriod period, Date referenceDate,
                                                     const AnalyticsCalendar& calendar)
    : period_(period),
      referenceDate_(referenceDate),
      calendar_(&calendar),
      interval_(periodInterval(period, referenceDate, calendar)),
      days_(daysInInterval(interval_, calendar)),
      detail_(periodDetail(period, interval_, calendar)) {}

void PeriodSnapshotAccumulator::addSession(
    const FocusSessionRecord& session, std::span<const StateSegmentRecord> segments,
    std::span<const BucketEventRecord<FrontmostAppEventPayload>> appEvents,
    std::span<const BucketEventRecord<BrowserDomainEventPayload>> browserEvents) {
  sessionIndex_[session.id] = sessions_.size();
  SessionPart& part = sessions_.emplace_back(SessionPart{
      session, {}, std::nullopt, 0, false, ActivitySliceBuilder::fromEvents(interval_, appEvents, browserEvents)});
  const CanonicalSegments ordered(segments);
  const std::span<const StateSegmentRecord> list = ordered.segments();
  if (list.empty()) return;
  // Every segment but the last is closed as it is read; only the newest is kept, as a copy.
  for (const StateSegmentRecord& segment : list.first(list.size() - 1)) close(part, segment);
  part.newest = list.back();
}

PeriodSnapshotAccumulator PeriodSnapshotAccumulator::emptyPart(const AnalyticsCalendar& calendar) const {
  return PeriodSnapshotAccumulator(*this, calendar);
}

PeriodSnapshotAccumulator::PeriodSnapshotAccumulator(const PeriodSnapshotAccumulator& whole,
                                                     const AnalyticsCalendar& calendar)
    : period_(whole.period_),
      referenceDate_(whole.referenceDate_),
      calendar_(&calendar),
      interval_(whole.interval_),
      days_(whole.days_) {}

void PeriodSnapshotAccumulator::absorb(PeriodSnapshotAccumulator&& other) {
  if (other.period_ != period_ || other.interval_ != interval_)
    throw std::invalid_argument("Figures of another period cannot be added to these.");
  for (const SessionPart& part : other.sessions_)
    if (sessionIndex_.contains(part.session.id))
      throw std::invalid_argument("The session " + part.session.id + " is counted already.");
  sessions_.reserve(sessions_.size() + other.sessions_.size());
  for (SessionPart& part : other.sessions_) {
    sessionIndex_[part.session.id] = sessions_.size();
    sessions_.push_back(std::move(part));
  }
  other.sessions_.clear();
  other.sessionIndex_.clear();
}

bool PeriodSnapshotAccumulator::replaceSession(const FocusSessionRecord& session) {
  SessionPart* found = part(session.id);
  if (!found) return false;
  found->session = session;
  return true;
}

bool PeriodSnapshotAccumulator::recordSegment(const StateSegmentRecord& segment, bool closesNewest) {
  SessionPart* found = part(segment.sessionID);
  if (!found) return false;
  if (found->newest && found->newest->id == segment.id) {
    if (segment.startedAt != found->newest->startedAt) return false;
    found->newest = segment;
    return true;
  }
  if (found->newest) {
    if (!canonicallyAfter(segment, *found->newest)) return false;
    // The store ends the newest segment where the next begins, unless a gap lies between them.
    if (closesNewest) found->newest->endedAt = segment.startedAt;
    closeNewest(*found);
  }
  found->newest = segment;
  return true;
}

bool PeriodSnapshotAccumulator::recordApplication(const BucketEventRecord<FrontmostAppEventPayload>& event) {
  SessionPart* found = part(event.sessionID);
  // An event inside a closed segment would change what that segment was counted with.
  if (!found || (found->hasClosed && event.timestamp < found->closedEnd)) return false;
  return found->slices.addApplication(event.timestamp, event.payload);
}

bool PeriodSnapshotAccumulator::recordPage(const BucketEventRecord<BrowserDomainEventPayload>& event) {
  SessionPart* found = part(event.sessionID);
  if (!found || (found->hasClosed && event.timestamp < found->closedEnd)) return false;
  return found->slices.addPage(event.timestamp, event.payload);
}

PeriodSnapshotAccumulator::SessionPart* PeriodSnapshotAccumulator::part(const std::optional<std::string>& sessionID) {
  if (!sessionID) return nullptr;
  const auto found = sessionIndex_.find(*sessionID);
  return found == sessionIndex_.end() ? nullptr : &sessions_[found->second];
}

void PeriodSnapshotAccumulator::close(SessionPart& part, const StateSegmentRecord& segment) {
  addToFigures(part.closed, segment, part.slices.slices());
  part.closedEnd = part.hasClosed ? std::max(part.closedEnd, segment.endedAt) : segment.endedAt;
  part.hasClosed = true;
}

void PeriodSnapshotAccumulator::closeNewest(SessionPart& part) {
  close(part, *part.newest);
  part.newest.reset();
}

void PeriodSnapshotAccumulator::addToFigures(Figures& figures, const StateSegmentRecord& segment,
                                             std::span<const ActivitySlice> slices) const {
  if (const std::optional<DateInterval> part = detail::clippedToInterval(segment, interval_)) {
    // Segments outside the period neither count nor end a run of interruptions inside it.
    figures.interruptions.add(segment);
    detail::addToStateFamily(figures.sums, segment, part->duration());
    detail::addDistraction(figures.distractions, segment, part->duration());
    // Split over the days it covers.
    Date cursor = part->start;
    while (cursor < part->end) {
      const std::optional<DateInterval> day = calendar_->dayContaining(cursor);
      if (!day) break;
      const Date partEnd = std::min(day->end, part->end);
      if (!(partEnd > cursor)) break;
      detail::addToStateFamily(figures.days[day->start], segment, partEnd - cursor);
      cursor = partEnd;
    }
  }
  detail::addSegmentUsage(figures.applications, false, segment, interval_, slices);
  detail::addSegmentUsage(figures.websites, true, segment, interval_, slices);
}

AnalyticsPeriodSnapshot PeriodSnapshotAccumulator::snapshot(Date now) const {
  // Newest first; ids compared as plain text.
  std::vector<const SessionPart*> newestFirst;
  newestFirst.reserve(sessions_.size());
  for (const SessionPart& part : sessions_) newestFirst.push_back(&part);
  std::stable_sort(newestFirst.begin(), newestFirst.end(), [](const SessionPart* a, const SessionPart* b) {
    if (a->session.startedAt != b->session.startedAt) return a->session.startedAt > b->session.startedAt;
    return a->session.id > b->session.id;
  });

  AnalyticsPeriodSnapshot snapshot;
  DayBreakdownPoint sums;
  DayTable dayTable;
  dayTable.reserve(days_.size());
  for (const Date day : days_) dayTable.emplace(day, DayBreakdownPoint{day});
  detail::DistractionTable distractions;
  snapshot.sessionUsageSnapshots.reserve(newestFirst.size());
  for (const SessionPart* part : newestFirst) {
    // Stored ends only: a running session's open segment counts to its last stored end.
    Figures figures = part->closed;
    if (part->newest) addToFigures(figures, *part->newest, part->slices.slices());
    snapshot.interruptions += figures.interruptions.count();
    addSums(sums, figures.sums);
    for (const auto& [day, daySums] : figures.days) {
      const auto shown = dayTable.find(day);
      if (shown != dayTable.end()) addSums(shown->second, daySums);
    }
    for (const auto& [name, seconds] : figures.distractions.entries()) distractions[name] += seconds;
    snapshot.sessionUsageSnapshots.push_back(
        {part->session, detail::usageSourceStats(figures.applications), detail::usageSourceStats(figures.websites)});
  }

  snapshot.period = period_;
  snapshot.title = periodTitle(period_, referenceDate_, interval_, *calendar_, now);
  snapshot.detail = detail_;
  snapshot.focusedSeconds = sums.focused;
  snapshot.totalSeconds = sums.setup + detail::trackedSeconds(sums);
  snapshot.focusRate = detail::focusRate(sums);
  snapshot.focusTrend.reserve(days_.size());
  snapshot.dailyBreakdowns.reserve(days_.size());
  for (const Date day : days_) {
    const DayBreakdownPoint& daySums = dayTable.at(day);
    snapshot.focusTrend.push_back({day, detail::focusRate(daySums), daySums.focused});
    snapshot.dailyBreakdowns.push_back(daySums);
  }
  snapshot.appSources = mergeUsageSources(appSourceLists(snapshot.sessionUsageSnapshots));
  snapshot.websiteSources = mergeUsageSources(websiteSourceLists(snapshot.sessionUsageSnapshots));
  snapshot.distractionSources = detail::distractionSourceStats(distractions);
  snapshot.canNavigateBackward = true;
  snapshot.canNavigateForward =
      comparePeriodStarts(period_, referenceDate_, *calendar_, now, [](Date a, Date b) { return a < b; });
  return snapshot;
}

}  // namespace lanternmoss::AnalyticsBuilder
