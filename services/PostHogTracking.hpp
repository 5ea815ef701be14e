#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/TelemetryEvents.hpp"

namespace lanternmoss {

// A feature flag as the analytics service last reported it.
struct PostHogFeatureFlag {
  std::string key;
  bool enabled = false;
  std::optional<std::string> variant;

  bool operator==(const PostHogFeatureFlag&) const = default;
};

// The analytics client as the coordinator holds it. PostHogClient is the application's;
// tests hand the coordinator a recording one. Main thread only.
class PostHogTracking {
 public:
  virtual ~PostHogTracking() = default;

  // The effective telemetry state. The coordinator sets it when consent changes and then
  // opts the client in or out; capture paths check it before anything else.
  virtual bool isEnabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;

  // Sets the client up once, when the build allows the provider and a key is configured;
  // it starts opted out unless enabled. Nothing is sent before.
  virtual void setupIfNeeded() = 0;
  virtual bool didSetup() const = 0;

  // Queues the event after the allow-list filter; nothing while not set up or opted out.
  virtual void capture(std::string_view event, const TelemetryPayload& properties) = 0;
  // Sends the queued events now rather than on the client's schedule.
  virtual void flush() = 0;

  // While opted out nothing is queued or sent; opting out drops what was queued.
  virtual void optIn() = 0;
  virtual void optOut() = 0;
  virtual bool isOptedOut() const = 0;

  // Replaces the anonymous identity with a new one (when set up).
  virtual void resetIdentity() = 0;

  // The flag from the last loaded flags, when set up and enabled; none for an unknown flag.
  // Reading a flag reports nothing to the service.
  virtual std::optional<PostHogFeatureFlag> featureFlagResult(std::string_view key) = 0;
  // Loads the flags for the current identity; `done` runs on the main loop afterwards,
  // whether or not they could be loaded.
  virtual void reloadFeatureFlags(std::function<void()> done) = 0;
};

}  // namespace lanternmoss
