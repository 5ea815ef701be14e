#include "ui/presenters/SourceDominantState.hpp"

#include <array>
#include <utility>

namespace lanternmoss {

std::optional<SessionState> dominantState(const UsageSourceStateBreakdown& breakdown) {
  const std::array<std::pair<SessionState, double>, 6> candidates{{
      {SessionState::focused, breakdown.focused},
      {SessionState::neutral, breakdown.neutral},
      {SessionState::attentionRequired, breakdown.attention},
      {SessionState::digitalDistraction, breakdown.digital},
      {SessionState::phoneDistraction, breakdown.phone},
      {SessionState::unknown, breakdown.unknown},
  }};
  std::pair<SessionState, double> best = candidates.front();
  for (std::size_t i = 1; i < candidates.size(); ++i)
    if (candidates[i].second > best.second) best = candidates[i];
  // A NaN first candidate never loses to a later one and never passes this test either.
  if (best.second > 0) return best.first;
  return std::nullopt;
}

}  // namespace lanternmoss
