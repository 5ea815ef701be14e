// What the browser setup sheet shows for each browser as its program, its processes and its
// extension's last message change, over a real coordinator and a desktop of the harness's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/coordinator/CoordinatorHarness.hpp"
#include "ui/presenters/BrowserConnectionTexts.hpp"
#include "ui/presenters/BrowserSetupPresentation.hpp"

namespace lanternmoss::test {
namespace {

using Conn = BrowserConnectionStatus;

// Chrome's launcher on the harness's search path; it never runs here.
void installChrome(const CoordinatorHarness& harness) {
  const std::filesystem::path program = harness.desktopRoots.programFolders.front() / "chromium";
  writeFileBytes(program, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

void startChrome(const CoordinatorHarness& harness) {
  writeFileBytes(harness.desktopRoots.processFolder / "4242" / "comm", "chrome\n");
}

void messageFrom(SessionCoordinator& coordinator, const std::string& browser, double secondsAgo,
                 std::optional<std::string> domain = "docs.example.org") {
  coordinator.inputs.liveBrowserName.set(browser);
  coordinator.inputs.liveBrowserDomain.set(std::move(domain));
  coordinator.inputs.lastBrowserExtensionMessageAt.set(coordinator.live.now.get() - secondsAgo);
}

const char* const kChromeInstructions =
    "Google Chrome path: open the Lanternmoss Chrome Web Store listing, add the extension, keep Lanternmoss running, "
    "then test on a normal web page in Google Chrome.";
const char* const kChromeWaiting =
    "Google Chrome is open, but Lanternmoss has not received a recent active-domain message yet. Open a normal http or "
    "https tab in Google Chrome, not chrome:// or extension pages, and confirm the Lanternmoss extension is enabled.";

TEST(BrowserSetupPresentation, EachCardFollowsItsBrowsersConnectionAndKeepsItsButtonActive) {
  struct Case {
    const char* name;
    std::function<void(const CoordinatorHarness&)> desktop;
    std::function<void(SessionCoordinator&)> messages;
    Conn chrome;
    const char* chromeSubtitle;
    std::string chromeDetail;
  };
  const auto running = [](const CoordinatorHarness& h) {
    installChrome(h);
    startChrome(h);
  };
  const auto never = [](SessionCoordinator&) {};
  const std::string connected = "Google Chrome is connected locally. The latest active domain is docs.example.org.";
  const std::string notInstalled =
      "Google Chrome is not installed on this computer. Install Chrome first, then add the Lanternmoss extension from "
      "the "
      "Chrome Web Store.";
  const std::string installed =
      "Open the Lanternmoss Chrome Web Store listing, add the extension in Google Chrome, keep Lanternmoss running, "
      "then open a normal web page so Lanternmoss can receive active-domain updates locally.";
  const std::vector<Case> cases = {
      {"never connected, not installed", [](const auto&) {}, never, Conn::notInstalled, "Not Installed", notInstalled},
      {"not installed, whatever its extension said", [](const auto&) {}, [](auto& c) { messageFrom(c, "Chrome", 1); },
       Conn::notInstalled, "Not Installed", notInstalled},
      {"never connected, installed and closed", installChrome, never, Conn::installed, "Installed, Needs Enablement",
       installed},
      {"a desktop file only",
       [](const auto& h) {
         writeFileBytes(h.desktopRoots.applicationFolders.front() / "google-chrome.desktop",
                        "[Desktop Entry]\nType=Application\nName=Google Chrome\nExec=/opt/google/chrome/chrome %U\n");
       },
       never, Conn::installed, "Installed, Needs Enablement", installed},
      {"never connected, open", running, never, Conn::running, "Enabled, Waiting to Connect", kChromeWaiting},
      {"connected 10 s ago", running, [](auto& c) { messageFrom(c, "Chrome", 10); }, Conn::connected, "Connected",
       connected},
      {"connected exactly 180 s ago", running, [](auto& c) { messageFrom(c, "Chrome", 180); }, Conn::connected,
       "Connected", connected},
      {"connected without a domain", running, [](auto& c) { messageFrom(c, "Chrome", 3, std::nullopt); },
       Conn::connected, "Connected", "Google Chrome is connected locally. The latest active domain is a site."},
      {"connected while closed", installChrome, [](auto& c) { messageFrom(c, "Chrome", 1); }, Conn::connected,
       "Connected", connected},
      {"stale: 181 s ago", running, [](auto& c) { messageFrom(c, "Chrome", 181); }, Conn::running,
       "Enabled, Waiting to Connect", kChromeWaiting},
      {"stale and closed", installChrome, [](auto& c) { messageFrom(c, "Chrome", 600); }, Conn::installed,
       "Installed, Needs Enablement", installed},
      {"a fresh Safari message connects neither", running, [](auto& c) { messageFrom(c, "Safari", 1); }, Conn::running,
       "Enabled, Waiting to Connect", kChromeWaiting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    SessionCoordinator& coordinator = harness.launch();
    c.desktop(harness);
    c.messages(coordinator);
    const BrowserSetupPresentation presented = BrowserSetupPresentation::make(coordinator, coordinator);
    ASSERT_EQ(presented.cards.size(), 2u);
    // Safari does not exist on this desktop, whatever its extension said.
    EXPECT_EQ(presented.cards[0],
              (BrowserSetupCardPresentation{SetupBrowser::safari, "Safari", Conn::notInstalled, "Not Installed",
                                            "Safari is not available on Linux.", "", true, ""}));
    EXPECT_EQ(presented.cards[1], (BrowserSetupCardPresentation{
                                      SetupBrowser::chrome, "Google Chrome", c.chrome, c.chromeSubtitle, c.chromeDetail,
                                      "Open Google Chrome Extensions", true, kChromeInstructions}));
    EXPECT_EQ(browserConnectionDetail(coordinator, SetupBrowser::chrome), c.chromeDetail);
    EXPECT_EQ(presented.bannerDetail,
              "Lanternmoss works without browser extensions, but browser activity becomes much more accurate once "
              "Google Chrome can send active-domain updates from the frontmost browser page during a running session.");
  }
}

TEST(BrowserSetupPresentation, AConnectionAgesIntoWaitingAsTheClockPassesTheWindow) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  installChrome(harness);
  startChrome(harness);
  messageFrom(coordinator, "Chrome", 0);
  EXPECT_EQ(BrowserSetupPresentation::card(coordinator, SetupBrowser::chrome).subtitle, "Connected");
  harness.clock().advance(181);
  coordinator.tick();
  EXPECT_EQ(BrowserSetupPresentation::card(coordinator, SetupBrowser::chrome).subtitle, "Enabled, Waiting to Connect");
}

TEST(BrowserSetupPresentation, TheChromeButtonNamesTheStoreListingOnlyWhenOneIsConfigured) {
  for (const auto& [configured, title] : std::vector<std::pair<std::string, std::string>>{
           {"", "Open Google Chrome Extensions"},
           {"ftp://store.example.com/lanternmoss", "Open Google Chrome Extensions"},
           {"$(CHROME_EXTENSION_URL)", "Open Google Chrome Extensions"},
           {"https://chromewebstore.example.com/detail/lanternmoss", "Open Chrome Web Store"},
           {" https://chromewebstore.example.com/detail/lanternmoss?hl=en&x=1 ", "Open Chrome Web Store"}}) {
    SCOPED_TRACE(configured);
    CoordinatorHarness harness;
    if (!configured.empty()) harness.environment["CHROME_EXTENSION_URL"] = configured;
    SessionCoordinator& coordinator = harness.launch();
    EXPECT_EQ(BrowserSetupPresentation::card(coordinator, SetupBrowser::chrome).buttonTitle, title);
    EXPECT_EQ(chromeExtensionSetupButtonTitle(coordinator), title);
  }
}

// Safari does not exist here: a Safari-named program, a process and a fresh message change
// nothing in what is said of it.
TEST(BrowserSetupPresentation, SafariIsNotAvailableWhateverTheDesktopShows) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  const std::filesystem::path program = harness.desktopRoots.programFolders.front() / "safari";
  writeFileBytes(program, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  writeFileBytes(harness.desktopRoots.processFolder / "404" / "comm", "safari\n");
  messageFrom(coordinator, "Safari", 1);
  EXPECT_EQ(browserConnectionDetail(coordinator, SetupBrowser::safari), "Safari is not available on Linux.");
  EXPECT_EQ(BrowserSetupPresentation::card(coordinator, SetupBrowser::safari).detail,
            "Safari is not available on Linux.");
}

}  // namespace
}  // namespace lanternmoss::test
