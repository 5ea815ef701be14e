#pragma once

// One state's tile of the live session's breakdown on home, and the block's arithmetic: the
// seven metrics in their fixed order with this block's own colours, which of them show, the
// bar's segment widths (every shown state keeps a sliver, the segments fill the bar), and the
// texts of a tile.

#include <string>
#include <vector>

#include "model/Vocabularies.hpp"
#include "ui/presenters/PresentedColor.hpp"

namespace lanternmoss {

class SessionView;
struct SessionBreakdown;

struct SessionBreakdownMetric {
  // Unknown time up to this many seconds shows neither a tile nor a segment.
  static constexpr double kUnknownThreshold = 15;
  // A shown state's least share of the bar before the shares are normalised.
  static constexpr double kMinimumFraction = 0.035;

  std::string id{};
  SessionState state = SessionState::unknown;
  std::string label{};
  PresentedColor color{};
  double duration = 0;
  // The whole session's seconds, setup included; the same for every metric.
  double total = 0;

  // "0%" without session time, else the duration's share of the whole session.
  std::string shareText() const;
  // The duration as the clock writes it, "00:00" when it cannot.
  std::string durationText() const;
  // "Show focused sources".
  std::string helpTag() const;

  bool operator==(const SessionBreakdownMetric&) const = default;
};

// The seven metrics of the coordinator's live breakdown, in their fixed order.
std::vector<SessionBreakdownMetric> sessionBreakdownMetrics(const SessionView& coordinator);
// Those with time, short unknown time left out.
std::vector<SessionBreakdownMetric> visibleSessionBreakdownMetrics(const std::vector<SessionBreakdownMetric>& metrics);
// The metric's share of the bar among the visible ones; 0 for one not among them.
double sessionBreakdownSegmentFraction(const std::vector<SessionBreakdownMetric>& visible, const std::string& id);

// The breakdown's seconds of a state's family.
double breakdownSeconds(const SessionBreakdown& breakdown, SessionState state);
// All eight families, setup included.
double breakdownTotal(const SessionBreakdown& breakdown);
// The padded clock text of a duration, negative counted as 0, "00:00" when it cannot be written.
std::string breakdownDurationText(double seconds);

}  // namespace lanternmoss
