#pragma once

// The short titles that name a session's configuration in the menu-bar panel and the
// session views.

#include <string>
#include <vector>

#include "model/Vocabularies.hpp"

namespace lanternmoss {

// Up to three titles, in this order: the mode (none for Screen Focus, the default), "Strict
// Mode" for strict scoring, "Attention Required".
std::vector<std::string> sessionModeTitles(FocusSessionMode mode, FocusScoringMode scoringMode,
                                           bool requiresAttentionForFocus);

// The mode titles and then the sampling title, joined by " • ".
std::string sessionConfigurationSummary(SamplingMode samplingMode, FocusSessionMode mode,
                                        bool requiresAttentionForFocus, FocusScoringMode scoringMode);

// The titles joined by " • " (blank, bullet, blank).
std::string joinedWithBullets(const std::vector<std::string>& titles);

}  // namespace lanternmoss
