#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/PostHogTracking.hpp"

namespace lanternmoss::test {

// An analytics tracker that keeps every call, for the coordinator's tests. It sends
// nothing and applies no gate of its own: what the coordinator asks for is what it records.
// Set-up succeeds when `canSetUp` is true, opted out unless enabled at that moment, like
// the real client; flag reloads wait until the test completes them.
class RecordingPostHogTracking final : public PostHogTracking {
 public:
  struct Capture {
    std::string event;
    TelemetryPayload properties;

    bool operator==(const Capture&) const = default;
  };

  bool canSetUp = true;
  bool enabled = false;
  bool setUp = false;
  bool optedOut = true;
  std::vector<Capture> captures;
  int flushes = 0;
  int identityResets = 0;
  std::map<std::string, PostHogFeatureFlag, std::less<>> flags;

  bool isEnabled() const override { return enabled; }
  void setEnabled(bool value) override { enabled = value; }
  void setupIfNeeded() override;
  bool didSetup() const override { return setUp; }
  void capture(std::string_view event, const TelemetryPayload& properties) override;
  void flush() override { ++flushes; }
  void optIn() override { optedOut = false; }
  void optOut() override { optedOut = true; }
  bool isOptedOut() const override { return optedOut; }
  void resetIdentity() override { ++identityResets; }
  std::optional<PostHogFeatureFlag> featureFlagResult(std::string_view key) override;
  void reloadFeatureFlags(std::function<void()> done) override { pendingFlagReloads.push_back(std::move(done)); }

  // Runs the completions of the reloads asked for so far; returns how many ran.
  std::size_t completeFlagReloads();

  std::vector<std::function<void()>> pendingFlagReloads;
};

}  // namespace lanternmoss::test
