#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/RepeatedEventLog.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"

namespace lanternmoss {
namespace {

TEST(RepeatedEventLog, LogsTheFirstAtOnceAndTheRestAsOneCountPerPeriod) {
  test::CapturedLog log;
  test::FakeClock clock;
  auto refusals =
      std::make_unique<RepeatedEventLog>(log.logger("Test"), LogLevel::notice, clock, 60,
                                         [](std::uint64_t count) { return "refused " + std::to_string(count); });
  const auto messages = [&] {
    std::vector<std::string> found;
    for (const test::LogEntry& entry : log.entries()) found.push_back(entry.level + " " + entry.message);
    return found;
  };

  refusals->record();
  EXPECT_EQ(messages(), std::vector<std::string>{"notice refused 1"});
  for (int second = 0; second < 59; ++second) {
    clock.advance(1);
    for (int i = 0; i < 100; ++i) refusals->record();
    refusals->flushIfDue();
  }
  EXPECT_EQ(messages().size(), 1u);  // 59 seconds after the first line
  clock.advance(1);
  refusals->flushIfDue();
  EXPECT_EQ(messages().back(), "notice refused 5900");
  refusals->flushIfDue();
  clock.advance(120);
  refusals->flushIfDue();  // nothing counted, nothing to say
  EXPECT_EQ(messages().size(), 2u);

  refusals->record();  // the period since the last line has long passed
  EXPECT_EQ(messages().back(), "notice refused 1");
  clock.advance(-3600);  // the clock was set back
  refusals->record();
  EXPECT_EQ(messages().back(), "notice refused 1");
  refusals->record();
  refusals->record();
  refusals.reset();
  EXPECT_EQ(messages(), (std::vector<std::string>{"notice refused 1", "notice refused 5900", "notice refused 1",
                                                  "notice refused 1", "notice refused 2"}));
}

}  // namespace
}  // namespace lanternmoss
