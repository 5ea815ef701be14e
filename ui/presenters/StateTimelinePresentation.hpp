#pragma once

// The state timeline's blocks: a session's segments folded into display segments (consecutive
// ones of one state and title merged), each with its tint, whether its title fits on it, its
// tooltip, and its width in a strip of a given width.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/Records.hpp"
#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

struct StateTimelineBlock {
  // Of the newest segment merged in.
  std::int64_t id = 0;
  SessionState state = SessionState::unknown;
  std::string title{};
  double duration = 0;
  NamedColor tint = NamedColor::gray;
  // Only a block longer than 18 % of the strip's total carries its title.
  bool showsTitle = false;
  // The title, ": " and the duration.
  std::string toolTip{};

  bool operator==(const StateTimelineBlock&) const = default;
};

struct StateTimelinePresentation {
  static constexpr double kBlockMinimumWidth = 8;
  static constexpr double kWidthPerBlock = 14;
  static constexpr double kTitleShare = 0.18;
  static constexpr double kSpacing = 3;

  std::vector<StateTimelineBlock> blocks{};
  // The blocks' summed duration, at least 1 second.
  double total = 1;

  static StateTimelinePresentation make(const std::vector<StateSegmentRecord>& segments);

  // The strip's width: the width offered, widened to 14 per block.
  double contentWidth(double offeredWidth) const;
  // A block's share of the strip after the gaps between blocks, at least 8: blocks that all
  // reach their least width fill the strip exactly, so the newest is never cut off.
  double blockWidth(const StateTimelineBlock& block, double contentWidth) const;
  // The newest block, which a following timeline keeps in view.
  std::optional<std::int64_t> latestBlockID() const;

  bool operator==(const StateTimelinePresentation&) const = default;
};

}  // namespace lanternmoss
