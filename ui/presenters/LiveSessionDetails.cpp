#include "ui/presenters/LiveSessionDetails.hpp"

#include "coordinator/SessionView.hpp"
#include "model/FormattingDates.hpp"
#include "model/FormattingUnicode.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/SignalTexts.hpp"

namespace lanternmoss {

LiveSessionDetails LiveSessionDetails::of(const SessionView& coordinator, bool steadyFocusLayout) {
  LiveSessionDetails details;
  const std::optional<FocusSessionRecord>& session = coordinator.live.currentSession.get();
  if (!session) {
    details.heroSubtitle = "Choose how you want to study, then add an optional goal before you begin.";
    return details;
  }
  const std::string goal = trimmingWhitespaceAndNewlines(session->goalText.value_or(""));
  if (!goal.empty()) {
    details.detailsGoal = session->goalText.value_or("");
    details.compactGoal = goal;
  }
  details.startedText = "Started " + shortTimeFormatter(coordinator.locale()).string(session->startedAt);
  details.settingsLine = currentSessionModeTitles(coordinator);
  if (details.settingsLine && details.settingsLine->empty()) details.settingsLine.reset();
  details.sourceLine = currentSourceLabel(coordinator);
  if (!steadyFocusLayout)
    details.heroSubtitle =
        details.settingsLine ? *details.settingsLine + " \u2022 " + *details.startedText : *details.startedText;
  details.buttons = sessionControlButtons(coordinator);
  return details;
}

bool showsSteadyFocusLayout(const SessionView& coordinator, bool showsRecoveryCallout) {
  const std::optional<FocusSessionRecord>& session = coordinator.live.currentSession.get();
  const std::vector<StateSegmentRecord>& segments = coordinator.live.currentSegments.get();
  return session && session->status == SessionStatus::running && !segments.empty() &&
         segments.back().state == SessionState::focused && !showsRecoveryCallout;
}

}  // namespace lanternmoss
