#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"

namespace lanternmoss::test {
namespace {

std::size_t linesContaining(const CoordinatorHarness& harness, const std::string& text) {
  const std::vector<std::string> lines = harness.log().lines();
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != line.npos; }));
}

TEST(CoordinatorTick, EachTickMovesTheClockAndNotesAnAccessibilityChange) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  std::vector<Date> seen;
  const Subscription observer = coordinator.live.now.subscribe([&](const Date& now) { seen.push_back(now); });
  harness.loop().advance(3);
  EXPECT_EQ(seen, (std::vector<Date>{kHarnessStart + 1, kHarnessStart + 2, kHarnessStart + 3}));

  EXPECT_TRUE(coordinator.inputs.accessibilityPermissionGranted.get());
  int changes = 0;
  const Subscription granted =
      coordinator.inputs.accessibilityPermissionGranted.subscribe([&](const bool&) { ++changes; });
  harness.activeWindow().setTrusted(false);
  harness.loop().advance(1);
  EXPECT_FALSE(coordinator.inputs.accessibilityPermissionGranted.get());
  harness.loop().advance(5);
  EXPECT_EQ(changes, 1);  // an unchanged answer is not written again
}

// While a session runs the tick keeps the newest segment's stored end within two seconds of the
// present, so that a killed program loses no more; nothing grows while paused, and time the
// program did not see running (a machine suspended without a word) is left to the next input.
TEST(CoordinatorTick, TheNewestSegmentsStoredEndFollowsThePresentWhileTheSessionRuns) {
  CoordinatorHarness harness;
  harness.idleTime().set(std::nullopt);  // no idle samples: only the tick moves the end
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  const auto storedEnd = [&] {
    return harness.rows("SELECT max(ended_at) AS ended FROM state_segments;")[0].at("ended").get<double>();
  };
  for (int second = 1; second <= 9; ++second) {
    harness.loop().advance(1);
    EXPECT_LT(harness.clock().now() - storedEnd(), SessionCoordinator::kStoredSegmentEndLagSeconds) << second;
  }
  EXPECT_EQ(coordinator.live.currentSegments.get().back().endedAt, storedEnd());

  coordinator.pauseSessionManually();
  const double paused = storedEnd();
  EXPECT_EQ(paused, harness.clock().now());
  harness.loop().advance(10);
  EXPECT_EQ(storedEnd(), paused);

  coordinator.resumeSession();
  const Date resumed = harness.clock().now();
  harness.clock().advance(60);
  harness.loop().advance(1);
  EXPECT_EQ(storedEnd(), resumed);
  harness.loop().advance(3);
  EXPECT_EQ(storedEnd(), resumed);
}

TEST(CoordinatorTick, ThePasteboardIsReadOnlyWhileASessionTakesInputs) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.writeSafariEvent("example.org", 4);
  harness.loop().advance(2);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, -1);  // no session

  harness.start();
  harness.loop().advance(1);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, 4);
  harness.loop().advance(3);  // the same event on later ticks is handed on once
  EXPECT_EQ(linesContaining(harness, "Read shared browser domain event seq 4"), 1u);
  EXPECT_NE(harness.log().text().find("notice com.velmora.Lanternmoss [BrowserBridgeApp]"), std::string::npos);
  harness.writeSafariEvent("example.net", 4);  // other bytes, but no newer sequence
  harness.loop().advance(2);
  EXPECT_EQ(linesContaining(harness, "Read shared browser domain event seq 4"), 1u);

  harness.writeSafariEvent("example.org", 3);  // the extension restarted its numbering
  harness.loop().advance(2);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, 4);
  harness.writeSafariEvent("example.net", 9);
  harness.loop().advance(1);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, 9);

  coordinator.pauseSessionManually();  // a paused session takes no inputs
  harness.writeSafariEvent("example.com", 12);
  harness.loop().advance(2);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, 9);

  // An automatic pause keeps the session live.
  coordinator.resumeSession();
  coordinator.store().pauseSession(coordinator.live.currentSession.get()->id, "auto_pause_phone_visible",
                                   harness.clock().now());
  coordinator.reloadFromStore();
  harness.loop().advance(1);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, 12);
}

// Ticks that found no event skip the unchanged pasteboard; what is written after them, or
// written again after it was removed, is still read at the next tick.
TEST(CoordinatorTick, AnEventWrittenAfterTicksThatFoundNoneIsRead) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  harness.loop().advance(3);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, -1);

  harness.writeSafariEvent("example.org", 2);
  harness.loop().advance(1);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, 2);

  std::filesystem::remove(harness.folder() / "pasteboard" / std::string(SafariSharedBridge::pasteboardName));
  harness.loop().advance(2);
  harness.writeSafariEvent("example.net", 3);
  harness.loop().advance(1);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, 3);
}

TEST(CoordinatorTick, AnEventThatDoesNotVerifyIsPassedOver) {
  CoordinatorHarness harness;
  harness.writeSafariEvent("example.org", 5);  // signed with the harness's secret
  harness.bridgeSecret = "b3RoZXItc2VjcmV0LW9mLXRoaXJ0eS10d28tYnl0ZXMh";
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  harness.loop().advance(3);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, -1);
  EXPECT_EQ(linesContaining(harness, "Read shared browser domain event"), 0u);
}

// An event that could not be verified is checked again at every tick: the secret may be
// configured while the application runs.
TEST(CoordinatorTick, AnEventIsVerifiedAgainOnceTheSecretAppears) {
  CoordinatorHarness harness;
  const std::string secret = harness.bridgeSecret;
  harness.writeSafariEvent("example.org", 5);
  harness.bridgeSecret = "";
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  harness.loop().advance(2);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, -1);

  writeFileBytes(harness.folder() / "Info.json", "{\"BROWSER_BRIDGE_SHARED_SECRET\": \"" + secret + "\"}");
  std::filesystem::permissions(harness.folder() / "Info.json",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  harness.loop().advance(1);
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, 5);
}

TEST(CoordinatorTick, ALiveSessionRestoredAtLaunchReadsThePasteboardAtOnce) {
  CoordinatorHarness harness;
  harness.launch();
  harness.start();
  harness.quit();
  harness.writeSafariEvent("example.org", 7);
  SessionCoordinator& coordinator = harness.launch();
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, 7);  // before any tick
}

}  // namespace
}  // namespace lanternmoss::test
