#pragma once

#include <optional>
#include <string>

#include "model/AnalyticsSnapshots.hpp"
#include "model/Date.hpp"
#include "model/LocaleContext.hpp"

namespace lanternmoss {

// "43%" for 0.425: the fraction times 100, halves rounded away from zero. A NaN counts as 0;
// a value beyond the 64-bit range is held at its end.
std::string percentText(double fraction);

// "2m" for 90 s: whole minutes, halves rounded away from zero (limits as percentText).
std::string minutesText(double seconds);

// "Essay draft · 09:30": the trimmed goal, or "Focus Session" when it is absent or blank,
// then the start time in the user's short time style.
std::string sessionTitle(const std::optional<std::string>& goal, Date start, const LocaleContext& context);

// The three lines offered when the user shares a session: focus time, interruptions and
// focus rate; an empty line; the closing sentence.
std::string shareSummaryText(const SessionSnapshot& snapshot);

}  // namespace lanternmoss
