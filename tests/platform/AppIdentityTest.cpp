#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "model/ApplicationIdentity.hpp"
#include "platform/AppIdentity.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

TEST(KnownBundleID, ClassNamesAndDesktopIdsOfTheCatalogsApplicationsInAnyCase) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"Chromium", "com.google.Chrome"},
      {"Google-chrome", "com.google.Chrome"},
      {"google-chrome.desktop", "com.google.Chrome"},
      {"firefox-esr", "org.mozilla.firefox"},
      {"org.mozilla.firefox.desktop", "org.mozilla.firefox"},
      {"Code", "com.microsoft.VSCode"},
      {"jetbrains-pycharm-ce", "com.jetbrains.pycharm"},
      {"kitty", "net.kovidgoyal.kitty"},
      {"libreoffice-writer", "org.libreoffice.script"},
      {"Slack", "com.tinyspeck.slackmacgap"},
      {"TelegramDesktop", "ru.keepcoder.Telegram"},
      {"lanternmoss", std::string(kOwnApplicationBundleID)},
      {"gnome-terminal-server", std::nullopt},
      {"chromium-extra", std::nullopt},
      {".desktop", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    const auto found = knownBundleID(name);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, expected);
  }
}

class AppIdentityWithInstalledApplications : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeFileBytes(user / "firefox-esr.desktop", "[Desktop Entry]\nType=Application\nName=Firefox ESR (mine)\n");
    test::writeFileBytes(system / "firefox-esr.desktop", "[Desktop Entry]\nType=Application\nName=Firefox ESR\n");
    test::writeFileBytes(system / "org.gnome.Terminal.desktop",
                         "# comment\n[Desktop Entry]\nName=Terminal\nType=Application\n"
                         "StartupWMClass=Gnome-terminal\n[Desktop Action new]\nName=New Window\n");
    test::writeFileBytes(system / "kde" / "org.kde.kate.desktop",
                         "[Desktop Entry]\r\nType=Application\r\nName=Kate\\sEditor\r\n");
    test::writeFileBytes(system / "hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\n");
    test::writeFileBytes(system / "link.desktop", "[Desktop Entry]\nType=Link\nName=A Link\n");
    test::writeFileBytes(system / "huge.desktop",
                         "[Desktop Entry]\nType=Application\nName=Huge\n#" + std::string(70'000, 'x') + "\n");
    std::filesystem::create_symlink(system / "org.gnome.Terminal.desktop", system / "linked.desktop");
  }

  std::optional<AppIdentity> identify(std::string instance, std::string className,
                                      std::optional<std::string> desktopID = std::nullopt, std::int32_t pid = 0) {
    return appIdentity({std::move(instance), std::move(className), std::move(desktopID), pid}, entries, kOwnPid);
  }

  static constexpr std::int32_t kOwnPid = 4321;
  test::TemporaryFolder folder;
  std::filesystem::path user = folder.path() / "user";
  std::filesystem::path system = folder.path() / "system";
  DesktopEntries entries{{user, system, folder.path() / "missing"}};
};

TEST_F(AppIdentityWithInstalledApplications, KnownDerivedAndOwnApplicationsWithTheirNames) {
  struct Case {
    std::string name;
    std::optional<AppIdentity> identity;
    std::optional<AppIdentity> expected;
  };
  const std::vector<Case> cases = {
      {"known by class, named by the first folder's file", identify("Navigator", "firefox-esr"),
       AppIdentity{"org.mozilla.firefox", "Firefox ESR (mine)"}},
      {"known by instance when the class is not", identify("chromium", "Chromium-browser-x"),
       AppIdentity{"com.google.Chrome", "Chromium-browser-x"}},
      {"known by the announced desktop id", identify("x", "Y", "com.slack.Slack.desktop"),
       AppIdentity{"com.tinyspeck.slackmacgap", "Y"}},
      {"unknown, named by StartupWMClass", identify("gnome-terminal-server", "Gnome-terminal"),
       AppIdentity{"x11.gnome-terminal", "Terminal"}},
      {"unknown, named by a desktop id in a subfolder", identify("kate", "kate", "kde-org.kde.kate"),
       AppIdentity{"x11.kate", "Kate Editor"}},
      {"unknown and uninstalled: the class, lowercased", identify("tool", "Weird Tool"),
       AppIdentity{"x11.weird tool", "Weird Tool"}},
      {"only an instance", identify("lonely", ""), AppIdentity{"x11.lonely", "lonely"}},
      {"only a desktop id", identify("", "", "org.example.App"), AppIdentity{"x11.org.example.app", "org.example.App"}},
      {"hidden, non-application and oversized files name nothing", identify("hidden", "Huge"),
       AppIdentity{"x11.huge", "Huge"}},
      {"a symbolic link is not followed", identify("linked", "Linked"), AppIdentity{"x11.linked", "Linked"}},
      {"this process, whatever the window says", identify("chromium", "Chromium", std::nullopt, kOwnPid),
       AppIdentity{std::string(kOwnApplicationBundleID), "Lanternmoss"}},
      {"names with invalid UTF-8 and padding", identify("", " Bad\xFFName "),
       AppIdentity{"x11.bad\xEF\xBF\xBDname", "Bad\xEF\xBF\xBDName"}},
      {"nothing to go by", identify(" ", "", std::nullopt, 77), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.identity, c.expected);
  }
}

TEST_F(AppIdentityWithInstalledApplications, ADerivedIdentifierStaysShortAndWholeCharacters) {
  const std::string longName = std::string(195, 'a') + "\xC3\xA9\xC3\xA9";
  const auto identity = identify("", longName);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->bundleID, "x11." + std::string(195, 'a'));  // 200 bytes would split the "é"
  EXPECT_EQ(identity->appName, longName);
}

TEST_F(AppIdentityWithInstalledApplications, TheChooserListsMenuApplicationsByNameWithTheIdentityTheirWindowsGet) {
  test::writeFileBytes(system / "settings-handler.desktop",
                       "[Desktop Entry]\nType=Application\nName=Handler\nNoDisplay=true\n");
  test::writeFileBytes(user / "code.desktop", "[Desktop Entry]\nType=Application\nName=visual studio code\n");
  const std::vector<ChoosableApplication> listed = choosableApplications(entries);
  std::vector<std::string> names;
  for (const ChoosableApplication& application : listed) names.push_back(application.name);
  // Hidden, NoDisplay, non-application, oversized and linked files are not offered; the
  // first folder's entry wins.
  EXPECT_EQ(names, (std::vector<std::string>{"Firefox ESR (mine)", "Kate Editor", "Terminal", "visual studio code"}));

  // Each identity is the one the active window reports for a window of that application.
  const std::vector<std::tuple<std::string, std::string, std::string>> windows = {
      {"Navigator", "firefox-esr", "org.mozilla.firefox"},
      {"kde-org.kde.kate", "kde-org.kde.kate", "x11.kde-org.kde.kate"},
      {"gnome-terminal-server", "Gnome-terminal", "x11.gnome-terminal"},
      {"code", "Code", "com.microsoft.VSCode"},
  };
  ASSERT_EQ(listed.size(), windows.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(listed[i].name);
    const auto& [instance, className, bundleID] = windows[i];
    EXPECT_EQ(listed[i].identity.bundleID, bundleID);
    EXPECT_EQ(identify(instance, className)->bundleID, listed[i].identity.bundleID);
    EXPECT_EQ(listed[i].identity.appName, listed[i].name);
  }
}

TEST(DesktopEntries, StandardFoldersFollowTheXdgVariables) {
  const auto folders = DesktopEntries::standardFolders();
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders.front().filename(), "applications");
}

}  // namespace
}  // namespace lanternmoss
