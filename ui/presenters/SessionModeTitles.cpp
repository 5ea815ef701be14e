#include "ui/presenters/SessionModeTitles.hpp"

#include "model/VocabularyTexts.hpp"

namespace lanternmoss {

namespace {

std::string_view samplingTitle(SamplingMode mode) {
  switch (mode) {
    case SamplingMode::standard:
      return "Standard";
    case SamplingMode::balanced:
      return "Balanced";
    case SamplingMode::batterySaver:
      return "Battery Saver";
  }
  return "Standard";
}

}  // namespace

std::vector<std::string> sessionModeTitles(FocusSessionMode mode, FocusScoringMode scoringMode,
                                           bool requiresAttentionForFocus) {
  std::vector<std::string> titles;
  // Screen Focus is the default, so it goes unnamed.
  if (mode != FocusSessionMode::screenFocus) titles.emplace_back(displayTitle(mode));
  if (scoringMode == FocusScoringMode::strict) titles.emplace_back("Strict Mode");
  if (requiresAttentionForFocus) titles.emplace_back("Attention Required");
  return titles;
}

std::string sessionConfigurationSummary(SamplingMode samplingMode, FocusSessionMode mode,
                                        bool requiresAttentionForFocus, FocusScoringMode scoringMode) {
  std::vector<std::string> titles = sessionModeTitles(mode, scoringMode, requiresAttentionForFocus);
  titles.emplace_back(samplingTitle(samplingMode));
  return joinedWithBullets(titles);
}

std::string joinedWithBullets(const std::vector<std::string>& titles) {
  std::string joined;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) joined += " • ";
    joined += titles[i];
  }
  return joined;
}

}  // namespace lanternmoss
