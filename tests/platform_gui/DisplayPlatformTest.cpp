// What the program sets in its environment for its own Qt, and takes out again once Qt has read
// it: the programs it starts get the user's environment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/DisplayPlatform.hpp"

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
           // Qt falls back along the list: to the session's own compositor where the X server refuses.
           {"Wayland with Xwayland", "wayland-0", ":1", std::nullopt, std::nullopt, "xcb;wayland"},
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

TEST(DisplayPlatform, WhereNoDisplayTakesTheProgramItSaysWhyInWordsAUserUnderstands) {
  struct Case {
    const char* name;
    SessionVariables session;
    std::optional<std::string> display;
    std::optional<std::string> platform;
    bool xTakes;
    bool waylandTakes;
    std::optional<std::string> said;
  };
  const SessionVariables wayland{"wayland-0", "wayland"};
  const SessionVariables x11{std::nullopt, "x11"};
  const std::string advice = ". Start Lanternmoss from within your desktop session.";
  const std::vector<Case> cases = {
      {"Wayland, Xwayland takes it", wayland, ":1", std::nullopt, true, false, std::nullopt},
      {"Wayland, the X server refuses and the compositor takes it", wayland, ":1", std::nullopt, false, true,
       std::nullopt},
      {"Wayland, neither", wayland, ":1", std::nullopt, false, false,
       "Lanternmoss cannot open its windows: the X server refuses, and the compositor is gone" + advice},
      {"Wayland without X, the compositor gone", wayland, std::nullopt, std::nullopt, true, false,
       "Lanternmoss cannot open its windows: the compositor is gone" + advice},
      {"X11, the X server refuses", x11, ":0", std::nullopt, false, true,
       "Lanternmoss cannot open its windows: the X server refuses" + advice},
      {"no display named at all", x11, std::nullopt, std::nullopt, true, true,
       "Lanternmoss cannot open its windows: this session names no display (neither DISPLAY nor WAYLAND_DISPLAY is "
       "set)" +
           advice},
      {"the user's own platform is left to Qt", wayland, ":1", "offscreen", false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayReach reach{[&](const std::string&) -> std::optional<std::string> {
                               return c.xTakes ? std::nullopt : std::optional<std::string>("the X server refuses");
                             },
                             [&](const std::optional<std::string>&) -> std::optional<std::string> {
                               return c.waylandTakes ? std::nullopt
                                                     : std::optional<std::string>("the compositor is gone");
                             }};
    EXPECT_EQ(displayUnreachable(c.session, c.display, c.platform, reach), c.said);
  }
}

}  // namespace
}  // namespace lanternmoss
