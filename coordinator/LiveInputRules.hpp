#pragma once

// The small rules of the live road: which browser's events count while an application is in
// front, how an input's time is chosen, and the banner a decision shows. Pure functions.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "model/Date.hpp"
#include "model/StateEngineTypes.hpp"

namespace lanternmoss {

// The browser name an event must carry while the application is in front: "Safari" for
// Safari, "Chrome" for Google Chrome and for Atlas (whose extension is Chrome's); none for
// anything else (exact, case-sensitive).
std::optional<std::string_view> browserNameInFront(std::string_view frontmostBundleID);

// The latest of them all: a and b, then c and each of `later` when not earlier.
Date latestDate(Date a, Date b, Date c, std::initializer_list<Date> later = {});

// The banner a decision shows by its reason ("Away", "Phone Visible", ...); none clears it.
std::optional<std::string> warningLabelForDecision(const StateEngineDecision& decision);

}  // namespace lanternmoss
