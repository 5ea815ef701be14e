// What the program sets in its environment for its own Qt, and takes out again once Qt has read
// it: the programs it starts get the user's environment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/DisplayPlatform.hpp"

namespace lanternmoss {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void setVariable(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

TEST(DisplayPlatform, QtsChoicesAreSetForTheApplicationAndTakenOutAgainLeavingTheUsersOwn) {
  struct Case {
    const char* name;
    std::optional<std::string> waylandDisplay;
    std::optional<std::string> display;
    std::optional<std::string> platform;
    std::optional<std::string> sharedMemory;
    std::optional<std::string> chosenPlatform;  // while Qt starts
  };
  for (const Case& c : std::vector<Case>{
           {"an X session", std::nullopt, ":0", std::nullopt, std::nullopt, std::nullopt},
           {"Wayland with Xwayland", "wayland-0", ":1", std::nullopt, std::nullopt, "xcb"},
           {"Wayland, the user's own platform", "wayland-0", ":1", "wayland", std::nullopt, "wayland"},
           {"the user's own wish about shared memory, even empty", std::nullopt, ":0", std::nullopt, "", std::nullopt},
       }) {
    SCOPED_TRACE(c.name);
    setVariable("WAYLAND_DISPLAY", c.waylandDisplay);
    setVariable("XDG_SESSION_TYPE", std::nullopt);
    setVariable("DISPLAY", c.display);
    setVariable("QT_QPA_PLATFORM", c.platform);
    setVariable("QT_XCB_NO_MITSHM", c.sharedMemory);

    const std::vector<std::string> chosen = chooseQtPlatform();
    EXPECT_EQ(variable("QT_QPA_PLATFORM"), c.chosenPlatform);
    EXPECT_TRUE(variable("QT_XCB_NO_MITSHM").has_value()) << "Qt would share memory with the X server";

    forgetQtPlatformChoice(chosen);
    EXPECT_EQ(variable("QT_QPA_PLATFORM"), c.platform);
    EXPECT_EQ(variable("QT_XCB_NO_MITSHM"), c.sharedMemory);
    EXPECT_EQ(variable("DISPLAY"), c.display);
  }
}

}  // namespace
}  // namespace lanternmoss
