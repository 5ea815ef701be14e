// The idle time counted from the compositor's idle notifications.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lanternmoss
