#include "ui/presenters/HomeSignalsGridPresentation.hpp"

#include "coordinator/ClassificationTarget.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/presenters/SessionSourcesPresentation.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/ShellFacts.hpp"
#include "ui/presenters/SignalTexts.hpp"
#include "ui/presenters/StatePillPresentation.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

std::string currentRiskSymbol(const SessionView& coordinator) {
  if (isManualPause(coordinator.live.currentSession.get())) return kManualPauseSymbolName;
  const std::vector<StateSegmentRecord>& segments = coordinator.live.currentSegments.get();
  // The state table's symbols are this card's.
  return stateStyle(segments.empty() ? SessionState::unknown : segments.back().state).symbolName;
}

NamedColor attentionSignalTint(const SessionView& coordinator) {
  const bool tracking = coordinator.live.currentSession.get()->cameraTrackingEnabled;
  return coordinator.signalPhase() == SignalPhase::active && tracking &&
                 coordinator.inputs.liveDisplayAttention.get() == DisplayAttention::onDisplay
             ? NamedColor::green
             : NamedColor::secondary;
}

}  // namespace

bool needsSignalSetup(const SessionView& coordinator) {
  return cameraNeedsSetup(coordinator) || browserNeedsSetup(coordinator);
}

HomeSignalsGridPresentation HomeSignalsGridPresentation::of(const SessionView& coordinator) {
  HomeSignalsGridPresentation grid;
  grid.camera = HomeSetupCardPresentation::camera(coordinator);
  grid.browser = HomeSetupCardPresentation::browser(coordinator);
  if (!coordinator.live.currentSession.get()) {
    if (cameraNeedsSetup(coordinator)) grid.cards.push_back(HomeSignalCard::camera);
    if (browserNeedsSetup(coordinator)) grid.cards.push_back(HomeSignalCard::browser);
    return grid;
  }
  grid.cards = {HomeSignalCard::camera, HomeSignalCard::browser};
  // Also while our own window is in front after another application: the card keeps naming that
  // one, so that it can be classified from here with the keyboard.
  if (coordinator.isOtherAppFrontmost() || applicationBeforeOwnWindow(coordinator.inputs.liveFrontmostAppBundleID.get(),
                                                                      coordinator.inputs.lastOtherFrontmostApp.get())) {
    grid.cards.push_back(HomeSignalCard::currentSource);
    const std::optional<RuleTarget> target = coordinator.currentClassificationTarget();
    grid.currentSource = {currentActivityLine(coordinator), target,
                          SessionSourcesPresentation::savedClassification(target, {}, coordinator.history.rules.get())};
  }
  grid.cards.push_back(HomeSignalCard::currentRisk);
  grid.cards.push_back(HomeSignalCard::attention);
  grid.currentRisk = {
      "Current Risk", currentReasonLabel(coordinator), currentStateExplanation(coordinator),
      coordinator.signalPhase() == SignalPhase::active ? homeLiveStateTint(coordinator) : NamedColor::secondary,
      currentRiskSymbol(coordinator)};
  grid.attention = {"Attention", attentionStatusTitle(coordinator), attentionChecksDetail(coordinator),
                    attentionSignalTint(coordinator), "eyes"_symbol};
  return grid;
}

}  // namespace lanternmoss
