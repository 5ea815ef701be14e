#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/DesktopApplications.hpp"
#include "platform/DesktopEntries.hpp"
#include "platform/DetachedProcess.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/LoginItemService.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

using test::fileBytes;
using test::TemporaryFolder;
using test::writeFileBytes;
using Words = std::vector<std::string>;

void writeProgram(const std::filesystem::path& path, const std::string& text = "#!/bin/sh\nexit 0\n") {
  writeFileBytes(path, text);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

void writeDesktopFile(const std::filesystem::path& path, const std::string& lines) {
  writeFileBytes(path, "[Desktop Entry]\nType=Application\nName=Browser\n" + lines);
}

// Waits, a bounded time, for a file the started program writes when it runs.
bool waitForFile(const std::filesystem::path& path) {
  for (int i = 0; i < 1000; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(DesktopEntryCommand, SplitsTheExecLineAndPlacesTheArguments) {
  struct Case {
    const char* exec;
    Words expected;
  };
  const Words url{"https://example.com/a b"};
  const std::vector<Case> cases = {
      {"chromium %U", {"chromium", url[0]}},
      {"/usr/bin/google-chrome-stable --new-window %u", {"/usr/bin/google-chrome-stable", "--new-window", url[0]}},
      {"\"/opt/My Browser/run\"  \t%F", {"/opt/My Browser/run", url[0]}},
      {"browser --incognito", {"browser", "--incognito", url[0]}},
      {"browser %i --zoom=100%% %c %k %U", {"browser", "--zoom=100%", url[0]}},
      {"browser %U %u", {"browser", url[0]}},
      {"sh -c \"echo \\$HOME \\\"\\`x\\` \\\\\"", {"sh", "-c", "echo $HOME \"`x` \\", url[0]}},
      {"browser \"\" %U", {"browser", "", url[0]}},
      {"\"unterminated %U", {}},
      {"", {}},
      {"%U", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(desktopEntryCommand(c.exec, url), c.expected) << c.exec;
}

// What the login item writes into an Exec line comes back, through the file reader and the
// splitter, as the same words.
TEST(DesktopEntryCommand, ReadsBackWhatTheAutostartEntryWrites) {
  TemporaryFolder folder;
  const Words words{"/opt/a b/run", "say \"hi\"",  "$HOME", "`id`", "back\\slash", "100%", "%U",
                    "tab\there",    "line\nbreak", ";&|",   "~*?",  "()<>#",       ""};
  writeDesktopFile(folder.path() / "x.desktop", "Exec=" + desktopEntryExecValue(words) + "\n");
  const auto group = readDesktopEntryGroup(folder.path() / "x.desktop");
  ASSERT_TRUE(group);
  EXPECT_EQ(desktopEntryCommand(group->at("Exec"), {}), words);
}

class DesktopApplicationFixtures : public ::testing::Test {
 public:
  DesktopApplicationRoots roots() const {
    return {{folder.path() / "bin1", folder.path() / "bin2"},
            {folder.path() / "home-apps", folder.path() / "system-apps"},
            folder.path() / "proc"};
  }
  std::filesystem::path path(const std::string& relative) const { return folder.path() / relative; }

  TemporaryFolder folder;
  const DesktopApplicationNames chrome{{"google-chrome", "chromium"},
                                       {"google-chrome.desktop", "chromium.desktop"},
                                       {"chrome", "chromium", "chromium-browser"}};
};

TEST_F(DesktopApplicationFixtures, AProgramComesBeforeADesktopFileAndOnlyUsableOnesCount) {
  struct Case {
    const char* name;
    std::function<void(DesktopApplicationFixtures&)> setUp;
    std::optional<InstalledApplication> expected;
  };
  const auto at = [this](const std::string& relative) { return path(relative); };
  const std::vector<Case> cases = {
      {"nothing installed", [](auto&) {}, std::nullopt},
      {"a program in the second folder", [](auto& f) { writeProgram(f.path("bin2/chromium")); },
       InstalledApplication{at("bin2/chromium"), std::nullopt}},
      {"the first name wins over the first folder",
       [](auto& f) {
         writeProgram(f.path("bin1/chromium"));
         writeProgram(f.path("bin2/google-chrome"));
       },
       InstalledApplication{at("bin2/google-chrome"), std::nullopt}},
      {"a file that is not executable, and a folder, are no programs",
       [](auto& f) {
         writeFileBytes(f.path("bin1/chromium"), "#!/bin/sh\n");
         std::filesystem::create_directories(f.path("bin1/google-chrome"));
       },
       std::nullopt},
      {"only a desktop file",
       [](auto& f) { writeDesktopFile(f.path("system-apps/chromium.desktop"), "Exec=/usr/bin/chromium %U\n"); },
       InstalledApplication{at("system-apps/chromium.desktop"), "/usr/bin/chromium %U"}},
      {"a program found through the desktop file's TryExec",
       [](auto& f) {
         writeProgram(f.path("bin1/chromium-launcher"));
         writeDesktopFile(f.path("system-apps/chromium.desktop"), "TryExec=chromium-launcher\nExec=x %U\n");
       },
       InstalledApplication{at("system-apps/chromium.desktop"), "x %U"}},
      {"a TryExec program that is gone",
       [](auto& f) { writeDesktopFile(f.path("system-apps/chromium.desktop"), "TryExec=/gone/chromium\nExec=x\n"); },
       std::nullopt},
      {"a hidden desktop file in the user's folder hides the system's",
       [](auto& f) {
         writeDesktopFile(f.path("home-apps/chromium.desktop"), "Hidden=true\nExec=x\n");
         writeDesktopFile(f.path("system-apps/chromium.desktop"), "Exec=y\n");
       },
       std::nullopt},
      // Sandboxed installations export their entry as a link into the application's folder.
      {"a desktop file exported as a link",
       [](auto& f) {
         writeDesktopFile(f.path("sandbox/chromium.desktop"), "Exec=/usr/bin/flatpak run chromium %U\n");
         std::filesystem::create_directories(f.path("system-apps"));
         std::filesystem::create_symlink(f.path("sandbox/chromium.desktop"), f.path("system-apps/chromium.desktop"));
       },
       InstalledApplication{at("system-apps/chromium.desktop"), "/usr/bin/flatpak run chromium %U"}},
      {"a desktop file without Exec",
       [](auto& f) { writeDesktopFile(f.path("system-apps/google-chrome.desktop"), ""); }, std::nullopt},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directories(folder.path());
    c.setUp(*this);
    EXPECT_EQ(DesktopApplications(roots()).find(chrome), c.expected) << c.name;
  }
}

TEST_F(DesktopApplicationFixtures, OnlyThisUsersProcessesOfTheApplicationCountAsRunning) {
  struct Process {
    std::string folder;
    std::string comm;
    std::optional<std::string> exe;
  };
  struct Case {
    const char* name;
    std::vector<Process> processes;
    bool running;
  };
  const std::vector<Case> cases = {
      {"no processes", {}, false},
      {"other programs", {{"1", "systemd", "/usr/lib/systemd/systemd"}, {"52", "bash", std::nullopt}}, false},
      {"by its name", {{"1", "systemd", std::nullopt}, {"4242", "chromium", std::nullopt}}, true},
      // The kernel cuts the name to 15 bytes.
      {"by its cut name", {{"77", "chromium-browse", std::nullopt}}, true},
      {"by its executable while a thread renamed the process",
       {{"90", "ThreadPoolForeg", "/opt/google/chrome/chrome"}},
       true},
      {"a name that only begins like it", {{"91", "chromedriver", "/usr/bin/chromedriver"}}, false},
      {"not a process folder", {{"self", "chromium", std::nullopt}, {"12x", "chromium", std::nullopt}}, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(path("proc"));
    std::filesystem::create_directories(path("proc"));
    for (const Process& process : c.processes) {
      writeFileBytes(path("proc/" + process.folder + "/comm"), process.comm + "\n");
      if (process.exe) std::filesystem::create_symlink(*process.exe, path("proc/" + process.folder + "/exe"));
    }
    EXPECT_EQ(DesktopApplications(roots()).isRunning(chrome), c.running) << c.name;
  }
}

// The process's parent, session and open files, read from /proc while it runs.
struct RunningProgram {
  pid_t parent = 0;
  pid_t session = 0;
  std::set<std::string> openFiles;
};

RunningProgram inspect(pid_t pid) {
  RunningProgram program;
  const std::string stat = fileBytes("/proc/" + std::to_string(pid) + "/stat");
  // After the name in parentheses: state, parent, group, session.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string state;
  pid_t group = 0;
  fields >> state >> program.parent >> group >> program.session;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code error;
    program.openFiles.insert(std::filesystem::read_symlink(entry.path(), error).string());
  }
  return program;
}

TEST(DetachedProgram, RunsWithItsArgumentsAsGivenInASessionOfItsOwnAndIsNeverWaitedFor) {
  TemporaryFolder folder;
  const std::filesystem::path report = folder.path() / "report";
  const std::filesystem::path release = folder.path() / "release";
  ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
  // Reports its pid and arguments, then blocks until the test releases it: the launch must
  // have returned long before.
  writeProgram(folder.path() / "program", "#!/bin/sh\n{ echo $$; printf '%s\\n' \"$@\"; } > \"" + report.string() +
                                              ".tmp\"\nmv \"" + report.string() + ".tmp\" \"" + report.string() +
                                              "\"\nread line < \"" + release.string() + "\"\n");
  // A file of ours left open without close-on-exec must not reach the program.
  const FileDescriptor ours(::open((folder.path() / "ours").c_str(), O_CREAT | O_RDWR, 0600));
  ASSERT_TRUE(ours.valid());

  const Words arguments{"https://example.com/?q=a b", "; rm -rf ~", "$(id)", "`id`", "*", "--flag", ""};
  startDetachedProgram(folder.path() / "program", arguments);
  ASSERT_TRUE(waitForFile(report));
  std::istringstream lines(fileBytes(report));
  std::string line;
  std::getline(lines, line);
  const pid_t pid = std::stoi(line);
  Words received;
  while (std::getline(lines, line)) received.push_back(line);
  EXPECT_EQ(received, arguments);

  const RunningProgram running = inspect(pid);
  EXPECT_NE(running.parent, ::getpid());
  EXPECT_NE(running.session, ::getsid(0));
  EXPECT_TRUE(running.openFiles.contains("/dev/null"));
  EXPECT_FALSE(running.openFiles.contains((folder.path() / "ours").string()));

  const FileDescriptor releaser(::open(release.c_str(), O_WRONLY | O_NONBLOCK));
  ASSERT_TRUE(releaser.valid());
  EXPECT_EQ(::write(releaser.get(), "done\n", 5), 5);
}

TEST(DetachedProgram, AProgramThatCannotStartIsAnError) {
  TemporaryFolder folder;
  writeFileBytes(folder.path() / "not-executable", "#!/bin/sh\n");
  std::filesystem::create_directories(folder.path() / "a-folder");
  for (const std::filesystem::path& program :
       {folder.path() / "missing", folder.path() / "not-executable", folder.path() / "a-folder"}) {
    try {
      startDetachedProgram(program, {});
      ADD_FAILURE() << program << " started";
    } catch (const ProgramLaunchError& error) {
      EXPECT_NE(std::string(error.what()).find("Could not start " + program.filename().string() + ": "),
                std::string::npos)
          << error.what();
    }
  }
}

TEST_F(DesktopApplicationFixtures, OpeningThroughADesktopFileRunsItsExecLineWithTheArguments) {
  const std::filesystem::path report = path("report");
  writeProgram(path("bin2/browser"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + report.string() + ".tmp\"\nmv \"" +
                                         report.string() + ".tmp\" \"" + report.string() + "\"\n");
  writeDesktopFile(path("system-apps/chromium.desktop"), "Exec=browser --new-window \"%%\" %U\n");
  const DesktopApplications applications(roots());
  const std::optional<InstalledApplication> installed = applications.find(chrome);
  ASSERT_TRUE(installed);
  applications.open(*installed, {"chrome://extensions/"});
  ASSERT_TRUE(waitForFile(report));
  EXPECT_EQ(fileBytes(report), "--new-window\n%\nchrome://extensions/\n");

  // An Exec line naming a program that is nowhere to be found.
  writeDesktopFile(path("system-apps/chromium.desktop"), "Exec=gone %U\n");
  EXPECT_THROW(applications.open(*applications.find(chrome), {"x"}), ProgramLaunchError);
}

}  // namespace
}  // namespace lanternmoss
