#pragma once

// What moves with the clock alone while a session runs: the session's elapsed time and the
// breakdown, whose open segment counts up to now. The window hands them, once a second, only to
// the widgets that show them; everything else follows real changes.

#include <string>
#include <vector>

#include "ui/presenters/SessionBreakdownMetric.hpp"

namespace lanternmoss {

class SessionView;

struct TickingFigures {
  // "00:00" without a session.
  std::string elapsedText = "00:00";
  // The breakdown's shown metrics, the open segment counted up to now.
  std::vector<SessionBreakdownMetric> breakdown{};

  static TickingFigures of(const SessionView& coordinator);

  bool operator==(const TickingFigures&) const = default;
};

}  // namespace lanternmoss
