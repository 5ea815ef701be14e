#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "coordinator/BrowserSetupGuide.hpp"
#include "tests/coordinator/SettingsReads.hpp"

namespace lanternmoss::test {
namespace {

using Names = std::vector<std::string>;
using Conn = BrowserConnectionStatus;

constexpr const char* kCameraInstruction =
    "Give your user access to the camera (usually by joining the video group and signing in again), then come back and "
    "choose Check Camera Access Again in Settings or Privacy.";

// A program in the harness's program folder that writes the arguments it was started with
// into `<name>.args` beside the harness's files.
void installRecordingProgram(const CoordinatorHarness& harness, const std::string& name) {
  const std::filesystem::path report = harness.folder() / (name + ".args");
  const std::filesystem::path program = harness.desktopRoots.programFolders.front() / name;
  writeFileBytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + report.string() +
                              ".tmp\"\nmv \"" + report.string() + ".tmp\" \"" + report.string() + "\"\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// The arguments the program was started with, one per line; waits a bounded time for them.
std::optional<std::string> startedWith(const CoordinatorHarness& harness, const std::string& name) {
  const std::filesystem::path report = harness.folder() / (name + ".args");
  for (int i = 0; i < 1000; ++i) {
    if (std::filesystem::exists(report)) return fileBytes(report);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

void addProcess(const CoordinatorHarness& harness, const std::string& pid, const std::string& name) {
  writeFileBytes(harness.desktopRoots.processFolder / pid / "comm", name + "\n");
}

// The last extension message: which browser, how long ago.
void messageFrom(SessionCoordinator& coordinator, const std::string& browser, double secondsAgo,
                 std::optional<std::string> domain = "docs.example.org") {
  coordinator.inputs.liveBrowserName.set(browser);
  coordinator.inputs.liveBrowserDomain.set(std::move(domain));
  coordinator.inputs.lastBrowserExtensionMessageAt.set(coordinator.live.now.get() - secondsAgo);
}

TEST(CoordinatorBrowserSetup, ChromesStatusFollowsItsProgramItsProcessesAndItsExtensionsLastMessage) {
  struct Case {
    const char* name;
    std::function<void(const CoordinatorHarness&)> desktop;
    std::function<void(SessionCoordinator&)> messages;
    Conn status;
  };
  const auto program = [](const CoordinatorHarness& h) { installRecordingProgram(h, "chromium"); };
  const auto running = [program](const CoordinatorHarness& h) {
    program(h);
    addProcess(h, "31337", "chrome");
  };
  const auto none = [](SessionCoordinator&) {};
  const std::vector<Case> cases = {
      {"nothing installed", [](const auto&) {}, none, Conn::notInstalled},
      {"not installed, whatever its extension said", [](const auto&) {}, [](auto& c) { messageFrom(c, "Chrome", 1); },
       Conn::notInstalled},
      {"a program, closed", program, none, Conn::installed},
      {"a desktop file only",
       [](const auto& h) {
         writeFileBytes(h.desktopRoots.applicationFolders.front() / "google-chrome.desktop",
                        "[Desktop Entry]\nType=Application\nName=Google Chrome\nExec=/opt/google/chrome/chrome %U\n");
       },
       none, Conn::installed},
      {"open", running, none, Conn::running},
      {"a message exactly 180 s old", running, [](auto& c) { messageFrom(c, "Chrome", 180); }, Conn::connected},
      {"a message without a domain", running, [](auto& c) { messageFrom(c, "Chrome", 3, std::nullopt); },
       Conn::connected},
      {"a message 181 s old", running, [](auto& c) { messageFrom(c, "Chrome", 181); }, Conn::running},
      {"a fresh message from Safari", running, [](auto& c) { messageFrom(c, "Safari", 1); }, Conn::running},
      {"a fresh message while closed", program, [](auto& c) { messageFrom(c, "Chrome", 1); }, Conn::connected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    SessionCoordinator& coordinator = harness.launch();
    c.desktop(harness);
    c.messages(coordinator);
    EXPECT_EQ(coordinator.browserConnectionStatus(SetupBrowser::chrome), c.status);
  }
}

// Safari does not exist here: a Safari-named program, a process and a fresh message change
// nothing.
TEST(CoordinatorBrowserSetup, SafariIsNeverInstalledAndItsSetupSaysHowToContinue) {
  CoordinatorHarness harness;
  sendCrashReports(harness);
  SessionCoordinator& coordinator = harness.launch();
  harness.loop().drain();
  installRecordingProgram(harness, "safari");
  addProcess(harness, "404", "safari");
  messageFrom(coordinator, "Safari", 1);
  EXPECT_EQ(coordinator.browserSetup().applicationURL(SetupBrowser::safari), std::nullopt);
  EXPECT_TRUE(coordinator.browserSetup().isBrowserConnected(SetupBrowser::safari));
  EXPECT_EQ(coordinator.browserConnectionStatus(SetupBrowser::safari), Conn::notInstalled);

  coordinator.browserSetup().openSafariExtensionSetup();
  EXPECT_EQ(coordinator.interface.warningBanner.get(), std::nullopt) << "the setup continues in a task";
  harness.loop().drain();
  EXPECT_EQ(coordinator.interface.warningBanner.get(), "Safari is not available on Linux.");
  EXPECT_TRUE(crashReports(harness.transport()).empty());
  EXPECT_FALSE(std::filesystem::exists(harness.folder() / "safari.args"));

  // A task left behind by a coordinator that is gone does nothing.
  coordinator.browserSetup().openSafariExtensionSetup();
  harness.quit();
  harness.loop().drain();
}

TEST(CoordinatorBrowserSetup, TheSetupSheetReportsWhereItWasOpenedAndHowItClosed) {
  CoordinatorHarness harness;
  harness.policy.experimentsEnabled = true;
  sendCrashReports(harness);
  SessionCoordinator& coordinator = harness.launch();

  struct Case {
    const char* surface;
    Names events;
    const char* exposureSurface;
  };
  const std::vector<Case> cases = {
      {"privacy", {"browser_setup_viewed", "experiment_exposed"}, "browser_setup"},
      {"home_browser_card", {"browser_warning_card_clicked", "browser_setup_viewed"}, nullptr},
      {"home_current_state", {"browser_warning_card_clicked", "browser_setup_viewed"}, nullptr},
      {"settings", {"browser_setup_viewed", "experiment_exposed"}, "settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    harness.analytics().captures.clear();
    coordinator.presentBrowserSetupOnboarding(c.surface);
    EXPECT_TRUE(coordinator.interface.showsBrowserSetupOnboarding.get());
    EXPECT_EQ(coordinator.interface.browserSetupSurfaceID, c.surface);
    EXPECT_EQ(harness.capturedEvents(), c.events);
    EXPECT_EQ(harness.lastCapture("browser_setup_viewed").at("surface_id"), c.surface);
    // The exposure on the experiment's own surface for this surface goes out once per process.
    if (c.exposureSurface) {
      EXPECT_EQ(harness.lastCapture("experiment_exposed").at("surface_id"), c.exposureSurface);
    }
  }

  harness.analytics().captures.clear();
  coordinator.completeBrowserOnboarding();
  EXPECT_FALSE(coordinator.interface.showsBrowserSetupOnboarding.get());
  EXPECT_TRUE(coordinator.settings.browserOnboardingCompleted.get());
  EXPECT_EQ(storedSetting(harness, "browser_onboarding_completed"), "true");
  EXPECT_EQ(harness.capturedEvents(), Names{"browser_setup_dismissed"});
  EXPECT_EQ(harness.lastCapture("browser_setup_dismissed").at("dismiss_action"), "done");
  EXPECT_EQ(harness.lastCapture("browser_setup_dismissed").at("surface_id"), "settings");

  // A refused write: shown and reported, the sheet closed anyway, nothing sent.
  coordinator.presentBrowserSetupOnboarding("privacy");
  harness.analytics().captures.clear();
  sqlite3Tool(harness.databasePath(), "DELETE FROM app_settings WHERE key = 'browser_onboarding_completed';");
  coordinator.settings.browserOnboardingCompleted.set(false);
  refuseSettingWrites(harness);
  coordinator.completeBrowserOnboarding();
  EXPECT_FALSE(coordinator.interface.showsBrowserSetupOnboarding.get());
  EXPECT_TRUE(coordinator.settings.browserOnboardingCompleted.get());
  ASSERT_TRUE(coordinator.interface.warningBanner.get());
  EXPECT_EQ(coordinator.interface.warningBanner.get()->rfind("Lanternmoss could not read or save its data.", 0), 0u);
  EXPECT_EQ(crashReports(harness.transport()).size(), 1u);
  EXPECT_TRUE(harness.capturedEvents().empty());
}

// The Chrome setup opens the configured listing when it is an http(s) address, else Chrome's
// extensions page, in the installed browser, which receives the address as its argument.
TEST(CoordinatorBrowserSetup, ChromeSetupOpensTheListingOrTheExtensionsPageInChrome) {
  struct Case {
    std::optional<std::string> configured;
    bool listing;
    const char* opened;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false, "chrome://extensions/"},
      {"ftp://store.example.com/lanternmoss", false, "chrome://extensions/"},
      {"$(CHROME_EXTENSION_URL)", false, "chrome://extensions/"},
      {" https://chromewebstore.example.com/detail/lanternmoss?hl=en&x=1 ", true,
       "https://chromewebstore.example.com/detail/lanternmoss?hl=en&x=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured.value_or("none"));
    CoordinatorHarness harness;
    installRecordingProgram(harness, "google-chrome");
    SessionCoordinatorDependencies dependencies = harness.dependencies();
    if (c.configured) dependencies.environment["CHROME_EXTENSION_URL"] = *c.configured;
    const auto coordinator = SessionCoordinator::create(std::move(dependencies));
    EXPECT_EQ(coordinator->hasChromeWebStoreListing(), c.listing);
    coordinator->openChromeExtensionSetup();
    EXPECT_EQ(startedWith(harness, "google-chrome"), std::string(c.opened) + "\n");
    EXPECT_EQ(coordinator->interface.warningBanner.get(), std::nullopt);
  }
}

TEST(CoordinatorBrowserSetup, AChromeThatCannotBeStartedLeavesTheFailureMessage) {
  struct Case {
    const char* name;
    std::function<void(const CoordinatorHarness&)> desktop;
    std::size_t reports;
  };
  const std::vector<Case> cases = {
      // Like a launcher that finds no such application: the message alone.
      {"not installed", [](const auto&) {}, 0},
      {"a desktop file whose program is gone",
       [](const auto& h) {
         writeFileBytes(h.desktopRoots.applicationFolders.front() / "chromium.desktop",
                        "[Desktop Entry]\nType=Application\nName=Chromium\nExec=/gone/chromium %U\n");
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    sendCrashReports(harness);
    SessionCoordinator& coordinator = harness.launch();
    c.desktop(harness);
    coordinator.openChromeExtensionSetup();
    EXPECT_EQ(coordinator.interface.warningBanner.get(), "Could not open Google Chrome extensions automatically.");
    EXPECT_EQ(crashReports(harness.transport()).size(), c.reports);
  }
}

TEST(CoordinatorBrowserSetup, OpeningABrowserStartsItWithoutArgumentsOnlyWhenInstalled) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  coordinator.browserSetup().openBrowserApplication(SetupBrowser::chrome);  // not installed: nothing
  EXPECT_EQ(coordinator.interface.warningBanner.get(), std::nullopt);
  installRecordingProgram(harness, "chromium-browser");
  coordinator.browserSetup().openBrowserApplication(SetupBrowser::chrome);
  EXPECT_EQ(startedWith(harness, "chromium-browser"), "");
  EXPECT_EQ(coordinator.interface.warningBanner.get(), std::nullopt);
}

// Camera access by permission: asked for when undecided, looked for again when there was no
// camera, and otherwise the settings, with the instruction in every case.
TEST(CoordinatorBrowserSetup, CameraAccessAsksLooksAgainOrOpensTheSettings) {
  struct Case {
    CameraPermissionState shown;
    bool settingsProgram;
    int permissionRequests;
    bool opensSettings;
  };
  using Permission = CameraPermissionState;
  const std::vector<Case> cases = {
      {Permission::notDetermined, true, 1, false}, {Permission::unavailable, true, 0, false},
      {Permission::authorized, true, 0, true},     {Permission::denied, true, 0, true},
      {Permission::restricted, true, 0, true},     {Permission::denied, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.shown)) + (c.settingsProgram ? " with" : " without") + " a settings program");
    CoordinatorHarness harness;
    auto permission =
        std::make_shared<FakeCameraPermission>(c.shown == Permission::unavailable ? Permission::authorized : c.shown);
    harness.cameraPermission = permission;
    if (c.settingsProgram) installRecordingProgram(harness, "gnome-control-center");
    SessionCoordinator& coordinator = harness.launch();
    harness.loop().drain();
    // The camera was missing when last looked at; it is there now.
    coordinator.inputs.cameraPermissionState.set(c.shown);

    coordinator.requestCameraAccess();
    harness.loop().drain();
    EXPECT_EQ(permission->requests, c.permissionRequests);
    if (c.shown == Permission::unavailable) {
      EXPECT_EQ(coordinator.inputs.cameraPermissionState.get(), Permission::authorized);
    }
    EXPECT_EQ(coordinator.interface.warningBanner.get(),
              c.opensSettings ? std::optional<std::string>(kCameraInstruction) : std::nullopt);
    if (c.opensSettings && c.settingsProgram) {
      EXPECT_EQ(startedWith(harness, "gnome-control-center"), "camera\n");
    } else {
      EXPECT_FALSE(std::filesystem::exists(harness.folder() / "gnome-control-center.args"));
    }
  }
}

}  // namespace
}  // namespace lanternmoss::test
