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
#include <csignal>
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
#include "services/SupportDirectories.hpp"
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
  // The lock on the store's folder, taken as the program takes it: announcing its socket.
  InstanceLock takeLock() const {
    InstanceLock lock = InstanceLock::take(data.path());
    if (lock.held()) lock.announce(SingleInstance::socketPath());
    return lock;
  }

  TemporaryFolder runtime;
  TemporaryFolder data;
  ScopedEnvironment variable{"XDG_RUNTIME_DIR", runtime.path().string()};
};

TEST_F(SingleInstanceSocket, ASecondLaunchHandsOverItsArgumentsAndHooksAnswerOnlyWhenOn) {
  std::vector<std::vector<std::string>> opened;
  SingleInstance first([&opened](const std::vector<std::string>& arguments) { opened.push_back(arguments); },
                       [](const std::vector<std::string>& command) {
                         return InstanceReply{command.front() == "dump-ui", "answer to " + command.front()};
                       });
  const InstanceLock lock = takeLock();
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
  EXPECT_EQ(InstanceLock::take(data.path()).state(), InstanceLock::State::heldElsewhere);
  SingleInstance second(nullptr, nullptr);
  EXPECT_FALSE(second.listen(takeLock()));
  auto stillFirst = openLater({"again"});
  EXPECT_TRUE(answered(stillFirst));
  EXPECT_EQ(opened.back(), std::vector<std::string>{"again"});
}

TEST_F(SingleInstanceSocket, WithoutHooksOnlyLinksAreTaken) {
  int opens = 0;
  SingleInstance instance([&opens](const std::vector<std::string>&) { ++opens; }, nullptr);
  ASSERT_TRUE(instance.listen(takeLock()));
  auto hook = std::async(std::launch::async, [] { return SingleInstance::sendHook({"dump-ui"}); });
  const std::optional<InstanceReply> refused = answered(hook);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->output, "Test hooks are off in the running instance.");
  EXPECT_EQ(opens, 0);
}

TEST_F(SingleInstanceSocket, TheLockOnTheStoresFolderTellsLaterStartsWhereTheProgramListens) {
  InstanceLock program = InstanceLock::take(data.path());
  ASSERT_TRUE(program.held());
  const InstanceLock starting = InstanceLock::take(data.path());
  ASSERT_EQ(starting.state(), InstanceLock::State::heldElsewhere);
  // Nothing said yet: the program is still starting.
  EXPECT_EQ(starting.announcement(), std::nullopt);
  ASSERT_TRUE(program.announce(std::filesystem::path("/run/user/7/lanternmoss/instance.socket")));
  EXPECT_EQ(starting.announcement(),
            (InstanceAnnouncement{::getpid(), std::filesystem::path("/run/user/7/lanternmoss/instance.socket")}));
  // Said again shorter, nothing of the longer one is left.
  ASSERT_TRUE(program.announce(std::nullopt));
  EXPECT_EQ(starting.announcement(), (InstanceAnnouncement{::getpid(), std::nullopt}));
  EXPECT_EQ(fileBytes(data.path() / kInstanceLockFileName), "{\"process\":" + std::to_string(::getpid()) + "}\n");

  // What a program that ended left, or what is no announcement at all, says nothing.
  for (const std::string& left : {std::string("{\"process\":999999999,\"socket\":\"/x\"}\n"),
                                  std::string("{\"process\":1,\"socket\":"), std::string("nonsense\n")}) {
    SCOPED_TRACE(left);
    writeFileBytes(data.path() / kInstanceLockFileName, left);
    EXPECT_EQ(starting.announcement(), std::nullopt);
  }

  // Once the program ends, the next start takes its place.
  program = InstanceLock();
  EXPECT_TRUE(InstanceLock::take(data.path()).held());
}

TEST_F(SingleInstanceSocket, ALockThatCannotBeTakenSaysWhyInPlainWords) {
  const std::filesystem::path lockFile = data.path() / kInstanceLockFileName;
  struct Case {
    std::string what;
    std::function<std::filesystem::path()> make;
    std::string words;
  };
  const std::vector<Case> cases = {
      {"no such folder", [&] { return data.path() / "missing"; }, "(No such file or directory)"},
      {"a file in the folder's place",
       [&] {
         writeFileBytes(data.path() / "file", "x");
         return data.path() / "file";
       },
       "(Not a directory)"},
      {"a link in the lock file's place",
       [&] {
         writeFileBytes(data.path() / "elsewhere", "kept");
         std::filesystem::create_symlink(data.path() / "elsewhere", lockFile);
         return data.path();
       },
       "(a link is in the place of its lock file)"},
      {"a pipe in the lock file's place",
       [&] {
         EXPECT_EQ(::mkfifo(lockFile.c_str(), 0600), 0);
         return data.path();
       },
       "(its lock file is not a regular file)"},
      {"a folder in the lock file's place",
       [&] {
         std::filesystem::create_directory(lockFile);
         return data.path();
       },
       "(Is a directory)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::filesystem::path folder = test.make();
    const InstanceLock lock = InstanceLock::take(folder);
    EXPECT_EQ(lock.state(), InstanceLock::State::failed);
    EXPECT_EQ(lock.failure(), "Lanternmoss cannot start: its data in " + folder.string() +
                                  " cannot be locked for it alone " + test.words);
    std::filesystem::remove_all(lockFile);
  }
  EXPECT_EQ(fileBytes(data.path() / "elsewhere"), "kept");
}

TEST_F(SingleInstanceSocket, WhatOneStartSendsIsOpenedOnceHoweverOftenItArrives) {
  std::vector<std::vector<std::string>> opened;
  SingleInstance instance([&opened](const std::vector<std::string>& arguments) { opened.push_back(arguments); },
                          nullptr);
  const InstanceLock lock = takeLock();
  ASSERT_TRUE(instance.listen(lock));
  // No id, or one longer than any start makes: each arrival is a start of its own.
  const std::string overlong(129, 'x');
  const std::vector<std::pair<std::string, std::string>> arrivals{
      {"start-1", "lanternmoss://a"}, {"start-1", "lanternmoss://a"}, {"start-2", "lanternmoss://a"},
      {"start-1", "lanternmoss://a"}, {"", "lanternmoss://b"},        {"", "lanternmoss://b"},
      {overlong, "lanternmoss://c"},  {overlong, "lanternmoss://c"}};
  for (const auto& [start, link] : arrivals) {
    auto open = std::async(std::launch::async, [start, link] { return SingleInstance::sendOpen({link}, start); });
    EXPECT_EQ(answered(open), (InstanceReply{true, ""})) << start;
  }
  EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{"lanternmoss://a"},
                                                           {"lanternmoss://a"},
                                                           {"lanternmoss://b"},
                                                           {"lanternmoss://b"},
                                                           {"lanternmoss://c"},
                                                           {"lanternmoss://c"}}));
}

TEST_F(SingleInstanceSocket, SixtyFourSilentClientsAreKeptAndASixtyFifthPutsTheOldestOut) {
  const auto path = SingleInstance::socketPath();
  ASSERT_TRUE(path);
  int opens = 0;
  // The program's own cap; the silent are given all the time the test may take.
  SingleInstance::Limits limits;
  limits.requestDeadline = std::chrono::minutes(10);
  SingleInstance instance([&opens](const std::vector<std::string>&) { ++opens; }, nullptr, limits);
  const InstanceLock lock = takeLock();
  ASSERT_TRUE(instance.listen(lock));
  const auto served = [&instance] {
    std::size_t open = 0;
    for (QLocalSocket* socket : instance.findChildren<QLocalSocket*>())
      open += socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
    return open;
  };
  const std::size_t kCap = limits.maximumConnections;
  ASSERT_EQ(kCap, 64u);
  std::vector<FileDescriptor> silent;
  for (std::size_t i = 0; i < kCap; ++i) silent.push_back(connectedClient(*path));
  ASSERT_TRUE(processQtEventsUntil([&] { return served() == kCap; })) << served();
  for (const FileDescriptor& client : silent) EXPECT_FALSE(closedByPeer(client.get()));

  // The 65th, a start with a link: taken, and the oldest silent one alone makes room for it.
  auto open = openLater({"lanternmoss://sixty-fifth"});
  EXPECT_EQ(answered(open), (InstanceReply{true, ""}));
  EXPECT_EQ(opens, 1);
  EXPECT_TRUE(processQtEventsUntil([&] { return closedByPeer(silent.front().get()); }));
  for (std::size_t i = 1; i < silent.size(); ++i) EXPECT_FALSE(closedByPeer(silent[i].get())) << i;
  EXPECT_LE(served(), kCap);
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
  const InstanceLock lock = takeLock();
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
  const InstanceLock lock = takeLock();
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
  const InstanceLock lock = takeLock();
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

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

class ProgramStarts : public ::testing::Test {
 protected:
  ProgramStarts() {
    std::filesystem::create_directories(folder.path() / "tmp");
    std::filesystem::create_directories(folder.path() / "data");
  }

  std::unique_ptr<ChildProcess> start(const std::filesystem::path& record, std::vector<std::string> arguments,
                                      Environment environment = {}) {
    arguments.insert(arguments.begin(), {siblingProgram("lm_instance_tool").string(), record.string()});
    ChildProcess::Options options;
    options.errorOutput = ChildProcess::ErrorOutput::merge;
    options.environment = std::move(environment);
    return std::make_unique<ChildProcess>(arguments, options);
  }

  // All a start said, once it has ended.
  static std::string everythingSaid(ChildProcess& process) {
    while (process.readLine()) {
    }
    return process.output();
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

  // Where the store of every start is: the folder the lock is on.
  static std::filesystem::path storeFolder() { return applicationSupportDirectory(); }

  TemporaryFolder folder;
  ScopedEnvironment variable{"XDG_RUNTIME_DIR", folder.path().string()};
  ScopedEnvironment data{"XDG_DATA_HOME", (folder.path() / "data").string()};
  // The temporary folder's own fallback for the socket, for starts without a runtime folder.
  ScopedEnvironment temporary{"TMPDIR", (folder.path() / "tmp").string()};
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
  std::optional<InstanceLock> program = InstanceLock::take(storeFolder());
  ASSERT_TRUE(program->held());
  ASSERT_TRUE(program->announce(path));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove(*path);
    const std::shared_ptr<void> made = test.make();
    const std::filesystem::path record = folder.path() / test.what;
    const auto second = start(record, {"--patience", "300", "lanternmoss://x"});
    EXPECT_TRUE(second->waitForLineContaining("Lanternmoss already runs for this user but did not answer"))
        << second->output();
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

// Whatever the runtime folder of either start is, or whatever stands in its place, the one that
// holds the store's lock is the program; the other learns which process that is and ends.
TEST_F(ProgramStarts, AStartThatCannotReachTheProgramsSocketSaysWhichProcessRunsAndEnds) {
  const std::string uid = std::to_string(::geteuid());
  const std::filesystem::path plain = folder.path() / "plain";
  writeFileBytes(plain, "not a folder");
  const std::filesystem::path elsewhere = folder.path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all);
  const auto someoneElses = [](const std::filesystem::path& made) {
    std::filesystem::create_directory(made);
    std::filesystem::permissions(made, std::filesystem::perms::owner_all);
    EXPECT_EQ(::chown(made.c_str(), 65534, 65534), 0) << std::strerror(errno);
  };
  struct Case {
    std::string what;
    std::optional<std::string> firstRuntime;
    std::optional<std::string> secondRuntime;
    std::function<void(const std::filesystem::path& runtime)> make;
    bool onlyAsRoot = false;
  };
  const std::string own = "own";
  const std::vector<Case> cases = {
      {"the second without a runtime folder", own, std::nullopt, [](const auto&) {}},
      {"the second with another runtime folder", own, (folder.path() / "other-runtime").string(),
       [&](const auto&) { std::filesystem::create_directories(folder.path() / "other-runtime"); }},
      {"a link in the place of the instance folder", own, own,
       [&](const auto& runtime) { std::filesystem::create_directory_symlink(elsewhere, runtime / "lanternmoss"); }},
      {"a file in the place of the instance folder", own, own,
       [](const auto& runtime) { writeFileBytes(runtime / "lanternmoss", "stale"); }},
      {"a runtime folder where none can be made", (plain / "runtime").string(), (plain / "runtime").string(),
       [](const auto&) {}},
      {"the instance folder made by another user", own, own,
       [&](const auto& runtime) { someoneElses(runtime / "lanternmoss"); }, true},
      {"no runtime folder and the temporary folder's fallback made by another user", std::nullopt, std::nullopt,
       [&](const auto&) { someoneElses(folder.path() / "tmp" / ("lanternmoss-" + uid)); }, true},
  };
  int index = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    if (test.onlyAsRoot && ::geteuid() != 0) continue;
    const std::filesystem::path runtime = folder.path() / ("runtime-" + std::to_string(index++));
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder.path() / "tmp" / ("lanternmoss-" + uid));
    test.make(runtime);
    const auto runtimeOf = [&](const std::optional<std::string>& value) {
      return Environment{{"XDG_RUNTIME_DIR", value == own ? std::optional(runtime.string()) : value}};
    };
    const std::filesystem::path record = folder.path() / ("record-" + std::to_string(index));
    const auto program = start(record, {"lanternmoss://first"}, runtimeOf(test.firstRuntime));
    ASSERT_TRUE(waitFor([&] { return linesStartingWith(record, "program") == 1; })) << program->output();
    const auto second = start(record, {"--patience", "60000", "lanternmoss://second"}, runtimeOf(test.secondRuntime));
    EXPECT_EQ(second->wait(), 1) << second->output();
    EXPECT_EQ(everythingSaid(*second),
              "Lanternmoss already runs for this user (process " + std::to_string(program->pid()) +
                  ") and cannot be reached from here; this start ends without running beside it\n");
    EXPECT_EQ(lines(record), std::vector<std::string>{"program " + std::to_string(program->pid())});
    EXPECT_FALSE(program->wait(0ms));
    program->stop();
  }
}

TEST_F(ProgramStarts, AStartWhoseStoreCannotBeLockedSaysWhyAndNeverBecomesTheProgram) {
  writeFileBytes(folder.path() / "plain", "not a folder");
  const std::filesystem::path record = folder.path() / "record";
  const auto refused = start(record, {"lanternmoss://x"}, {{"XDG_DATA_HOME", (folder.path() / "plain").string()}});
  EXPECT_EQ(refused->wait(), 1) << refused->output();
  EXPECT_EQ(everythingSaid(*refused), "Lanternmoss cannot start: its data in " +
                                          (folder.path() / "plain" / "Lanternmoss").string() +
                                          " cannot be locked for it alone (Not a directory); this start ends\n");
  EXPECT_FALSE(std::filesystem::exists(record));
}

// Ends the stop of a process however the test ends.
struct Stopped {
  explicit Stopped(pid_t stopped) : process(stopped) { ::kill(process, SIGSTOP); }
  ~Stopped() { go(); }
  void go() const { ::kill(process, SIGCONT); }
  pid_t process;
};

TEST_F(ProgramStarts, AStoppedProgramOpensALinkOnceHoweverLongItsStartWaited) {
  const std::filesystem::path record = folder.path() / "record";
  const auto program = start(record, {});
  ASSERT_TRUE(waitFor([&] { return SingleInstance::sendHook({"pid"}).has_value(); })) << program->output();
  {
    const Stopped stopped(program->pid());
    // Longer than one wait for a reply of any client (15 s): a start that asked again would queue
    // its link once more.
    const auto waiting = start(record, {"--patience", "20000", "lanternmoss://while-stopped"});
    EXPECT_EQ(waiting->wait(), 1) << waiting->output();
    EXPECT_EQ(everythingSaid(*waiting),
              "Lanternmoss already runs for this user but did not answer; this start ends without running beside it\n");
  }
  ASSERT_TRUE(waitFor([&] { return linesStartingWith(record, "opened lanternmoss://while-stopped") >= 1; }));
  // What was queued meanwhile is taken before a later start's connection.
  const auto later = start(record, {"lanternmoss://later"});
  EXPECT_EQ(later->wait(), 0) << later->output();
  ASSERT_TRUE(waitFor([&] { return linesStartingWith(record, "opened lanternmoss://later") == 1; }));
  EXPECT_EQ(linesStartingWith(record, "opened lanternmoss://while-stopped"), 1u) << fileBytes(record);
  EXPECT_TRUE(SingleInstance::sendHook({"quit"}));
  EXPECT_EQ(program->wait(), 0) << program->output();
}

}  // namespace
}  // namespace lanternmoss::test
