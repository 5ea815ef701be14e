#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/LoginItemService.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/DesktopLaunchers.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

// The file's bytes once it has some, or empty after `seconds`.
std::string waitForFile(const fs::path& path, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    std::string bytes = test::fileBytes(path);
    if (!bytes.empty() && bytes.back() == '\n') return bytes;
    if (std::chrono::steady_clock::now() > deadline) return bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The desktop's launchers start the program as they would at login, with the marker and no
// arguments, wherever it lies; a launcher that misreads such an entry starts nothing at all.
TEST(LoginItem, TheAutostartEntryStartsTheProgramWithTheMarkerWhateverItsPath) {
  struct Folder {
    std::string name;
    // The launchers that misread such an entry, and why; they must start nothing.
    std::vector<std::string> misreadBy{};
  };
  const std::vector<Folder> folders = {
      {"plain"},
      {"with space"},
      {"quote\"and'apostrophe"},
      {"dollar$HOME"},
      // systemd's generator copies the working folder into the unit as it stands, where "%"
      // starts a specifier.
      {"percent%u%%", {"systemd"}},
      // dex takes string values as they stand, without their escapes.
      {"back\\slash", {"dex"}},
      {"back`tick`"},
      {"semi;colon&amp|pipe"},
      {"tab\tand~tilde*?", {"dex"}},
      {"paren(s)<>#"},
      {"two\\\\back\\$slash\\\"", {"dex"}},
      {"equals=sign"},
      {"=leading and trailing="},
      {"A=1 B=2 with spaces"},
      {"-dash --and=option"},
      {"ünïcødé 名前"},
      {"trailing space "},
  };
  for (const Folder& row : folders) {
    for (const test::DesktopLauncher& launcher : test::desktopLaunchers()) {
      SCOPED_TRACE(row.name + " by " + launcher.name);
      const bool misread = std::find(row.misreadBy.begin(), row.misreadBy.end(), launcher.name) != row.misreadBy.end();
      test::TemporaryFolder folder;
      const fs::path report = folder.path() / "report.txt";
      const fs::path program = folder.path() / row.name / "lanternmoss";
      test::writeFileBytes(
          program, "#!/bin/sh\necho \"marker=$LANTERNMOSS_LOGIN_ITEM_LAUNCH args=$#\" > '" + report.string() + "'\n");
      fs::permissions(program, fs::perms::owner_all);
      XdgAutostartLoginItem item(program, folder.path() / "autostart");
      item.setRegistered(true);
      const test::ProcessResult launch = launcher.start(item.entryPath(), {});
      if (misread) {
        // Given its time, a program it started would have written by now.
        waitForFile(report, 2);
        EXPECT_EQ(test::fileBytes(report), "") << launch.output;
        continue;
      }
      EXPECT_EQ(launch.exitStatus, 0) << launch.output;
      EXPECT_EQ(waitForFile(report, 20), "marker=1 args=0\n") << launch.output << "\n"
                                                              << test::fileBytes(item.entryPath());
    }
  }
}

TEST(LoginItem, TheEntryIsAPlainAutostartApplicationMarkedAsOurs) {
  test::TemporaryFolder folder;
  XdgAutostartLoginItem item("/opt/Lanternmoss/lanternmoss", folder.path() / "autostart");
  EXPECT_EQ(item.entryPath(), folder.path() / "autostart" / "lanternmoss.desktop");
  EXPECT_FALSE(item.isRegistered());

  item.setRegistered(true);
  EXPECT_EQ(test::fileBytes(item.entryPath()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Lanternmoss\n"
            "Comment=Starts Lanternmoss when you log in\n"
            "Exec=/usr/bin/env --chdir=/opt/Lanternmoss/ LANTERNMOSS_LOGIN_ITEM_LAUNCH=1 ./lanternmoss\n"
            "Terminal=false\n"
            "NoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n"
            "X-Lanternmoss-LoginItem=true\n");
  struct stat status {};
  ASSERT_EQ(::stat(item.entryPath().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  EXPECT_TRUE(item.isRegistered());

  item.setRegistered(true);  // registering twice keeps one entry
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "autostart"), fs::directory_iterator()), 1);

  item.setRegistered(false);
  EXPECT_FALSE(fs::exists(item.entryPath()));
  EXPECT_FALSE(item.isRegistered());
  item.setRegistered(false);  // nothing there: nothing to do
}

TEST(LoginItem, UnregisteringLeavesAnEntryThatIsNotOursInPlace) {
  test::TemporaryFolder folder;
  const fs::path autostart = folder.path() / "autostart";
  XdgAutostartLoginItem item("/usr/bin/lanternmoss", autostart);
  const std::string ourText = item.entryText();

  // The user's own entry under the same name.
  test::writeFileBytes(autostart / "lanternmoss.desktop", "[Desktop Entry]\nType=Application\nExec=lanternmoss\n");
  EXPECT_FALSE(item.isRegistered());
  EXPECT_THROW(item.setRegistered(false), LoginItemError);
  EXPECT_EQ(test::fileBytes(autostart / "lanternmoss.desktop"),
            "[Desktop Entry]\nType=Application\nExec=lanternmoss\n");

  // A link under our name is not ours either, even to a file that looks like our entry.
  fs::remove(autostart / "lanternmoss.desktop");
  test::writeFileBytes(folder.path() / "elsewhere.desktop", ourText);
  fs::create_symlink(folder.path() / "elsewhere.desktop", autostart / "lanternmoss.desktop");
  EXPECT_FALSE(item.isRegistered());
  EXPECT_THROW(item.setRegistered(false), LoginItemError);
  EXPECT_TRUE(fs::is_symlink(autostart / "lanternmoss.desktop"));
  EXPECT_EQ(test::fileBytes(folder.path() / "elsewhere.desktop"), ourText);

  // Registering replaces the link itself, never the file it points to.
  item.setRegistered(true);
  EXPECT_FALSE(fs::is_symlink(autostart / "lanternmoss.desktop"));
  EXPECT_TRUE(item.isRegistered());
}

TEST(LoginItem, AFolderThatCannotBeCreatedIsReported) {
  test::TemporaryFolder folder;
  test::writeFileBytes(folder.path() / "config", "a file where the folder should be");
  XdgAutostartLoginItem item("/usr/bin/lanternmoss", folder.path() / "config" / "autostart");
  EXPECT_THROW(item.setRegistered(true), LoginItemError);
}

// env, which sets the marker, would take a program named with "=" for one more variable.
TEST(LoginItem, AProgramWhoseNameHoldsAnEqualsSignIsRefusedWithoutAnEntry) {
  test::TemporaryFolder folder;
  XdgAutostartLoginItem item("/opt/a=b/lantern=moss", folder.path() / "autostart");
  EXPECT_THROW(item.setRegistered(true), LoginItemError);
  EXPECT_FALSE(fs::exists(item.entryPath()));
}

TEST(LoginItem, OnlyTheExactMarkerMakesALoginLaunch) {
  struct Case {
    const char* value;
    bool login;
  };
  for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"", false}, Case{" 1", false}, Case{"true", false}})
    EXPECT_EQ(isLoginItemLaunch(Environment{{"LANTERNMOSS_LOGIN_ITEM_LAUNCH", c.value}}), c.login) << c.value;
  EXPECT_FALSE(isLoginItemLaunch(Environment{}));
}

TEST(LoginItem, ExecValuesQuoteOnlyWhatMustBeQuoted) {
  EXPECT_EQ(desktopEntryExecValue({"env", "A=1", "/usr/bin/app"}), "env A=1 /usr/bin/app");
  EXPECT_EQ(desktopEntryExecValue({"/opt/my app/run"}), "\"/opt/my app/run\"");
  // Inside quotes ", `, $ and \ are escaped; then every \ is escaped once more as a string.
  EXPECT_EQ(desktopEntryExecValue({"/a\"b`c$d\\e"}), "\"/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e\"");
  EXPECT_EQ(desktopEntryExecValue({"/100%/x"}), "/100%%/x");
  EXPECT_EQ(desktopEntryExecValue({""}), "\"\"");
}

}  // namespace
}  // namespace lanternmoss
