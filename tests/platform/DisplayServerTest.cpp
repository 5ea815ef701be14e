// Which display server a session runs on, from the variables it sets.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/DisplayServer.hpp"

namespace lanternmoss {
namespace {

TEST(DisplayServerOfTheSession, AWaylandSocketOrAWaylandSessionTypeMakesAWaylandSession) {
  struct Case {
    std::optional<std::string> waylandDisplay;
    std::optional<std::string> sessionType;
    DisplayServer expected;
  };
  const std::vector<Case> cases = {
      {"wayland-1", std::nullopt, DisplayServer::wayland},
      {"/run/user/1000/wayland-0", "wayland", DisplayServer::wayland},
      {std::nullopt, "wayland", DisplayServer::wayland},
      // A compositor nested in an X11 session hands its socket to the programs it runs.
      {"wayland-1", "x11", DisplayServer::wayland},
      {"", "x11", DisplayServer::x11},
      {std::nullopt, "x11", DisplayServer::x11},
      {std::nullopt, "tty", DisplayServer::x11},
      {std::nullopt, std::nullopt, DisplayServer::x11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waylandDisplay.value_or("(unset)") + " / " + c.sessionType.value_or("(unset)"));
    EXPECT_EQ(displayServerOf({c.waylandDisplay, c.sessionType}), c.expected);
  }
}

}  // namespace
}  // namespace lanternmoss
