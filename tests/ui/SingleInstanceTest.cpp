// The single-instance socket in one process: the server on the test's event loop, the
// clients on a thread of their own, as a second launch would be. Then whole starts of the program
// side by side, in processes of their own (lm_instance_tool), which settle who is the program as
// lanternmoss-app does.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "app/InstanceLock.hpp"
#include "app/SingleInstance.hpp"
#include "platform/FileDescriptor.hpp"
#include "support/harness/ChildProcess.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

template <class T>
T answered(std::future<T>& reply) {
  EXPECT_TRUE(
      processQtEventsUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return reply.get();
}

std::future<std::optional<InstanceReply>> openLater(std::vector<std::string> arguments) {
  return std::async(std::launch::async, [arguments] { return SingleInstance::sendOpen(arguments); });
}

sockaddr_un addressOf(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  return address;
}

// A client of its own, to send what it likes and go when it likes.
FileDescriptor connectedClient(const std::filesystem::path& path) {
  FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_un address = addressOf(path);
  EXPECT_EQ(::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0)
      << std::strerror(errno);
  return client;
}

// A socket bound at the path by someone else, listening or not.
FileDescriptor foreignSocket(const std::filesystem::path& path, bool listening) {
  FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_un address = addressOf(path);
  EXPECT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  if (listening) {
    EXPECT_EQ(::listen(socket.get(), 8), 0);
  }
  return socket;
}

// Whether the other end has closed the connection, whatever it sent before is left unread.
bool closedByPeer(int client) {
  pollfd watch{client, POLLRDHUP, 0};
  return ::poll(&watch, 1, 0) == 1 && (watch.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

bool sendAll(int client, const std::string& bytes) {
  return ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

class SingleInstanceSocket : public ::testing::Test {
 protected:
  TemporaryFolder runtime;
  ScopedEnvironment variable{"XDG_RUNTIME_DIR", runtime.path().string()};
};

TEST_F(SingleInstanceSocket, ASecondLaunchHandsOverItsArgumentsAndHooksAnswerOnlyWhenOn) {
  std::vector<std::vector<std::string>> opened;
  SingleInstance first([&opened](const std::vector<std::string>& arguments) { opened.push_back(arguments); },
                       [](const std::vector<std::string>& command) {
                         return InstanceReply{command.front() == "dump-ui", "answer to " + command.front()};
                       });
  const InstanceLock lock = InstanceLock::take();
  ASSERT_TRUE(lock.held());
  ASSERT_TRUE(first.listen(lock));
  const auto path = SingleInstance::socketPath();
  ASSERT_TRUE(path);
  struct stat folder {};
  ASSERT_EQ(::stat(path->parent_path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  auto open = openLater({"lanternmoss://challenge?token=A"});
  EXPECT_EQ(answered(open), (InstanceReply{true, ""}));
  EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{"lanternmoss://challenge?token=A"}}));

  auto hook = std::async(std::launch::async, [] { return SingleInstance::sendHook({"dump-ui"}); });
  EXPECT_EQ(answered(hook), (InstanceReply{true, "answer to dump-ui"}));
  auto failing = std::async(std::launch::async, [] { return SingleInstance::sendHook({"click", "x"}); });
  EXPECT_EQ(answered(failing), (InstanceReply{false, "answer to click"}));

  // Nobody else can take the place while this one holds the lock, however it asks.
  EXPECT_EQ(InstanceLock::take().state(), InstanceLock::State::heldElsewhere);
  SingleInstance second(nullptr, nullptr);
  EXPECT_FALSE(second.listen(InstanceLock::take()));
  auto stillFirst = openLater({"again"});
  EXPECT_TRUE(answered(stillFirst));
  EXPECT_EQ(opened.back(), std::vector<std::string>{"again"});
}

TEST_F(SingleInstanceSocket, WithoutHooksOnlyLinksAreTaken) {
  int opens = 0;
  SingleInstance instance([&opens](const std::vector<std::string>&) { ++opens; }, nullptr);
  ASSERT_TRUE(instance.listen(InstanceLock::take()));
  auto hook = std::async(std::launch::async, [] { return SingleInstance::sendHook({"dump-ui"}); });
  const std::optional<InstanceReply> refused = answered(hook);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->output, "Test hooks are off in the running instance.");
  EXPECT_EQ(opens, 0);
}

TEST_F(SingleInstanceSocket, AClientThatGivesUpWhileAModalDialogAnswersItIsNeverTouchedAgain) {
  const auto path = SingleInstance::socketPath();
  ASSERT_TRUE(path);
  FileDescriptor client;
  std::atomic<bool> dialogOpen = false;
  bool answeredAfterTheEnd = false;
  SingleInstance* served = nullptr;
  // The command opens a modal dialog, as the overwrite question of an export does; it is answered
  // once the client has given up and the instance has seen its connection end.
  SingleInstance instance(nullptr, [&](const std::vector<std::string>& command) {
    if (command.front() != "click") return InstanceReply{true, "answered " + command.front()};
    QDialog question;
    bool ended = false;
    QObject::connect(served->findChild<QLocalSocket*>(), &QLocalSocket::disconnected, &question,
                     [&ended] { ended = true; });
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &question, [&] {
      if (!dialogOpen.exchange(true)) client.reset();
      if (!ended) return;
      // What the dialog's event loop does next: what was to be deleted later goes now.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      answeredAfterTheEnd = true;
      question.accept();
    });
    answer.start(1);
    QTimer::singleShot(10'000, &question, &QDialog::reject);
    return InstanceReply{question.exec() == QDialog::Accepted, "clicked"};
  });
  served = &instance;
  const InstanceLock lock = InstanceLock::take();
  ASSERT_TRUE(instance.listen(lock));

  client = connectedClient(*path);
  const std::string request = "{\"hook\":[\"click\",\"exportArchive\"]}\n";
  ASSERT_EQ(::send(client.get(), request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return dialogOpen.load(); }));

  // Still serving: the next request is answered.
  auto next = std::async(std::launch::async, [] { return SingleInstance::sendHook({"dump-ui"}); });
  std::optional<InstanceReply> reply = answered(next);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->output, "answered dump-ui");
  EXPECT_TRUE(answeredAfterTheEnd);
}

TEST_F(SingleInstanceSocket, TheLockHolderReplacesWhateverIsInTheSocketsPlaceAndRemovesOnlyItsOwn) {
  EXPECT_EQ(SingleInstance::sendOpen({}), std::nullopt);
  const auto path = SingleInstance::socketPath();
  ASSERT_TRUE(path);
  const std::filesystem::path elsewhere = runtime.path() / "elsewhere";
  writeFileBytes(elsewhere, "kept");
  std::vector<FileDescriptor> foreign;
  struct Case {
    std::string what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}},
      // What a program that crashed leaves behind.
      {"a socket nobody listens on any more", [&] { foreignSocket(*path, true); }},
      {"a regular file", [&] { writeFileBytes(*path, "stale"); }},
      {"a socket another process listens on", [&] { foreign.push_back(foreignSocket(*path, true)); }},
      {"a link", [&] { std::filesystem::create_symlink(elsewhere, *path); }},
  };
  const InstanceLock lock = InstanceLock::take();
  ASSERT_TRUE(lock.held());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    test.make();
    {
      int opens = 0;
      SingleInstance instance([&opens](const std::vector<std::string>&) { ++opens; }, nullptr);
      ASSERT_TRUE(instance.listen(lock));
      auto open = openLater({"x"});
      EXPECT_TRUE(answered(open).has_value());
      EXPECT_EQ(opens, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(*path)));
  }
  EXPECT_EQ(fileBytes(elsewhere), "kept");

  // What took the place of the socket while the program ran is left alone when it ends.
  const std::vector<Case> replacements = {
      {"a regular file", [&] { writeFileBytes(*path, "someone's"); }},
      {"another socket", [&] { foreign.push_back(foreignSocket(*path, false)); }},
  };
  for (const Case& test : replacements) {
    SCOPED_TRACE(test.what);
    struct stat replaced {};
    {
      SingleInstance instance(nullptr, nullptr);
      ASSERT_TRUE(instance.listen(lock));
      std::filesystem::remove(*path);
      test.make();
      ASSERT_EQ(::lstat(path->c_str(), &replaced), 0);
    }
    struct stat after {};
    ASSERT_EQ(::lstat(path->c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, replaced.st_ino);
    std::filesystem::remove(*path);
  }

  // A folder in its place cannot be replaced: the program runs on, unreachable.
  std::filesystem::create_directory(*path);
  SingleInstance blocked(nullptr, nullptr);
  EXPECT_FALSE(blocked.listen(lock));
  EXPECT_TRUE(std::filesystem::is_directory(*path));
}

TEST_F(SingleInstanceSocket, ClientsThatSendNothingOrNeverTakeTheirReplyAreLetGoWhileOthersAreAnswered) {
  const auto path = SingleInstance::socketPath();
  ASSERT_TRUE(path);
  const std::string large(2 * 1024 * 1024, 'x');
  int opens = 0;
  SingleInstance instance([&opens](const std::vector<std::string>&) { ++opens; },
                          [&large](const std::vector<std::string>&) {
                            return InstanceReply{true, large};
                          },
                          SingleInstance::Limits{400ms, 400ms, 4});
  const InstanceLock lock = InstanceLock::take();
  ASSERT_TRUE(instance.listen(lock));

  // One sends nothing, one half a request, one asks for a large reply and never reads it.
  const FileDescriptor silent = connectedClient(*path);
  const FileDescriptor halfway = connectedClient(*path);
  ASSERT_TRUE(sendAll(halfway.get(), "{\"open\":[\"lanternmoss://"));
  const FileDescriptor unread = connectedClient(*path);
  ASSERT_TRUE(sendAll(unread.get(), "{\"hook\":[\"dump-ui\"]}\n"));
  auto open = openLater({"meanwhile"});
  EXPECT_TRUE(answered(open).has_value());
  EXPECT_EQ(opens, 1);
  for (const int client : {silent.get(), halfway.get(), unread.get()})
    EXPECT_TRUE(processQtEventsUntil([client] { return closedByPeer(client); })) << client;

  // More connections than the limit at once: the oldest that sent nothing make room for the new.
  std::vector<FileDescriptor> crowd;
  for (int i = 0; i < 12; ++i) crowd.push_back(connectedClient(*path));
  auto crowded = openLater({"in a crowd"});
  EXPECT_TRUE(answered(crowded).has_value());
  EXPECT_EQ(opens, 2);
  EXPECT_TRUE(processQtEventsUntil([&] { return closedByPeer(crowd.front().get()); }));
}

// ---- Whole starts of the program, each in a process of its own.

class ProgramStarts : public ::testing::Test {
 protected:
  std::unique_ptr<ChildProcess> start(const std::filesystem::path& record, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {siblingProgram("lm_instance_tool").string(), record.string()});
    ChildProcess::Options options;
    options.errorOutput = ChildProcess::ErrorOutput::merge;
    return std::make_unique<ChildProcess>(arguments, options);
  }

  static std::vector<std::string> lines(const std::filesystem::path& record) {
    std::vector<std::string> found;
    std::istringstream text(fileBytes(record));
    for (std::string line; std::getline(text, line);) found.push_back(line);
    return found;
  }

  static std::size_t linesStartingWith(const std::filesystem::path& record, const std::string& start) {
    std::size_t count = 0;
    for (const std::string& line : lines(record)) count += line.starts_with(start) ? 1 : 0;
    return count;
  }

  static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds patience = ChildProcess::kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  TemporaryFolder folder;
  ScopedEnvironment variable{"XDG_RUNTIME_DIR", folder.path().string()};
};

TEST_F(ProgramStarts, StartsAtOnceLeaveOneProgramThatTakesTheOthersArgumentsManyTimesOver) {
  constexpr int kRounds = 15;
  constexpr std::size_t kStarts = 3;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::filesystem::path record = folder.path() / ("round-" + std::to_string(round));
    std::vector<std::unique_ptr<ChildProcess>> starts;
    for (std::size_t i = 0; i < kStarts; ++i) starts.push_back(start(record, {"start-" + std::to_string(i)}));
    // All but one hand over and end; the one left is the program.
    std::vector<ChildProcess*> running;
    ASSERT_TRUE(waitFor([&] {
      running.clear();
      for (const auto& process : starts)
        if (!process->wait(0ms)) running.push_back(process.get());
      return running.size() <= 1 && linesStartingWith(record, "opened") == kStarts - 1;
    })) << fileBytes(record);
    ASSERT_EQ(running.size(), 1u) << fileBytes(record);
    for (const auto& process : starts) {
      if (process.get() != running.front()) {
        EXPECT_EQ(process->wait(0ms), 0) << process->output();
      }
    }
    EXPECT_EQ(lines(record).front(), "program " + std::to_string(running.front()->pid())) << fileBytes(record);
    EXPECT_EQ(linesStartingWith(record, "program"), 1u) << fileBytes(record);
    const auto reply = SingleInstance::sendHook({"quit"});
    ASSERT_TRUE(reply);
    EXPECT_EQ(running.front()->wait(), 0) << running.front()->output();
    // Gone with its socket: the next round starts afresh.
    EXPECT_FALSE(std::filesystem::exists(*SingleInstance::socketPath()));
  }
}

// Someone answering every request with nonsense, in place of the program's socket.
class NonsenseServer {
 public:
  explicit NonsenseServer(const std::filesystem::path& path) : socket_(foreignSocket(path, true)) {
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd waiting{socket_.get(), POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const FileDescriptor client(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client.valid()) sendAll(client.get(), "nonsense\n");
      }
    });
  }
  ~NonsenseServer() {
    stop_ = true;
    thread_.join();
  }

 private:
  FileDescriptor socket_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

TEST_F(ProgramStarts, AStartThatCannotReachTheProgramSaysSoAndEndsWithoutRunningBesideIt) {
  const auto path = SingleInstance::socketPath();
  ASSERT_TRUE(path);
  struct Case {
    std::string what;
    std::function<std::shared_ptr<void>()> make;
  };
  const std::vector<Case> cases = {
      {"nothing in the socket's place", [] { return nullptr; }},
      {"a regular file in the socket's place",
       [&] {
         writeFileBytes(*path, "stale");
         return nullptr;
       }},
      {"a socket that answers nonsense", [&] { return std::make_shared<NonsenseServer>(*path); }},
  };
  // This process is the program, and does not answer.
  std::optional<InstanceLock> program = InstanceLock::take();
  ASSERT_TRUE(program->held());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove(*path);
    const std::shared_ptr<void> made = test.make();
    const std::filesystem::path record = folder.path() / test.what;
    const auto second = start(record, {"--patience", "300", "lanternmoss://x"});
    EXPECT_TRUE(second->waitForLineContaining("the program did not answer")) << second->output();
    EXPECT_EQ(second->wait(), 1) << second->output();
    EXPECT_EQ(linesStartingWith(record, "program"), 0u);
  }

  // A program that ends while a start waits for it leaves its place to that start.
  std::filesystem::remove(*path);
  const std::filesystem::path record = folder.path() / "after the program";
  const auto waiting = start(record, {"--patience", "60000"});
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(waiting->wait(0ms));
  program.reset();
  ASSERT_TRUE(waitFor([&] { return linesStartingWith(record, "program") == 1; })) << waiting->output();
  ASSERT_TRUE(waitFor([] { return SingleInstance::sendHook({"quit"}).has_value(); }));
  EXPECT_EQ(waiting->wait(), 0) << waiting->output();
}

TEST_F(ProgramStarts, TheProgramRunningOutOfDescriptorsKeepsAnsweringOnItsSocket) {
  const auto path = SingleInstance::socketPath();
  ASSERT_TRUE(path);
  const auto pidOf = [](const ChildProcess& process) {
    return std::optional<InstanceReply>(InstanceReply{true, std::to_string(process.pid())});
  };
  {
    SCOPED_TRACE("silent connections beyond its descriptors");
    const std::filesystem::path record = folder.path() / "flooded";
    // Few descriptors and no cap on connections of its own: the descriptors run out first.
    const auto program = start(record, {"--open-files", "48", "--connections", "1000", "--request-deadline", "1000"});
    ASSERT_TRUE(waitFor([&] { return SingleInstance::sendHook({"pid"}).has_value(); })) << program->output();
    std::vector<FileDescriptor> silent;
    for (int i = 0; i < 120; ++i) silent.push_back(connectedClient(*path));
    EXPECT_EQ(SingleInstance::sendHook({"pid"}), pidOf(*program));
    // They are all let go in a while, and the socket answers on.
    EXPECT_TRUE(waitFor([&] {
      return std::all_of(silent.begin(), silent.end(),
                         [](const FileDescriptor& client) { return closedByPeer(client.get()); });
    }));
    silent.clear();
    EXPECT_EQ(SingleInstance::sendHook({"pid"}), pidOf(*program));
    EXPECT_TRUE(SingleInstance::sendHook({"quit"}));
    EXPECT_EQ(program->wait(), 0) << program->output();
  }
  {
    SCOPED_TRACE("its descriptors used up elsewhere in the program for a while");
    const std::filesystem::path record = folder.path() / "exhausted";
    const auto program = start(record, {"--exhaust-descriptors", "1500"});
    ASSERT_TRUE(waitFor([&] { return linesStartingWith(record, "exhausted") == 1; })) << program->output();
    // Waits in the queue until descriptors are free again, then is answered.
    EXPECT_EQ(SingleInstance::sendHook({"pid"}), pidOf(*program));
    EXPECT_EQ(linesStartingWith(record, "released"), 1u);
    EXPECT_TRUE(SingleInstance::sendHook({"quit"}));
    EXPECT_EQ(program->wait(), 0) << program->output();
  }
}

}  // namespace
}  // namespace lanternmoss::test
