#include "tests/support/ChildProcess.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include <chrono>
#include <thread>

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// End-to-end tests read a program's output only when they look for a line; the program
// must not stall on a full pipe in between.
TEST(ChildProcess, AChattyProgramRunsOnWhileTheTestIsNotReading) {
  ChildProcess chatty({"sh", "-c", "head -c 1000000 /dev/zero | tr '\\0' x; echo; echo done; sleep 0.1 >&2"},
                      ChildProcess::Options{.environment = {}, .errorOutput = ChildProcess::ErrorOutput::merge});
  std::this_thread::sleep_for(200ms);
  ASSERT_EQ(chatty.wait(), 0) << "the program blocked on its output";

  const auto longLine = chatty.readLine();
  ASSERT_TRUE(longLine);
  EXPECT_EQ(longLine->size(), 1'000'000u);
  EXPECT_EQ(longLine->find_first_not_of('x'), std::string::npos);
  EXPECT_EQ(chatty.readLine(), "done");
  EXPECT_EQ(chatty.readLine(100ms), std::nullopt);
}

TEST(ChildProcess, LinesArriveInOrderAndALastLineNeedsNoLineBreak) {
  ChildProcess child({"sh", "-c", "echo one; sleep 0.05; printf 'two\\nthree'"});
  EXPECT_EQ(child.waitForLineContaining("tw"), "two");
  EXPECT_EQ(child.readLine(), "three");
  EXPECT_EQ(child.readLine(), std::nullopt);
  EXPECT_EQ(child.output(), "one\ntwo\nthree\n");
}

TEST(ChildProcess, AWaitThatRunsOutOfTimeReturnsNothingAndTheObjectStillEndsWhileAGrandchildHoldsThePipe) {
  pid_t grandchild = -1;
  {
    // The grandchild keeps the output open after the shell is gone: going away must not
    // wait for the end of the output.
    ChildProcess child({"sh", "-c", "exec 2>/dev/null; sleep 30 & echo $!; exec sleep 30"});
    const auto pid = child.readLine();
    ASSERT_TRUE(pid);
    grandchild = std::stoi(*pid);
    EXPECT_EQ(child.readLine(100ms), std::nullopt);
  }
  ::kill(grandchild, SIGKILL);
}

}  // namespace
}  // namespace lanternmoss::test
