#include "tests/support/RecordingPostHogTracking.hpp"

namespace lanternmoss::test {

void RecordingPostHogTracking::setupIfNeeded() {
  if (setUp || !canSetUp) return;
  setUp = true;
  optedOut = !enabled;
}

void RecordingPostHogTracking::capture(std::string_view event, const TelemetryPayload& properties) {
  captures.push_back({std::string(event), properties});
}

std::optional<PostHogFeatureFlag> RecordingPostHogTracking::featureFlagResult(std::string_view key) {
  const auto found = flags.find(key);
  if (found == flags.end()) return std::nullopt;
  return found->second;
}

std::size_t RecordingPostHogTracking::completeFlagReloads() {
  std::vector<std::function<void()>> reloads = std::move(pendingFlagReloads);
  pendingFlagReloads.clear();
  for (const auto& done : reloads)
    if (done) done();
  return reloads.size();
}

}  // namespace lanternmoss::test
