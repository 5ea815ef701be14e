#include "ui/presenters/StateTimelinePresentation.hpp"

#include <algorithm>

#include "model/FormattingDurations.hpp"
#include "ui/presenters/StatePillPresentation.hpp"

namespace lanternmoss {

StateTimelinePresentation StateTimelinePresentation::make(const std::vector<StateSegmentRecord>& segments) {
  std::vector<DisplayStateSegment> display;
  for (const StateSegmentRecord& segment : segments) appendDisplayStateSegment(display, segment);
  StateTimelinePresentation presentation;
  double sum = 0;
  for (const DisplayStateSegment& segment : display) sum += segment.duration;
  presentation.total = std::max(1.0, sum);
  presentation.blocks.reserve(display.size());
  for (const DisplayStateSegment& segment : display) {
    const double duration = std::max(0.0, segment.duration);
    presentation.blocks.push_back(
        {.id = segment.id,
         .state = segment.state,
         .title = segment.title,
         .duration = segment.duration,
         .tint = stateStyle(segment.state).tint,
         .showsTitle = segment.duration > kTitleShare * presentation.total,
         .toolTip = segment.title + ": " + elapsedDurationFormatter.string(duration).value_or("00:00")});
  }
  return presentation;
}

double StateTimelinePresentation::contentWidth(double offeredWidth) const {
  return std::max(offeredWidth, std::max<double>(1, static_cast<double>(blocks.size())) * kWidthPerBlock);
}

double StateTimelinePresentation::blockWidth(const StateTimelineBlock& block, double contentWidth) const {
  const double gaps = kSpacing * static_cast<double>(blocks.empty() ? 0 : blocks.size() - 1);
  return std::max(kBlockMinimumWidth, (contentWidth - gaps) * block.duration / total);
}

std::optional<std::int64_t> StateTimelinePresentation::latestBlockID() const {
  if (blocks.empty()) return std::nullopt;
  return blocks.back().id;
}

}  // namespace lanternmoss
