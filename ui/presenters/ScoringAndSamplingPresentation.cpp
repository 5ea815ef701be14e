#include "ui/presenters/ScoringAndSamplingPresentation.hpp"

#include "coordinator/SessionView.hpp"

namespace lanternmoss {

ScoringAndSamplingPresentation ScoringAndSamplingPresentation::make(const SessionView& coordinator) {
  ScoringAndSamplingPresentation presentation;
  presentation.scoringMode = coordinator.settings.scoringMode.get();
  presentation.scoringExplanation = scoringExplanationFor(presentation.scoringMode);
  presentation.samplingMode = coordinator.settings.samplingMode.get();
  return presentation;
}

const std::vector<SettingsChoice<FocusScoringMode>>& ScoringAndSamplingPresentation::scoringChoices() {
  static const std::vector<SettingsChoice<FocusScoringMode>> choices{{FocusScoringMode::permissive, "Permissive"},
                                                                     {FocusScoringMode::strict, "Strict"}};
  return choices;
}

const std::vector<SettingsChoice<SamplingMode>>& ScoringAndSamplingPresentation::samplingChoices() {
  static const std::vector<SettingsChoice<SamplingMode>> choices{{SamplingMode::standard, "Standard (3s)"},
                                                                 {SamplingMode::balanced, "Balanced (6s)"},
                                                                 {SamplingMode::batterySaver, "Battery Saver (15s)"}};
  return choices;
}

std::string ScoringAndSamplingPresentation::scoringExplanationFor(FocusScoringMode mode) {
  if (mode == FocusScoringMode::permissive)
    return "Time counts as focused unless the frontmost app or domain is explicitly distracting.";
  return "Only explicitly productive apps or domains count as focused. Neutral rules stay neutral, and everything "
         "else counts as distracted time.";
}

}  // namespace lanternmoss
