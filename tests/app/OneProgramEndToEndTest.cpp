// The lanternmoss program started more than once on one profile, on a desktop of the test's own:
// only one of the starts is ever the program that writes the store, whatever else reaches its
// socket.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/SingleInstance.hpp"
#include "platform/FileDescriptor.hpp"
#include "tests/app/ShellDriver.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// The processes among them that have the store open.
std::vector<pid_t> storeWriters(const ShellDesktop& desktop, const std::vector<pid_t>& processes) {
  std::vector<pid_t> writers;
  for (const pid_t process : processes) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
      std::error_code unreadable;
      if (std::filesystem::read_symlink(entry.path(), unreadable) == desktop.folders.database()) {
        writers.push_back(process);
        break;
      }
    }
  }
  return writers;
}

TEST(OneProgramEndToEnd, TwoStartsAtOnceLeaveOneProgramWritingTheStore) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RunningShell first;
    RunningShell second;
    const std::vector<pid_t> both{first.process->pid(), second.process->pid()};
    // One of them hands over to the other and ends; the other answers as the program.
    ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
    ChildProcess* ended = nullptr;
    ChildProcess* program = nullptr;
    for (int tries = 0; tries < 1200 && !ended; ++tries) {
      for (auto* process : {first.process.get(), second.process.get()}) {
        if (process->wait(50ms)) {
          ended = process;
          program = process == first.process.get() ? second.process.get() : first.process.get();
          break;
        }
      }
    }
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->wait(), 0) << ended->output();
    EXPECT_FALSE(program->wait(0ms));
    EXPECT_EQ(storeWriters(desktop, both), std::vector<pid_t>{program->pid()});
    ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
    EXPECT_EQ(program->wait(), 0) << program->output();
  }
}

TEST(OneProgramEndToEnd, ConnectionsThatSendNothingLeaveTheProgramAnsweringWithinItsDescriptors) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  // The program gets the common soft limit of descriptors; the test keeps its own for the flood.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit own = limit;
  limit.rlim_cur = std::min<rlim_t>(1024, limit.rlim_max);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  RunningShell shell;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));

  const auto path = SingleInstance::socketPath();
  ASSERT_TRUE(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path->c_str(), sizeof(address.sun_path) - 1);
  std::vector<FileDescriptor> silent;
  for (int i = 0; i < 1100; ++i) {
    FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) break;
    silent.push_back(std::move(client));
  }
  EXPECT_EQ(silent.size(), 1100u) << "the socket went away";
  // Answered among them, and a later start hands its link over rather than running beside it.
  EXPECT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
  RunningShell again({"lanternmoss://challenge?token=AMONG-THE-SILENT"});
  EXPECT_EQ(again.process->wait(), 0);
  const Json linked =
      dumpUntil([](const Json& dump) { return mainText(dump, "challengeJoinToken") == "AMONG-THE-SILENT"; });
  EXPECT_EQ(mainText(linked, "challengeJoinToken"), "AMONG-THE-SILENT");
  EXPECT_EQ(storeWriters(desktop, {shell.process->pid(), again.process->pid()}),
            std::vector<pid_t>{shell.process->pid()});
  silent.clear();
  EXPECT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0) << shell.process->output();
}

}  // namespace
}  // namespace lanternmoss::test
