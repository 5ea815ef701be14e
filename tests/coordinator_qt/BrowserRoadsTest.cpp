// A browser event through every road the application has: the extension's bus notification,
// the shared pasteboard and, for Chrome, the real loopback server on a free port.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "Watchers/bridge/LocalBrowserBridgeServer.hpp"
#include "Watchers/bridge/SafariBridge.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "platform/FilePasteboard.hpp"
#include "support/harness/Process.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/coordinator/LiveInputs.hpp"

namespace lanternmoss::test {
namespace {

TEST(CoordinatorIntake, ABrowserEventIsStoredOnceWhicheverRoadsItTakes) {
  const std::string extensionID = "abcdefghijklmnopabcdefghijklmnop";
  // The information file gives the shared secret (which the notification's watcher reads there)
  // and the Chrome extension allowed at the loopback server.
  Intake intake([&](CoordinatorHarness& harness) {
    writeFileBytes(harness.folder() / "Info.json", "{\"BROWSER_BRIDGE_SHARED_SECRET\": \"" + harness.bridgeSecret +
                                                       "\", \"CHROME_EXTENSION_IDS\": \"" + extensionID + "\"}");
    std::filesystem::permissions(harness.folder() / "Info.json",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    harness.makeBridgeServer = localBrowserBridgeServerMaker(harness.clock(), {.port = 0});  // a free port
  });
  CoordinatorHarness& harness = intake.harness;
  harness.start();
  SessionCoordinator& c = intake.coordinator;
  intake.front("com.apple.Safari", "Safari");
  const std::int64_t before = intake.rows(kPages);

  // The extension's notification, then the same event on the pasteboard, read by the tick.
  SafariBridge::DomainEvent event{"Safari", "docs.example", "https", std::nullopt, "Docs", harness.clock().now(), 5};
  const std::optional<Json> userInfo = SafariBridge::signedUserInfo(event, harness.bridgeSecret);
  ASSERT_TRUE(userInfo);
  EXPECT_EQ(harness.distributedNotifications().deliver(SafariBridge::domainDidChangeNotificationName, *userInfo), 1u);
  EXPECT_EQ(intake.rows(kPages), before + 1);
  FilePasteboard pasteboard(std::string(SafariSharedBridge::pasteboardName), harness.folder() / "pasteboard");
  SafariSharedBridge::writeEventToPasteboard(pasteboard, event, harness.bridgeSecret);
  harness.loop().advance(1);
  EXPECT_EQ(c.inputs.lastSharedBrowserSequence, 5);
  EXPECT_EQ(intake.logLines("Applied browser domain event from Safari seq 5"), 2u);
  EXPECT_EQ(intake.rows(kPages), before + 1);

  // Chrome's extension through the loopback server, twice; its events reach the main loop.
  intake.front("com.google.Chrome", "Chrome");
  const std::string origin = "chrome-extension://" + extensionID;
  const std::string port = std::to_string(*c.localBrowserBridgeServer().port());
  const std::string body = R"({"type":"active_page","browser":"Chrome","domain":"chrome.example",)"
                           R"("urlScheme":"https","title":"Board","emittedAtMs":1717171717250,"sequence":4})";
  for (int attempt = 0; attempt < 2; ++attempt) {
    const ProcessResult posted =
        runProcess({"curl", "-s", "-H", "Origin: " + origin, "-H", "Content-Type: application/json", "--data-binary",
                    body, "http://127.0.0.1:" + port + "/browser-domain"});
    ASSERT_EQ(posted.output, R"({"ok":true})");
  }
  EXPECT_EQ(c.inputs.liveBrowserDomain.get(), "docs.example");  // nothing is applied off the main loop
  const auto applied = [&] { return intake.logLines("Applied browser domain event from Chrome seq 4") == 2u; };
  for (int turn = 0; turn < 500 && !applied(); ++turn) {
    harness.loop().drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(applied());
  EXPECT_EQ(c.inputs.liveBrowserDomain.get(), "chrome.example");
  EXPECT_EQ(intake.rows(kPages), before + 2);
}

}  // namespace
}  // namespace lanternmoss::test
