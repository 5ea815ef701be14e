#include <gtest/gtest.h>

#include "model/Iso8601.hpp"
#include "platform/qt/QtHttpTransport.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "services/PostHogClient.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/FakeHttpServer.hpp"
#include "tests/support/ManualLoop.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/RecordingHttpTransport.hpp"

namespace lanternmoss {
namespace {

// Compares objects without regard to the order of their keys.
nlohmann::json unordered(const Json& value) { return nlohmann::json::parse(value.dump()); }

// An analytics client against the loopback fake of the service.
class AnalyticsService : public ::testing::Test {
 protected:
  AnalyticsService() { server.reply("POST", "/batch/", test::fakeHttpReply(200, R"({"status":1})")); }

  TelemetryConfiguration configuration() const {
    TelemetryConfiguration configured;
    configured.postHogAPIKey = "phc_project_key";
    configured.postHogHost = server.url("/");
    return configured;
  }
  std::unique_ptr<PostHogClient> client(bool providerEnabled = true, bool enabled = true) {
    return std::make_unique<PostHogClient>(transport, loop, clock, defaults, configuration(), providerEnabled, enabled,
                                           log.logger("Telemetry"));
  }
  // The events of every batch the service has received, in order.
  std::vector<Json> receivedEvents(std::size_t batches) {
    EXPECT_TRUE(server.waitForRequests(batches));
    std::vector<Json> events;
    for (const test::FakeHttpRequest& request : server.requests()) {
      EXPECT_EQ(request.path, "/batch/");
      const Json body = parseJson(request.body);
      EXPECT_EQ(body.at("api_key"), "phc_project_key");
      for (const Json& event : body.at("batch")) events.push_back(event);
    }
    return events;
  }

  QtMainLoop loop;
  QtHttpTransport transport{loop};
  test::FakeHttpServer server;
  test::FakeClock clock{at("2024-05-01T09:30:00.25Z")};
  test::TemporaryFolder folder;
  FileUserDefaults defaults{folder.path() / "user-defaults.json"};
  test::CapturedLog log;

  static Date at(const char* iso) { return *parseIso8601(iso, {.allowFraction = true, .requireFraction = false}); }
};

TEST_F(AnalyticsService, ReceivesOnlyAllowListedPropertiesAndTheIdentityAddedAfterTheFilter) {
  const auto analytics = client();
  ASSERT_TRUE(analytics->didSetup());
  analytics->capture("session_paused", {{"pause_kind", "manual"},
                                        {"focus_rate", 0.5},
                                        {"days_since_install", 3},
                                        {"$device_name", "Alice's laptop"},
                                        {"window_title", "Quarterly salaries.xlsx"},
                                        {"distinct_id", "spoofed"},
                                        {"pause_reason", Json::array({"a", "list"})},
                                        {"surface_id", nullptr}});
  analytics->capture("screen_viewed", {{"pause_kind", "manual"}});
  analytics->flush();

  const std::vector<Json> events = receivedEvents(1);
  ASSERT_EQ(events.size(), 1u);
  const std::string identity = *defaults.stringValue("analytics_anonymous_id");
  EXPECT_EQ(events[0].at("event"), "session_paused");
  EXPECT_EQ(events[0].at("timestamp"), "2024-05-01T09:30:00.250Z");
  EXPECT_EQ(unordered(events[0].at("properties")), unordered(Json{{"pause_kind", "manual"},
                                                                  {"focus_rate", 0.5},
                                                                  {"days_since_install", 3},
                                                                  {"distinct_id", identity},
                                                                  {"$process_person_profile", false},
                                                                  {"$geoip_disable", true}}));
  EXPECT_EQ(server.requests()[0].header("Content-Type"), "application/json");
  EXPECT_EQ(server.requests()[0].header("Cookie"), std::nullopt);
}

TEST_F(AnalyticsService, TheFilterDropsUnknownEventsAndForeignPropertiesWhoeverAddedThem) {
  const auto analytics = client();
  EXPECT_EQ(analytics->allowedEventNames().size(), 38u);
  EXPECT_EQ(analytics->allowedPropertyKeys().size(), 55u);
  EXPECT_EQ(analytics->beforeSendFilter({"$autocapture", {{"surface_id", "home"}}}), std::nullopt);
  EXPECT_EQ(analytics->beforeSendFilter({"app_opened", {{"launch_context", "standard"}, {"$os", "Linux"}}}),
            (PostHogClient::OutgoingEvent{"app_opened", {{"launch_context", "standard"}}}));
}

TEST_F(AnalyticsService, TheIdentityIsKeptAcrossLaunchesUntilReset) {
  client()->capture("app_opened", {});
  const std::string original = *defaults.stringValue("analytics_anonymous_id");
  const auto second = client();
  second->capture("app_opened", {});
  second->flush();
  second->resetIdentity();
  const std::string renewed = *defaults.stringValue("analytics_anonymous_id");
  second->capture("app_opened", {});
  second->flush();

  const std::vector<Json> events = receivedEvents(2);
  ASSERT_EQ(events.size(), 2u) << "the first client's queue went with it";
  EXPECT_EQ(events[0].at("properties").at("distinct_id"), original);
  EXPECT_EQ(events[1].at("properties").at("distinct_id"), renewed);
  EXPECT_NE(original, renewed);
  EXPECT_EQ(original.size(), 36u);
}

TEST_F(AnalyticsService, NothingIsSetUpOrSentWithoutProviderKeyOrHost) {
  struct Case {
    std::string name;
    bool providerEnabled;
    std::optional<std::string> key;
    std::string host;
    bool logged;
  };
  const std::vector<Case> cases = {
      {"provider off", false, "phc", server.url("/"), false},
      {"no key", true, std::nullopt, server.url("/"), false},
      {"empty key", true, "", server.url("/"), false},
      {"host is no URL", true, "phc", "not a host at all", true},
      {"host over ftp", true, "phc", "ftp://127.0.0.1/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CapturedLog caseLog;
    test::RecordingHttpTransport recorder(transport);
    TelemetryConfiguration configured;
    configured.postHogAPIKey = c.key;
    configured.postHogHost = c.host;
    PostHogClient analytics(recorder, loop, clock, defaults, configured, c.providerEnabled, true,
                            caseLog.logger("Telemetry"));
    analytics.setupIfNeeded();
    analytics.capture("app_opened", {{"launch_context", "standard"}});
    analytics.flush();
    bool reloaded = false;
    analytics.reloadFeatureFlags([&] { reloaded = true; });
    EXPECT_FALSE(analytics.didSetup());
    EXPECT_EQ(analytics.featureFlagResult("browser_setup_copy_v1"), std::nullopt);
    EXPECT_TRUE(test::processQtEventsUntil([&] { return reloaded; }));
    EXPECT_TRUE(recorder.requests().empty());
    EXPECT_EQ(caseLog.lines().size(), c.logged ? 1u : 0u) << caseLog.text();
    EXPECT_EQ(caseLog.text().find(c.host), std::string::npos) << "the log names no host";
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AnalyticsService, OptedOutNothingIsQueuedAndOptingOutDropsTheQueue) {
  const auto analytics = client(true, false);
  ASSERT_TRUE(analytics->didSetup());
  EXPECT_TRUE(analytics->isOptedOut()) << "set up while telemetry was off";
  analytics->capture("app_opened", {{"launch_context", "while opted out"}});
  analytics->optIn();
  analytics->capture("app_opened", {{"launch_context", "dropped by the opt-out"}});
  analytics->optOut();
  analytics->flush();
  analytics->optIn();
  analytics->capture("app_opened", {{"launch_context", "sent"}});
  analytics->flush();

  const std::vector<Json> events = receivedEvents(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].at("properties").at("launch_context"), "sent");
}

TEST_F(AnalyticsService, FeatureFlagsComeFromTheFlagsEndpointForTheCurrentIdentity) {
  server.reply("POST", "/flags/", test::fakeHttpReply(200, R"({"flags":{
                 "browser_setup_copy_v1":{"key":"browser_setup_copy_v1","enabled":true,"variant":"privacy_first"},
                 "plain":{"key":"plain","enabled":false,"variant":null}}})"));
  const auto analytics = client();
  EXPECT_EQ(analytics->featureFlagResult("browser_setup_copy_v1"), std::nullopt) << "not loaded at start";
  bool done = false;
  analytics->reloadFeatureFlags([&] { done = true; });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return done; }));

  EXPECT_EQ(analytics->featureFlagResult("browser_setup_copy_v1"),
            (PostHogFeatureFlag{"browser_setup_copy_v1", true, "privacy_first"}));
  EXPECT_EQ(analytics->featureFlagResult("plain"), (PostHogFeatureFlag{"plain", false, std::nullopt}));
  EXPECT_EQ(analytics->featureFlagResult("unknown"), std::nullopt);
  const test::FakeHttpRequest request = server.requests().at(0);
  EXPECT_EQ(request.target, "/flags/?v=2");
  EXPECT_EQ(parseJson(request.body),
            (Json{{"api_key", "phc_project_key"}, {"distinct_id", *defaults.stringValue("analytics_anonymous_id")}}));

  analytics->setEnabled(false);
  EXPECT_EQ(analytics->featureFlagResult("browser_setup_copy_v1"), std::nullopt) << "telemetry off";
  analytics->setEnabled(true);

  // A failed reload keeps the flags; a new identity drops them.
  server.reply("POST", "/flags/", test::fakeHttpReply(500, "overloaded"));
  done = false;
  analytics->reloadFeatureFlags([&] { done = true; });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return done; }));
  EXPECT_TRUE(analytics->featureFlagResult("browser_setup_copy_v1"));
  analytics->resetIdentity();
  EXPECT_EQ(analytics->featureFlagResult("browser_setup_copy_v1"), std::nullopt);
}

TEST_F(AnalyticsService, AnswersArrivingAfterTheClientIsGoneAreHarmless) {
  test::FakeHttpReply late = test::fakeHttpReply(200, R"({"flags":{}})");
  late.delaySeconds = 0.2;
  server.reply("POST", "/flags/", late);
  auto analytics = client();
  bool done = false;
  analytics->reloadFeatureFlags([&] { done = true; });
  analytics->capture("app_opened", {});
  analytics->flush();
  analytics.reset();
  EXPECT_TRUE(test::processQtEventsUntil([&] { return done; }));
}

// The client's own schedule, on a main loop the test turns.
TEST(AnalyticsQueue, SendsAtTwentyEventsOrAfterThirtySeconds) {
  test::FakeClock clock;
  test::ManualLoop loop(clock);
  test::RecordingHttpTransport transport(loop);
  test::TemporaryFolder folder;
  FileUserDefaults defaults(folder.path() / "user-defaults.json");
  TelemetryConfiguration configured;
  configured.postHogAPIKey = "phc";
  configured.postHogHost = "https://analytics.example.invalid/ingest/";
  PostHogClient analytics(transport, loop, clock, defaults, configured, true, true);

  for (int i = 0; i < 19; ++i) analytics.capture("ignore_once_used", {});
  loop.advance(29);
  EXPECT_TRUE(transport.requests().empty());
  analytics.capture("ignore_once_used", {});
  ASSERT_EQ(transport.requests().size(), 1u);
  EXPECT_EQ(transport.requests()[0].url, "https://analytics.example.invalid/ingest/batch/");
  EXPECT_EQ(parseJson(transport.requests()[0].body).at("batch").size(), 20u);

  analytics.capture("ignore_once_used", {});
  loop.advance(29.9);
  EXPECT_EQ(transport.requests().size(), 1u);
  loop.advance(0.2);
  ASSERT_EQ(transport.requests().size(), 2u);
  EXPECT_EQ(parseJson(transport.requests()[1].body).at("batch").size(), 1u);
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

}  // namespace
}  // namespace lanternmoss
