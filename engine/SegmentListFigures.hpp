#pragma once

// The breakdown and the main distraction of one session's segments in canonical order
// (accumulateBreakdown, buildSessionSnapshot), kept while the list grows at its end: every
// segment but the last is counted once, the last, which a live session keeps growing, at each
// question. A live session's figures then cost the same at its first segment as at its
// thousandth, and equal a count over the whole list.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "engine/AnalyticsBuilderDetail.hpp"
#include "model/AnalyticsSnapshots.hpp"
#include "model/Records.hpp"

namespace lanternmoss::AnalyticsBuilder {

class SegmentListFigures {
 public:
  // Counts the segments of the list that are not counted yet, all but its last. A list whose
  // counted segments changed or went must be `reset` first.
  void follow(std::span<const StateSegmentRecord> orderedSegments);
  void reset() { *this = SegmentListFigures(); }
  // How many segments are counted: the list may change from there on without a reset.
  std::size_t counted() const { return counted_; }

  // Of the list last followed; with an open end, its last segment runs at least to it.
  SessionBreakdown breakdown(std::span<const StateSegmentRecord> orderedSegments,
                             std::optional<Date> openEnd = std::nullopt) const;
  std::optional<std::string> primarySource(std::span<const StateSegmentRecord> orderedSegments) const;

 private:
  std::size_t counted_ = 0;
  SessionBreakdown sums_;
  detail::InterruptionCounter interruptions_;
  detail::DistractionTable distractions_;
};

}  // namespace lanternmoss::AnalyticsBuilder
