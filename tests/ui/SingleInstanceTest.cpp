// The single-instance socket in one process: the server on the test's event loop, the
// clients on a thread of their own, as a second launch would be.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLocalSocket>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include "app/SingleInstance.hpp"
#include "platform/FileDescriptor.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryFolder.hpp"

namespace lanternmoss::test {
namespace {

template <class T>
T answered(std::future<T>& reply) {
  EXPECT_TRUE(
      processQtEventsUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return reply.get();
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
  ASSERT_TRUE(first.listen());
  const auto path = SingleInstance::socketPath();
  ASSERT_TRUE(path);
  struct stat folder {};
  ASSERT_EQ(::stat(path->parent_path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  auto open =
      std::async(std::launch::async, [] { return SingleInstance::sendOpen({"lanternmoss://challenge?token=A"}); });
  EXPECT_EQ(answered(open), (InstanceReply{true, ""}));
  EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{"lanternmoss://challenge?token=A"}}));

  auto hook = std::async(std::launch::async, [] { return SingleInstance::sendHook({"dump-ui"}); });
  EXPECT_EQ(answered(hook), (InstanceReply{true, "answer to dump-ui"}));
  auto failing = std::async(std::launch::async, [] { return SingleInstance::sendHook({"click", "x"}); });
  EXPECT_EQ(answered(failing), (InstanceReply{false, "answer to click"}));

  // Another process cannot take the place while this one listens.
  SingleInstance second(nullptr, nullptr);
  auto taken = std::async(std::launch::async, [&second] { return second.listen(); });
  EXPECT_FALSE(answered(taken));
}

TEST_F(SingleInstanceSocket, WithoutHooksOnlyLinksAreTaken) {
  int opens = 0;
  SingleInstance instance([&opens](const std::vector<std::string>&) { ++opens; }, nullptr);
  ASSERT_TRUE(instance.listen());
  auto hook = std::async(std::launch::async, [] { return SingleInstance::sendHook({"dump-ui"}); });
  const std::optional<InstanceReply> refused = answered(hook);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->output, "Test hooks are off in the running instance.");
  EXPECT_EQ(opens, 0);
}

// A client of its own, to give up while its request is still being answered.
FileDescriptor connectedClient(const std::filesystem::path& path) {
  FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  EXPECT_EQ(::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  return client;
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
  ASSERT_TRUE(instance.listen());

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

TEST_F(SingleInstanceSocket, NoInstanceMeansNoAnswerAndAStaleSocketFileIsReplaced) {
  EXPECT_EQ(SingleInstance::sendOpen({}), std::nullopt);
  const auto path = SingleInstance::socketPath();
  ASSERT_TRUE(path);
  // What a process that crashed leaves behind.
  std::ofstream(*path) << "stale";
  SingleInstance instance([](const std::vector<std::string>&) {}, nullptr);
  EXPECT_TRUE(instance.listen());
  auto open = std::async(std::launch::async, [] { return SingleInstance::sendOpen({}); });
  EXPECT_TRUE(answered(open).has_value());
}

}  // namespace
}  // namespace lanternmoss::test
