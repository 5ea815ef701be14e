#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Clock.hpp"
#include "platform/HttpTransport.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"
#include "platform/UserDefaults.hpp"
#include "services/PostHogTracking.hpp"
#include "services/TelemetryConfiguration.hpp"

namespace lanternmoss {

// The analytics client: events go as JSON batches to the service's capture endpoint
// ("<host>/batch/"), flags come from its flags endpoint ("<host>/flags/?v=2"). Nothing is
// collected by the client itself: an event carries only what passed the allow-list filter,
// plus the anonymous identity and the request that no person profile be kept. The identity
// is a random UUID kept in the user defaults. Failed sends are dropped, not retried.
//
// Main thread only; sends never wait for the network, and answers arriving after the
// client is gone are ignored.
class PostHogClient final : public PostHogTracking {
 public:
  // An event on its way out, as the filter sees it.
  struct OutgoingEvent {
    std::string name;
    TelemetryPayload properties;

    bool operator==(const OutgoingEvent&) const = default;
  };

  static constexpr std::string_view kAnonymousIDKey = "analytics_anonymous_id";
  // A capture sends the queue at once when it holds this many events, else after the interval.
  static constexpr std::size_t kFlushAt = 20;
  static constexpr double kFlushIntervalSeconds = 30;
  // Beyond this the oldest queued events are dropped.
  static constexpr std::size_t kMaximumQueuedEvents = 1000;
  static constexpr double kRequestTimeoutSeconds = 10;

  // `providerEnabled` is the build's switch; `isEnabled` the effective telemetry state.
  // Sets itself up at once when it can. A host that is not an http(s) URL disables the
  // client, with one log line.
  PostHogClient(HttpTransport& transport, MainLoop& loop, const Clock& clock, UserDefaults& defaults,
                TelemetryConfiguration configuration, bool providerEnabled, bool isEnabled,
                Logger logger = Logger(kLogSubsystem, "Telemetry"));
  PostHogClient(const PostHogClient&) = delete;
  PostHogClient& operator=(const PostHogClient&) = delete;
  ~PostHogClient() override;

  const TelemetryConfiguration& configuration() const { return configuration_; }
  bool providerEnabled() const { return providerEnabled_; }
  // The raw values of all event names, and of every key any event allows.
  const std::set<std::string>& allowedEventNames() const { return allowedEventNames_; }
  const std::set<std::string>& allowedPropertyKeys() const { return allowedPropertyKeys_; }

  // Drops an event whose name is not allowed; keeps only allowed keys with allowed values.
  std::optional<OutgoingEvent> beforeSendFilter(OutgoingEvent event) const;

  bool isEnabled() const override { return isEnabled_; }
  void setEnabled(bool enabled) override { isEnabled_ = enabled; }
  void setupIfNeeded() override;
  bool didSetup() const override { return didSetup_; }
  void capture(std::string_view event, const TelemetryPayload& properties) override;
  void flush() override;
  void optIn() override { optedOut_ = false; }
  void optOut() override;
  bool isOptedOut() const override { return optedOut_; }
  void resetIdentity() override;
  std::optional<PostHogFeatureFlag> featureFlagResult(std::string_view key) override;
  void reloadFeatureFlags(std::function<void()> done) override;

 private:
  struct Flags;

  std::string newIdentity();
  void send(std::string url, const Json& body, HttpTransport::Completion completion);

  HttpTransport& transport_;
  MainLoop& loop_;
  const Clock& clock_;
  UserDefaults& defaults_;
  TelemetryConfiguration configuration_;
  bool providerEnabled_;
  bool isEnabled_;
  Logger logger_;
  std::set<std::string> allowedEventNames_;
  std::set<std::string> allowedPropertyKeys_;

  bool didSetup_ = false;
  bool invalidHostReported_ = false;
  bool optedOut_ = true;
  std::string batchURL_;
  std::string flagsURL_;
  std::string distinctID_;
  std::vector<Json> queue_;
  TimerHandle flushTimer_;
  // Shared with answers in flight, which outlive the client at times.
  std::shared_ptr<Flags> flags_;
};

}  // namespace lanternmoss
