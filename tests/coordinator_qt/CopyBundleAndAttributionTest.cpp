#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/QtHttpTransport.hpp"
#include "tests/coordinator/SettingsReads.hpp"
#include "tests/support/Ed25519SigningKey.hpp"
#include "tests/support/FakeHttpServer.hpp"
#include "tests/support/SignedServiceInputs.hpp"

namespace lanternmoss::test {
namespace {

using Names = std::vector<std::string>;

// The coordinator's HTTPS in these tests: requests to the fake server go out over loopback,
// with their completions on the harness's manual loop; anything else (crash reports) is
// recorded and refused.
class LoopbackTransport final : public HttpTransport {
 public:
  explicit LoopbackTransport(ManualLoop& loop) : loop_(loop), loopback_(loop) {}

  void send(HttpRequest request, Completion completion) override {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    if (request.url.rfind("http://127.0.0.1:", 0) != 0) {
      loop_.post([completion = std::move(completion)] {
        completion(HttpError{HttpErrorKind::connectionFailed, "No network in tests"});
      });
      return;
    }
    loopback_.send(std::move(request), [this, completion = std::move(completion)](HttpResult result) {
      completion(std::move(result));
      ++answered_;
    });
  }

  std::vector<HttpRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Loopback answers whose completions have run.
  int answered() const { return answered_; }

 private:
  ManualLoop& loop_;
  QtHttpTransport loopback_;
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::atomic<int> answered_ = 0;
};

// Turns the manual loop until `done` holds, a bounded time.
bool drainUntil(ManualLoop& loop, const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    loop.drain();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::string bundlePayload(const std::string& version, const std::string& title) {
  return R"({"schema_version":"app_copy_bundle_v1","bundle_version":")" + version +
         R"(","issued_at":"2026-03-01T00:00:00Z","expires_at":"2026-04-01T00:00:00Z","experiments":[)"
         R"({"key":"session_start_copy_v1","variants":[{"id":"control",)"
         R"("strings":{"session_start_prompt_title":")" +
         title + R"("}}]}]})";
}

class CopyBundleRefresh : public ::testing::Test {
 protected:
  CopyBundleRefresh() {
    harness.policy.experimentsEnabled = true;
    sendCrashReports(harness);
  }
  std::shared_ptr<SessionCoordinator> launch() {
    SessionCoordinatorDependencies dependencies = harness.dependencies();
    dependencies.httpTransport = transport;
    dependencies.environment["COPY_BUNDLE_PUBLIC_KEY"] = key.publicKeyBase64();
    dependencies.environment["APP_COPY_BUNDLE_URL"] = server.url("/copy/bundle.json");
    return SessionCoordinator::create(std::move(dependencies));
  }
  FakeHttpReply bundle(const std::string& version, const std::string& title = "Ready when you are") const {
    return fakeHttpReply(200, signedCopyBundle(key, bundlePayload(version, title)));
  }
  std::size_t crashReportCount() const {
    std::size_t count = 0;
    for (const HttpRequest& request : transport->requests())
      if (request.url.find("/envelope/") != std::string::npos) ++count;
    return count;
  }

  CoordinatorHarness harness;
  Ed25519SigningKey key = Ed25519SigningKey::generate();
  FakeHttpServer server;
  std::shared_ptr<LoopbackTransport> transport = std::make_shared<LoopbackTransport>(harness.loop());
};

TEST_F(CopyBundleRefresh, TheTokenRisesOncePerNewBundleVersion) {
  server.reply("GET", "/copy/bundle.json", bundle("7"));
  {
    const auto coordinator = launch();
    EXPECT_EQ(coordinator->interface.experimentCopyRefreshToken.get(), 0);
    // A first bundle where there was none.
    ASSERT_TRUE(
        drainUntil(harness.loop(), [&] { return coordinator->appCopyBundleStore().activeBundleVersion() == "7"; }));
    EXPECT_EQ(coordinator->interface.experimentCopyRefreshToken.get(), 1);
    EXPECT_EQ(coordinator->sessionStartPromptTitleCopy(), "Ready when you are");
  }

  // The next launch finds bundle 7 kept. Its refresh brings 7 again, which changes nothing;
  // a refresh asked for after that one's answer brings 8. Their ends reach the main loop in
  // that order, so once 8 is active both have run.
  server.replyOnce("GET", "/copy/bundle.json", bundle("7"));
  server.reply("GET", "/copy/bundle.json", bundle("8", "Pick one thing"));
  const int answeredBefore = transport->answered();
  const auto coordinator = launch();
  EXPECT_EQ(coordinator->appCopyBundleStore().activeBundleVersion(), "7");
  ASSERT_TRUE(drainUntil(harness.loop(), [&] { return transport->answered() == answeredBefore + 1; }));
  coordinator->refreshAppCopyBundle();
  ASSERT_TRUE(
      drainUntil(harness.loop(), [&] { return coordinator->appCopyBundleStore().activeBundleVersion() == "8"; }));
  EXPECT_EQ(coordinator->interface.experimentCopyRefreshToken.get(), 1);
  EXPECT_EQ(coordinator->sessionStartPromptTitleCopy(), "Pick one thing");
  EXPECT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(crashReportCount(), 0u);
}

// Two downloads asked for before either answer: both bring the same new bundle, which the
// interface must take once, whichever answer reaches the main loop first.
TEST_F(CopyBundleRefresh, TwoDownloadsInFlightRaiseTheTokenOnceForTheirNewBundle) {
  server.reply("GET", "/copy/bundle.json", bundle("7"));
  {
    const auto first = launch();
    ASSERT_TRUE(drainUntil(harness.loop(), [&] { return first->appCopyBundleStore().activeBundleVersion() == "7"; }));
  }
  server.reply("GET", "/copy/bundle.json", bundle("8", "Pick one thing"));
  const int answeredBefore = transport->answered();
  const auto coordinator = launch();
  coordinator->refreshAppCopyBundle();  // before the launch's own refresh has even started
  ASSERT_TRUE(drainUntil(harness.loop(), [&] {
    return transport->answered() == answeredBefore + 2 && coordinator->interface.experimentCopyRefreshToken.get() > 0;
  }));
  // The second answer's end may still be on its way: a second rise would show within this.
  for (int i = 0; i < 200 && coordinator->interface.experimentCopyRefreshToken.get() == 1; ++i) {
    harness.loop().drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(coordinator->interface.experimentCopyRefreshToken.get(), 1);
  EXPECT_EQ(coordinator->appCopyBundleStore().activeBundleVersion(), "8");
  EXPECT_EQ(coordinator->sessionStartPromptTitleCopy(), "Pick one thing");
}

TEST_F(CopyBundleRefresh, AFailedDownloadIsReportedAndChangesNothing) {
  server.reply("GET", "/copy/bundle.json", fakeHttpReply(503, "busy"));
  const auto coordinator = launch();
  ASSERT_TRUE(drainUntil(harness.loop(), [&] { return crashReportCount() == 1; }));
  EXPECT_EQ(coordinator->interface.experimentCopyRefreshToken.get(), 0);
  EXPECT_EQ(coordinator->appCopyBundleStore().activeBundleVersion(), std::nullopt);
  EXPECT_NE(transport->requests().back().body.find("The copy bundle request returned HTTP 503."), std::string::npos);
}

TEST_F(CopyBundleRefresh, WithExperimentsOffNothingIsFetched) {
  harness.policy.experimentsEnabled = false;
  server.reply("GET", "/copy/bundle.json", bundle("7"));
  const auto coordinator = launch();
  harness.loop().drain();
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(transport->requests().empty());
  EXPECT_EQ(coordinator->interface.experimentCopyRefreshToken.get(), 0);
}

// Install-attribution links, signed by the test's key, valid around the harness's clock.
class AttributionLinks : public ::testing::Test {
 protected:
  AttributionLinks() { sendCrashReports(harness); }

  std::string link(const std::string& decision, std::optional<std::string> campaign,
                   const std::string& expiresAt = "2026-04-01T00:00:00Z") const {
    Json payload{{"version", 1},
                 {"distribution_channel", "website"},
                 {"acquisition_hint", "spring_newsletter"},
                 {"decision_id", decision},
                 {"utm_source", "newsletter"},
                 {"issued_at", "2026-03-01T00:00:00Z"},
                 {"expires_at", expiresAt}};
    if (campaign) payload["utm_campaign"] = *campaign;
    return signedInstallAttributionLink(key, payload.dump());
  }
  SessionCoordinator& launch(std::vector<std::string> pendingURLs) {
    SessionCoordinatorDependencies dependencies = harness.dependencies();
    dependencies.environment["INSTALL_ATTRIBUTION_PUBLIC_KEY"] = key.publicKeyBase64();
    dependencies.launchContext.pendingExternalURLs = std::move(pendingURLs);
    coordinator = SessionCoordinator::create(std::move(dependencies));
    return *coordinator;
  }
  std::optional<std::string> stored(const std::string& field) const {
    return storedSetting(harness, "install_attribution_" + field);
  }

  CoordinatorHarness harness;
  Ed25519SigningKey key = Ed25519SigningKey::generate();
  std::shared_ptr<SessionCoordinator> coordinator;
};

TEST_F(AttributionLinks, PendingLinksAreSavedInOrderUntilTheFirstFailure) {
  struct Case {
    const char* name;
    std::vector<std::string> urls;
    std::optional<std::string> savedDecision;
    std::size_t reports;
  };
  const std::vector<Case> cases = {
      {"a challenge link, then a valid link", {"lanternmoss://challenge?token=abc", link("d-1", "spring")}, "d-1", 0},
      {"two valid links: the later one stays", {link("d-1", "spring"), link("d-2", std::nullopt)}, "d-2", 0},
      {"an expired link stops the walk",
       {link("d-1", "spring", "2026-03-05T00:00:00Z"), link("d-2", std::nullopt)},
       std::nullopt,
       1},
      {"a link signed by someone else stops the walk",
       {signedInstallAttributionLink(Ed25519SigningKey::generate(), "{}"), link("d-2", std::nullopt)},
       std::nullopt,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t reportsBefore = crashReports(harness.transport()).size();
    SessionCoordinator& launched = launch(c.urls);
    EXPECT_EQ(stored("decision_id"), c.savedDecision);
    EXPECT_EQ(launched.installAttribution() ? std::optional(launched.installAttribution()->decisionID) : std::nullopt,
              c.savedDecision);
    EXPECT_EQ(crashReports(harness.transport()).size() - reportsBefore, c.reports);
    coordinator.reset();
    sqlite3Tool(harness.databasePath(), "DELETE FROM app_settings WHERE key LIKE 'install_attribution_%';");
  }
}

TEST_F(AttributionLinks, ASavedLinkReplacesEveryFieldOfTheOneBefore) {
  launch({link("d-1", "spring")});
  EXPECT_EQ(stored("distribution_channel"), "website");
  EXPECT_EQ(stored("acquisition_hint"), "spring_newsletter");
  EXPECT_EQ(stored("utm_source"), "newsletter");
  EXPECT_EQ(stored("utm_campaign"), "spring");
  EXPECT_EQ(stored("utm_medium"), std::nullopt);
  EXPECT_EQ(stored("received_at"), std::to_string(static_cast<long long>(kHarnessStart)) + ".0");
  EXPECT_EQ(stored("issued_at"), "1772323200.0");
  EXPECT_EQ(stored("expires_at"), "1775001600.0");

  // Opened later while the browser-setup sheet is shown: the new record replaces the old one,
  // "app_opened" names the link, and the sheet's exposure is reported again.
  harness.policy.experimentsEnabled = true;
  coordinator.reset();
  SessionCoordinator& running = launch({});
  running.presentBrowserSetupOnboarding("settings");
  harness.analytics().captures.clear();
  running.handleOpenedInstallAttributionURL(link("d-2", std::nullopt));
  EXPECT_EQ(stored("decision_id"), "d-2");
  EXPECT_EQ(stored("utm_campaign"), std::nullopt);
  EXPECT_EQ(running.installAttribution()->decisionID, "d-2");
  EXPECT_EQ(harness.capturedEvents(), (Names{"app_opened", "experiment_exposed"}));
  const TelemetryPayload opened = harness.lastCapture("app_opened");
  EXPECT_EQ(opened.at("launch_context"), "external_url");
  EXPECT_EQ(opened.at("acquisition_decision_id"), "d-2");
  EXPECT_FALSE(opened.contains("utm_campaign"));
  const TelemetryPayload exposed = harness.lastCapture("experiment_exposed");
  EXPECT_EQ(exposed.at("experiment_key"), "browser_setup_copy_v1");
  EXPECT_EQ(exposed.at("surface_id"), "settings");
  EXPECT_EQ(exposed.at("acquisition_decision_id"), "d-2");
}

TEST_F(AttributionLinks, AnOpenedLinkThatFailsIsOnlyReportedAndOtherURLsAreIgnored) {
  SessionCoordinator& running = launch({link("d-1", "spring")});
  harness.analytics().captures.clear();
  for (const std::string& url : {std::string("https://example.com/install-attribution?payload=x"),
                                 std::string("lanternmoss://challenge?token=abc")})
    running.handleOpenedInstallAttributionURL(url);
  EXPECT_TRUE(crashReports(harness.transport()).empty());

  running.handleOpenedInstallAttributionURL(link("d-2", std::nullopt, "2026-03-05T00:00:00Z"));
  const std::vector<std::string> reports = crashReports(harness.transport());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("Install attribution link has expired."), std::string::npos);
  EXPECT_EQ(running.interface.warningBanner.get(), std::nullopt);
  EXPECT_EQ(stored("decision_id"), "d-1");
  EXPECT_EQ(running.installAttribution()->decisionID, "d-1");
  EXPECT_TRUE(harness.capturedEvents().empty());
}

}  // namespace
}  // namespace lanternmoss::test
