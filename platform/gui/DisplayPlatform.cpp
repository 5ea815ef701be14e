#include "platform/gui/DisplayPlatform.hpp"

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace lanternmoss {

std::optional<std::string> qtPlatformFor(const SessionVariables& session, const std::optional<std::string>& display,
                                         const std::optional<std::string>& requestedPlatform) {
  if (requestedPlatform && !requestedPlatform->empty()) return std::nullopt;
  if (displayServerOf(session) != DisplayServer::wayland) return std::nullopt;
  if (!display || display->empty()) return std::nullopt;
  return "xcb;wayland";
}

DisplayReach DisplayReach::servers() {
  return {[](const std::string& display) -> std::optional<std::string> {
            xcb_connection_t* x = xcb_connect(display.c_str(), nullptr);
            const int error = xcb_connection_has_error(x);
            xcb_disconnect(x);
            if (error == 0) return std::nullopt;
            return "the X server at " + display + " refused Lanternmoss's connection";
          },
          [](const std::optional<std::string>& waylandDisplay) -> std::optional<std::string> {
            wl_display* wayland = wl_display_connect(waylandDisplay ? waylandDisplay->c_str() : nullptr);
            if (wayland != nullptr) {
              wl_display_disconnect(wayland);
              return std::nullopt;
            }
            return "no Wayland compositor answers at " + waylandDisplay.value_or("wayland-0");
          }};
}

std::optional<std::string> displayUnreachable(const SessionVariables& session,
                                              const std::optional<std::string>& display,
                                              const std::optional<std::string>& requestedPlatform,
                                              const DisplayReach& reach) {
  if (requestedPlatform && !requestedPlatform->empty()) return std::nullopt;
  constexpr std::string_view lead = "Lanternmoss cannot open its windows: ";
  constexpr std::string_view advice = ". Start Lanternmoss from within your desktop session.";
  const bool hasDisplay = display && !display->empty();
  std::vector<std::string> problems;
  if (hasDisplay) {
    const auto x = reach.x(*display);
    if (!x) return std::nullopt;
    problems.push_back(*x);
  }
  if (displayServerOf(session) == DisplayServer::wayland) {
    const auto wayland = reach.wayland(session.waylandDisplay);
    if (!wayland) return std::nullopt;
    problems.push_back(*wayland);
  } else if (!hasDisplay) {
    problems.emplace_back("this session names no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  }
  std::string sentence(lead);
  for (std::size_t i = 0; i < problems.size(); ++i) sentence += (i == 0 ? "" : ", and ") + problems[i];
  return sentence + std::string(advice);
}

std::vector<std::string> chooseQtPlatform() {
  const auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  std::vector<std::string> set;
  if (const auto platform =
          qtPlatformFor(SessionVariables::fromEnvironment(), variable("DISPLAY"), variable("QT_QPA_PLATFORM"))) {
    ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    set.emplace_back("QT_QPA_PLATFORM");
  }
  // Qt takes any value, even an empty one, as the wish: the user's own stays as it is.
  if (!variable("QT_XCB_NO_MITSHM")) {
    ::setenv("QT_XCB_NO_MITSHM", "1", 1);
    set.emplace_back("QT_XCB_NO_MITSHM");
  }
  return set;
}

std::optional<std::string> displayUnreachableHere() {
  const auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  return displayUnreachable(SessionVariables::fromEnvironment(), variable("DISPLAY"), variable("QT_QPA_PLATFORM"),
                            DisplayReach::servers());
}

void forgetQtPlatformChoice(const std::vector<std::string>& variables) {
  for (const std::string& name : variables) ::unsetenv(name.c_str());
}

}  // namespace lanternmoss
