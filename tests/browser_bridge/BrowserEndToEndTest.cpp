#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "Watchers/BrowserDomainWatcher.hpp"
#include "Watchers/bridge/LocalBrowserBridgeServer.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "platform/FilePasteboard.hpp"
#include "platform/qt/DBusSignalCenter.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/bridge/BridgeTestSupport.hpp"
#include "tests/browser_bridge/BridgeNotificationWitness.hpp"
#include "tests/support/HeadlessChromium.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

using SafariBridge::DomainEvent;
using test::kTestSecret;

const std::string kPageHost = "docs.lanternmoss.test";
const std::string kPageTitle = "Bridge Guide";

TEST(BrowserEndToEnd, APageLoadReachesTheApplicationByTheNativeHostAndByTheLoopbackServer) {
  const std::string origin = "chrome-extension://" + test::testExtensionIdentifier(LM_SOURCE_DIR);
  test::TemporaryFolder folder;
  const auto runtime = folder.path() / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

  test::PrivateDBus bus;
  test::BridgeNotificationWitness witness(bus.address());
  // The application's own watcher, with the secret where the application reads it.
  test::ScopedEnvironment secret("BROWSER_BRIDGE_SHARED_SECRET", std::string(kTestSecret));
  DBusSignalCenter applicationCenter(bus.address());
  const BundleInfo noBundleFiles({});
  const SystemClock watcherClock;
  std::vector<DomainEvent> watcherEvents;
  BrowserDomainWatcher watcher(applicationCenter, noBundleFiles, watcherClock,
                               [&](const DomainEvent& event) { watcherEvents.push_back(event); });
  watcher.start();
  ASSERT_TRUE(watcher.isObserving());
  test::StaticPageServer page("<!doctype html><html><head><title>" + kPageTitle +
                              "</title></head><body>Guide</body></html>");

  std::mutex mutex;
  std::vector<DomainEvent> serverEvents;
  const SystemClock clock;
  LocalBrowserBridgeServer server(
      {origin},
      [&](const DomainEvent& event) {
        std::lock_guard lock(mutex);
        serverEvents.push_back(event);
      },
      [](const LocalBrowserBridgeServerError&) {}, clock, {.port = 0});
  server.start();
  ASSERT_TRUE(server.port());

  const std::string href = "http://" + kPageHost + ":" + std::to_string(page.port()) + "/guide?step=1";
  test::HeadlessChromium browser({.sourceDirectory = LM_SOURCE_DIR,
                                  .page = href,
                                  .bridgeURL = "http://127.0.0.1:" + std::to_string(*server.port()) + "/browser-domain",
                                  .loopbackHost = kPageHost,
                                  .environment = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                                  {"XDG_RUNTIME_DIR", runtime.string()},
                                                  {"BROWSER_BRIDGE_SHARED_SECRET", std::string(kTestSecret)}}});

  const auto serverEventCount = [&] {
    std::lock_guard lock(mutex);
    return serverEvents.size();
  };
  ASSERT_TRUE(witness.waitUntil(
      [&] { return !witness.verifiedEvents(kTestSecret).empty() && !watcherEvents.empty() && serverEventCount() > 0; },
      test::HeadlessChromium::kPatience))
      << "signed events: " << witness.verifiedEvents(kTestSecret).size() << ", watcher events: " << watcherEvents.size()
      << ", server events: " << serverEventCount() << "\n"
      << browser.logTail();
  browser.stop();

  const auto matchesPage = [&](const DomainEvent& event) {
    return event.browser == "Chrome" && event.domain == kPageHost && event.urlScheme == "http" && event.href == href &&
           event.pageTitle == kPageTitle && event.sequence >= 1;
  };
  // The native road: signed by the host, announced on the bus and left on the pasteboard.
  const DomainEvent signedEvent = witness.verifiedEvents(kTestSecret).front();
  EXPECT_TRUE(matchesPage(signedEvent)) << writeJson(SafariBridge::userInfo(signedEvent));
  // The running application's watcher verified and handed on the same event.
  EXPECT_EQ(watcherEvents.front(), signedEvent);
  FilePasteboard pasteboard(std::string(SafariSharedBridge::pasteboardName), runtime / "lanternmoss");
  const auto data = pasteboard.data(SafariSharedBridge::pasteboardType);
  ASSERT_TRUE(data.has_value());
  const auto stored = SafariSharedBridge::verifiedEventFromPasteboardData(*data, kTestSecret);
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(matchesPage(*stored));
  // The loopback road: the server takes requests only from the extension's origin.
  std::lock_guard lock(mutex);
  EXPECT_TRUE(matchesPage(serverEvents.front())) << writeJson(SafariBridge::userInfo(serverEvents.front()));
}

}  // namespace
}  // namespace lanternmoss
