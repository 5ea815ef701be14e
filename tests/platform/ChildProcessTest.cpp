#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "support/harness/ChildProcess.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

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

// A child that writes far more than a pipe holds while the test reads none of it still runs to
// its end, and nothing it wrote is lost.
TEST(ChildProcess, AChildThatWritesMoreThanAPipeHoldsIsNotHeldUpByATestThatDoesNotRead) {
  ChildProcess child({"sh", "-c", "yes 'a warning the test does not read' 2>/dev/null | head -n 20000; echo done"});
  EXPECT_EQ(child.wait(20s), 0);
  EXPECT_EQ(child.waitForLineContaining("done", 5s), "done");
  EXPECT_EQ(child.output().size(), 20000 * std::string("a warning the test does not read\n").size() + 5);
}

}  // namespace
}  // namespace lanternmoss::test
