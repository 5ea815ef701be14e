// Whatever a deployment configures, nothing leaves the machine under the kill switch,
// under the test-host marker or while the user has telemetry off: the two clients built
// the way the coordinator builds them never hand a request to the transport.

#include <gtest/gtest.h>

#include "platform/qt/QtHttpTransport.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "services/PostHogClient.hpp"
#include "services/SentryClient.hpp"
#include "services/TelemetryPreference.hpp"
#include "storage/BucketStore.hpp"
#include "tests/services/InformationFiles.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/FakeHttpServer.hpp"
#include "tests/support/RecordingHttpTransport.hpp"

namespace lanternmoss {
namespace {

class TelemetryGate : public ::testing::Test {
 protected:
  TelemetryGate() {
    server.reply("POST", "/batch/", test::fakeHttpReply(200));
    server.reply("POST", "/api/1/envelope/", test::fakeHttpReply(200));
  }

  // Builds both clients as launch does and lets each send one thing; how many requests
  // reached the transport.
  std::size_t sendsUnder(const Environment& environment, bool userTurnedTelemetryOff) {
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    const BundleInfo bundle = files.bundle(R"({"SENTRY_DSN":"http://publickey@)" + base.substr(7) +
                                           R"(/1","POSTHOG_API_KEY":"phc_key","POSTHOG_HOST":")" + base +
                                           R"(","POSTHOG_ENABLED":"true","SENTRY_ENABLED":"true",
                                             "TELEMETRY_MODE":"default_on_anonymous","POSTHOG_DEFAULT_ENABLED":"true"})");
    test::TemporaryFolder folder;
    BucketStore store((folder.path() / "Lanternmoss.sqlite").string(), clock);
    if (userTurnedTelemetryOff) {
      store.setSetting("telemetry_enabled", "false");
      store.setSetting("telemetry_consent_resolved", "true");
      store.setSetting("telemetry_preference_source", "user_choice");
    }
    FileUserDefaults defaults(folder.path() / "user-defaults.json");

    const TelemetryConfiguration configuration = TelemetryConfiguration::current(bundle, environment);
    const TelemetryPolicy policy = TelemetryPolicy::current(bundle, environment, true);
    resolveTelemetryPreference(store, policy);
    const bool effective = loadTelemetryPreference(store, policy).enabled;

    test::RecordingHttpTransport recorder(transport);
    SentryClient sentry(recorder, clock, configuration, policy.sentryEnabled, effective);
    PostHogClient analytics(recorder, loop, clock, defaults, configuration, policy.postHogEnabled, effective);
    analytics.setupIfNeeded();
    analytics.capture("app_opened", {{"launch_context", "standard"}});
    analytics.flush();
    sentry.capture(std::runtime_error("a failure"), {});
    return recorder.requests().size();
  }

  QtMainLoop loop;
  QtHttpTransport transport{loop};
  test::FakeHttpServer server;
  test::FakeClock clock;
  test::InformationFiles files;
};

TEST_F(TelemetryGate, NothingReachesTheServicesUnderTheKillSwitchTheTestMarkerOrWithTelemetryOff) {
  EXPECT_EQ(sendsUnder({{"LANTERNMOSS_DISABLE_TELEMETRY", "1"}}, false), 0u) << "kill switch";
  EXPECT_EQ(sendsUnder({{"LANTERNMOSS_TEST_HOST", "1"}}, false), 0u) << "test marker";
  EXPECT_EQ(sendsUnder(currentEnvironment(), false), 0u) << "this test program's own environment";
  EXPECT_EQ(sendsUnder({}, true), 0u) << "the user turned telemetry off";
  EXPECT_TRUE(server.requests().empty());

  // The same deployment without any of them does send, so the checks above can fail.
  EXPECT_EQ(sendsUnder({}, false), 2u);
  EXPECT_TRUE(server.waitForRequests(2));
}

}  // namespace
}  // namespace lanternmoss
