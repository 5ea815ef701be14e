#pragma once

// The state that took most of one source's time, shared by every list of sources that marks
// it: the period's sources, a session's sources in the period and the session detail.

#include <optional>

#include "model/AnalyticsSnapshots.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

// The largest of focused, neutral, attention required, digital distraction, phone distraction
// and unknown, in that order, a later one winning only when strictly greater; none when the
// largest is not above 0 (all zero, negative or not a number). A source's breakdown holds no
// away time, so away is never dominant.
std::optional<SessionState> dominantState(const UsageSourceStateBreakdown& breakdown);

}  // namespace lanternmoss
