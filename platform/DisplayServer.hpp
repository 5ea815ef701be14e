#pragma once

#include <optional>
#include <string>

namespace lanternmoss {

// The display server of the session.
enum class DisplayServer { x11, wayland };

// The variables of the session that decide its display server.
struct SessionVariables {
  std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
  std::optional<std::string> sessionType;     // XDG_SESSION_TYPE

  // From this process's environment.
  static SessionVariables fromEnvironment();
};

// A Wayland session names its compositor's socket (WAYLAND_DISPLAY) or says it is one
// (XDG_SESSION_TYPE=wayland); any other is an X11 session, as before Wayland.
DisplayServer displayServerOf(const SessionVariables& session);

}  // namespace lanternmoss
