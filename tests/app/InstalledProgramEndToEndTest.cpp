// The installed program on a desktop of the test's own: the desktop finds its entry through the
// data folders, a lanternmoss: link opened by the desktop starts the installed copy with the link,
// and the login item that copy writes starts the installed copy again.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/LoginItemService.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/app/ShellDriver.hpp"

namespace lanternmoss::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The process running `program`, found by its executable (the desktop's launcher started it,
// so it is no child of the test); ended by its process id when the test ends.
class ProgramProcess {
 public:
  explicit ProgramProcess(fs::path program) : program_(std::move(program)) {}
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;
  ~ProgramProcess() {
    if (!pid_ || !running()) return;
    ::kill(*pid_, SIGTERM);
    if (!waitUntilGone(10s)) ::kill(*pid_, SIGKILL);
  }

  // Waits for the process to appear; its id, none when it does not.
  std::optional<pid_t> find(std::chrono::milliseconds patience = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) == program_ && !error) return pid_ = std::stoi(name);
      }
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  bool waitUntilGone(std::chrono::milliseconds patience) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (running()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

 private:
  bool running() const { return pid_ && fs::exists("/proc/" + std::to_string(*pid_) + "/exe"); }

  fs::path program_;
  std::optional<pid_t> pid_;
};

TEST(InstalledProgram, StartsFromTheDesktopsLinkHandlerAndItsLoginItemNamesTheInstalledCopy) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  // A prefix outside the user's data folder, found as a system one is: through XDG_DATA_DIRS.
  // (xdg-open on a desktop it does not know splits the data folders at blanks, so this one
  // holds none; the launchers' table tries prefixes that do.)
  const fs::path prefix = desktop.folders.home.path() / "installed-copy";
  const ScopedEnvironment dataDirs{"XDG_DATA_DIRS", (prefix / "share").string() + ":/usr/local/share:/usr/share"};
  const std::string script = std::string(LM_SOURCE_DIR) + "/scripts/install";
  const fs::path build = siblingProgram("lanternmoss").parent_path();
  const ProcessResult installed = runProcess({script, "--build", build.string(), "--prefix", prefix.string()});
  ASSERT_EQ(installed.exitStatus, 0) << installed.output;
  const fs::path program = fs::canonical(prefix / "lib" / "lanternmoss" / "lanternmoss");
  // The program hands over to the application beside it, in the same process.
  const fs::path application = fs::canonical(prefix / "lib" / "lanternmoss" / "lanternmoss-app");

  // GLib reads the data folders and mimeapps.list as a desktop's menu and link handling do.
  const ProcessResult handlers = runProcess({"gio", "mime", "x-scheme-handler/lanternmoss"});
  EXPECT_NE(handlers.output.find(": lanternmoss.desktop\n"), std::string::npos) << handlers.output;

  // A link a browser hands to xdg-open on this desktop (openbox, which xdg-open does not know:
  // it runs the entry's command itself, in the browser's folder) starts the installed program,
  // which opens it once it runs; the next links reach it through a second start, by xdg-open
  // as by GNOME's opener.
  const fs::path browserFolder = desktop.folders.home.path() / "a browser's folder";
  fs::create_directories(browserFolder);
  const auto xdgOpen = [&](const std::string& token) {
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{"env", "-u", "XDG_CURRENT_DESKTOP", "-u", "DESKTOP_SESSION", "-u", "KDE_FULL_SESSION",
                                 "-u", "GNOME_DESKTOP_SESSION_ID", "-C", browserFolder.string(), "xdg-open",
                                 "lanternmoss://challenge?token=" + token});
  };
  const auto joinToken = [](const Json& dump) { return mainText(dump, "challengeJoinToken"); };
  const auto expectLinkOpened = [&](const std::string& token) {
    const Json opened = dumpUntil([&](const Json& dump) { return joinToken(dump) == token; });
    EXPECT_TRUE(hasTitle(opened, "Challenges")) << writeJson(opened);
    EXPECT_EQ(joinToken(opened), token);
    ASSERT_EQ(hook({"click", "sidebar.home"}).exitStatus, 0);
    ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
  };
  // Here xdg-open waits for the program it started, which keeps its output open: the first is
  // waited for once the program has ended.
  ProgramProcess started(application);
  const std::unique_ptr<ChildProcess> first = xdgOpen("STARTS-THE-PROGRAM");
  ASSERT_TRUE(started.find()) << "the installed program did not start";
  expectLinkOpened("STARTS-THE-PROGRAM");
  ChildProcess second({"gio", "open", "lanternmoss://challenge?token=FROM-THE-DESKTOP"});
  ASSERT_EQ(second.wait(), 0);
  expectLinkOpened("FROM-THE-DESKTOP");
  ASSERT_EQ(xdgOpen("FROM-A-BROWSER")->wait(), 0);
  expectLinkOpened("FROM-A-BROWSER");

  // Launching at login, turned on in the installed copy, starts that copy.
  dumpUntil([](const Json& dump) { return widget(dump, "mainWindow", "sidebar.settings") != nullptr; });
  ASSERT_EQ(hook({"click", "sidebar.settings"}).exitStatus, 0);
  dumpUntil([](const Json& dump) { return widget(dump, "mainWindow", "loginSwitch") != nullptr; });
  ASSERT_EQ(hook({"click", "loginSwitch"}).exitStatus, 0);
  const fs::path autostart = desktop.folders.home.path() / "config" / "autostart";
  const std::string expected = XdgAutostartLoginItem(program, autostart).entryText();
  for (int tries = 0; tries < 200 && fileBytes(autostart / "lanternmoss.desktop") != expected; ++tries)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(fileBytes(autostart / "lanternmoss.desktop"), expected);

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_TRUE(started.waitUntilGone(20s));
  EXPECT_EQ(first->wait(), 0);

  // Uninstalling leaves the login item (a setting of the user's) and says that it names the
  // removed program.
  const ProcessResult removed = runProcess({script, "--uninstall", "--prefix", prefix.string()});
  ASSERT_EQ(removed.exitStatus, 0) << removed.output;
  EXPECT_NE(removed.output.find("login item"), std::string::npos) << removed.output;
  EXPECT_FALSE(fs::exists(prefix));
  EXPECT_EQ(fileBytes(autostart / "lanternmoss.desktop"), expected);
}

}  // namespace
}  // namespace lanternmoss::test
