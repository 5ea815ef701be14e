// The single-instance socket in one process: the server on the test's event loop, the
// clients on a thread of their own, as a second launch would be.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "app/SingleInstance.hpp"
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
