#pragma once

// The "Scoring" and "Sampling" cards: each a picker over the coordinator's mode and a line
// under it (the scoring one follows the chosen mode).

#include <string>
#include <string_view>
#include <vector>

#include "model/Vocabularies.hpp"
#include "ui/presenters/SettingsChoice.hpp"

namespace lanternmoss {

class SessionView;

struct ScoringAndSamplingPresentation {
  static constexpr std::string_view scoringLabel = "Scoring Mode";
  static constexpr std::string_view samplingLabel = "Sampling Mode";
  static constexpr std::string_view samplingExplanation =
      "Standard samples every 3 seconds. Balanced samples every 6 seconds. Battery Saver samples every 15 seconds.";

  FocusScoringMode scoringMode = FocusScoringMode::strict;
  std::string scoringExplanation{};
  SamplingMode samplingMode = SamplingMode::standard;

  bool operator==(const ScoringAndSamplingPresentation&) const = default;

  static ScoringAndSamplingPresentation make(const SessionView& coordinator);
  // Permissive, strict.
  static const std::vector<SettingsChoice<FocusScoringMode>>& scoringChoices();
  // Standard, balanced, battery saver.
  static const std::vector<SettingsChoice<SamplingMode>>& samplingChoices();
  static std::string scoringExplanationFor(FocusScoringMode mode);
};

}  // namespace lanternmoss
