// The idle time counted from the compositor's idle notifications.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wayland/NotifiedIdleTime.hpp"

namespace lanternmoss {
namespace {

TEST(NotifiedIdleTime, CountsFromTheNotificationUntilTheUserIsBack) {
  // One command per step: "offered", "withdrawn", "idled", "resumed", "at SECONDS" (the
  // monotonic clock), each followed by the idle time expected after it (none: unknown).
  constexpr std::optional<double> unknown = std::nullopt;
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::optional<double>>> steps;
  };
  const std::vector<Case> cases = {
      {"nothing can be told before the notification is offered", {{"idled", unknown}, {"at 50", unknown}}},
      {"an active user is idle for 0 seconds", {{"offered", 0}, {"at 30", 0}}},
      {"idle since the notification, plus the timeout before it",
       {{"offered", 0}, {"at 10", 0}, {"idled", 1.0}, {"at 12.5", 3.5}, {"at 70", 61.0}}},
      {"the return ends it, and the next notification counts afresh",
       {{"offered", 0},
        {"at 10", 0},
        {"idled", 1.0},
        {"at 20", 11.0},
        {"resumed", 0},
        {"at 25", 0},
        {"idled", 1.0},
        {"at 26", 2.0}}},
      {"a repeated notification without a return keeps the first",
       {{"offered", 0}, {"at 10", 0}, {"idled", 1.0}, {"at 15", 6.0}, {"idled", 6.0}}},
      {"a return without a notification changes nothing", {{"offered", 0}, {"resumed", 0}, {"at 40", 0}}},
      {"a withdrawn notification tells nothing, and one offered again starts from an active user",
       {{"offered", 0},
        {"at 10", 0},
        {"idled", 1.0},
        {"at 20", 11.0},
        {"withdrawn", unknown},
        {"idled", unknown},
        {"offered", 0},
        {"at 30", 0},
        {"idled", 1.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double now = 0;
    NotifiedIdleTime idle([&now] { return now; });
    for (const auto& [step, expected] : c.steps) {
      SCOPED_TRACE(step);
      std::istringstream words(step);
      std::string command;
      words >> command;
      if (command == "offered") idle.setAvailable(true);
      if (command == "withdrawn") idle.setAvailable(false);
      if (command == "idled") idle.idled();
      if (command == "resumed") idle.resumed();
      if (command == "at") words >> now;
      EXPECT_EQ(idle.idleSeconds(), expected);
    }
  }
}

// A desktop that tells the duration (Mutter's monitor asked for its idle time), and the return
// told to the observers only when the user was idle.
TEST(NotifiedIdleTime, TakesADurationAndTellsTheReturnOnlyAfterIdleness) {
  constexpr std::optional<double> unknown = std::nullopt;
  double now = 0;
  NotifiedIdleTime idle([&now] { return now; });
  int returns = 0;
  const Subscription observer = idle.observeReturn([&] { ++returns; });
  struct Step {
    std::string what;
    std::function<void()> act;
    std::optional<double> idleSeconds;
    int returns;
  };
  const std::vector<Step> steps = {
      {"offered", [&] { idle.setAvailable(true); }, 0, 0},
      {"a return without idleness", [&] { idle.resumed(); }, 0, 0},
      {"idle for half a minute", [&] { idle.idleFor(30); }, 30, 0},
      {"counted on", [&] { now = 5; }, 35, 0},
      {"the return", [&] { idle.resumed(); }, 0, 1},
      {"idled again", [&] { idle.idled(); }, 1, 1},
      {"a duration below the timeout is a return", [&] { idle.idleFor(0.4); }, 0, 2},
      {"and again, changing nothing", [&] { idle.idleFor(0.2); }, 0, 2},
      {"withdrawn", [&] { idle.setAvailable(false); }, unknown, 2},
      {"a duration while withdrawn tells nothing", [&] { idle.idleFor(90); }, unknown, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(idle.idleSeconds(), step.idleSeconds);
    EXPECT_EQ(returns, step.returns);
  }
}

}  // namespace
}  // namespace lanternmoss
