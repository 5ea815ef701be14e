// The one-tap session controls that are not pause and stop (SessionCoordinatorLifecycle.cpp)
// and what the one-click classification buttons would classify.

#include "coordinator/ClassificationTarget.hpp"
#include "coordinator/SessionCoordinator.hpp"

namespace lanternmoss {

void SessionCoordinator::requestSessionStart(bool freshStart, bool showModePicker) {
  if (const std::optional<FocusSessionRecord> current = live.currentSession.get()) {
    try {
      stopIfInactive(*current, true, true);
    } catch (const std::exception& error) {
      reportToBanner(error);
    }
  }
  // A session that is still current is neither resumed nor restarted from here.
  if (live.currentSession.get()) return;
  if (freshStart) interface.sessionStartGoalText.set("");
  presentSessionStartPrompt(freshStart, showModePicker);
}

std::optional<RuleTarget> SessionCoordinator::liveClassificationTarget() const {
  return lanternmoss::liveClassificationTarget(inputs.liveFrontmostAppBundleID.get(), inputs.liveFrontmostAppName.get(),
                                               inputs.liveBrowserDomain.get());
}

std::optional<RuleTarget> SessionCoordinator::currentClassificationTarget() const {
  if (std::optional<RuleTarget> target = liveClassificationTarget()) return target;
  const std::vector<StateSegmentRecord>& segments = live.currentSegments.get();
  if (segments.empty()) return std::nullopt;
  return payloadClassificationTarget(segments.back().payload, dependencies_.locale);
}

}  // namespace lanternmoss
