#include "engine/SegmentListFigures.hpp"

#include <algorithm>
#include <vector>

namespace lanternmoss::AnalyticsBuilder {

void SegmentListFigures::follow(std::span<const StateSegmentRecord> orderedSegments) {
  if (orderedSegments.empty()) return;
  for (; counted_ + 1 < orderedSegments.size(); ++counted_) {
    const StateSegmentRecord& segment = orderedSegments[counted_];
    const double duration = segmentDuration(segment);
    detail::addToStateFamily(sums_, segment, duration);
    interruptions_.add(segment);
    detail::addDistraction(distractions_, segment, duration);
  }
}

SessionBreakdown SegmentListFigures::breakdown(std::span<const StateSegmentRecord> orderedSegments,
                                               std::optional<Date> openEnd) const {
  SessionBreakdown breakdown = sums_;
  detail::InterruptionCounter interruptions = interruptions_;
  if (orderedSegments.size() > counted_) {
    const StateSegmentRecord& last = orderedSegments.back();
    // Only the newest segment runs on to the open end, and it is never shortened.
    const double duration =
        openEnd ? std::max(0.0, std::max(last.endedAt, *openEnd) - last.startedAt) : segmentDuration(last);
    detail::addToStateFamily(breakdown, last, duration);
    interruptions.add(last);
  }
  breakdown.interruptions = interruptions.count();
  return breakdown;
}

std::optional<std::string> SegmentListFigures::primarySource(
    std::span<const StateSegmentRecord> orderedSegments) const {
  detail::DistractionTable distractions = distractions_;
  if (orderedSegments.size() > counted_)
    detail::addDistraction(distractions, orderedSegments.back(), segmentDuration(orderedSegments.back()));
  const std::vector<DistractionSourceStat> sources = detail::distractionSourceStats(distractions);
  if (sources.empty()) return std::nullopt;
  return sources.front().name;
}

}  // namespace lanternmoss::AnalyticsBuilder
