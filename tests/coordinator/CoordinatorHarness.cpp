#include "tests/coordinator/CoordinatorHarness.hpp"

#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "platform/FilePasteboard.hpp"
#include "platform/UserDefaults.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {

CoordinatorHarness::CoordinatorHarness()
    : clock_(std::make_shared<FakeClock>(kHarnessStart)),
      loop_(std::make_shared<ManualLoop>(*clock_)),
      systemInfo_(std::make_shared<FakeSystemInfo>()),
      cameraProbe_(std::make_shared<FakeCameraDeviceProbe>()) {
  systemInfo_->setInt32("hw.optional.arm64", 1);
}

CoordinatorHarness::~CoordinatorHarness() { quit(); }

SessionCoordinatorDependencies CoordinatorHarness::dependencies() {
  SessionCoordinatorDependencies dependencies;
  dependencies.databasePath = databasePath().string();
  dependencies.automationFeedDirectory = folder_.path() / "AutomationFeed" / "v1";
  dependencies.launchContext.launchedAsLoginItem = launchedAsLoginItem;
  dependencies.clock = clock_;
  dependencies.mainLoop = loop_;
  dependencies.bundle = std::make_shared<BundleInfo>(std::vector<std::filesystem::path>{folder_.path() / "Info.json"});
  dependencies.locale = LocaleContext::make("en_US", "UTC");
  dependencies.userDefaults = std::make_shared<FileUserDefaults>(folder_.path() / "user-defaults.json");
  dependencies.systemInfo = systemInfo_;
  dependencies.cameraProbe = cameraProbe_;
  dependencies.loginItems =
      std::make_shared<XdgAutostartLoginItem>("/usr/bin/lanternmoss", folder_.path() / "config" / "autostart");
  dependencies.accountLoginName = "tester";
  dependencies.safariPasteboard =
      std::make_shared<FilePasteboard>(std::string(SafariSharedBridge::pasteboardName), folder_.path() / "pasteboard");
  dependencies.accessibilityTrusted = [this] { return accessibilityTrusted; };
  return dependencies;
}

SessionCoordinator& CoordinatorHarness::launch() {
  coordinator_ = SessionCoordinator::create(dependencies());
  return *coordinator_;
}

void CoordinatorHarness::quit() { coordinator_.reset(); }

Json CoordinatorHarness::rows(const std::string& sql) const { return sqlite3ToolRows(databasePath(), sql); }

}  // namespace lanternmoss::test
