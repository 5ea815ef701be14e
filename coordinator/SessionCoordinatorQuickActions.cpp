// What the one-click classification buttons would classify: the live target, else the last
// segment's.

#include "coordinator/ClassificationTarget.hpp"
#include "coordinator/SessionCoordinator.hpp"

namespace lanternmoss {

std::optional<RuleTarget> SessionCoordinator::liveClassificationTarget() const {
  // Our own window in front names the application the user came from: the one they would classify.
  if (const std::optional<FrontmostAppEventPayload> before =
          applicationBeforeOwnWindow(inputs.liveFrontmostAppBundleID.get(), inputs.lastOtherFrontmostApp.get()))
    return lanternmoss::liveClassificationTarget(before->bundleID, before->appName, inputs.liveBrowserDomain.get());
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
