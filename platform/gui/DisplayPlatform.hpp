#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/DisplayServer.hpp"

namespace lanternmoss {

// How the program's own windows reach the screen in a Wayland session: as an X client of the
// desktop's Xwayland wherever it has one. A Wayland client cannot place a window of its own
// (Qt 6.4 speaks no layer-shell, and a popup needs a window of the program's to hang from, which
// a tray click is not), so the tray panel would become an ordinary window that the compositor
// places where it likes, lists among the user's windows and activates, taking the front from the
// application the panel is about. An X client places its panel itself, under the tray, and the
// compositor keeps it out of its window list. Without Xwayland, Qt's wayland platform serves.
//
// The Qt platforms to ask for, in order: in a Wayland session with an X display (DISPLAY), "xcb",
// then, should that X server refuse the program, the session's own Wayland platform, as Qt itself
// falls back along such a list ("xcb;wayland"); none (Qt's own choice) otherwise, or when the
// user has named one (QT_QPA_PLATFORM).
std::optional<std::string> qtPlatformFor(const SessionVariables& session, const std::optional<std::string>& display,
                                         const std::optional<std::string>& requestedPlatform);

// Whether a display server takes the program: none when it does, else what stands in the way, as
// a phrase for the sentence of displayUnreachable().
struct DisplayReach {
  std::function<std::optional<std::string>(const std::string& display)> x;
  std::function<std::optional<std::string>(const std::optional<std::string>& waylandDisplay)> wayland;

  // The real servers: one connection each, closed again at once.
  static DisplayReach servers();
};

// Why the program's windows have nowhere to go, in words for the user who started it, on the
// platforms Qt will try (the display the session names, then the fallback of qtPlatformFor());
// none when one of them takes the program, or when the user has named the platform.
std::optional<std::string> displayUnreachable(const SessionVariables& session,
                                              const std::optional<std::string>& display,
                                              const std::optional<std::string>& requestedPlatform,
                                              const DisplayReach& reach);

// The same for this process's environment, set into QT_QPA_PLATFORM; before the QApplication.
// The window's pixels also go to the X server through the connection rather than through memory
// shared with it (QT_XCB_NO_MITSHM, unless the user has set it): with shared memory, Qt waits for
// the server before it paints again over an area it has just handed over, a round trip at nearly
// every frame of an animation, whose frames are small areas painted again and again (a clock's
// digits, the pulse's glow). It costs a copy through the socket where a large area changes.
// Returns the variables it set: they are for this program's Qt alone, and are taken out of the
// environment once the QApplication has read them (forgetQtPlatformChoice), so that the programs
// this one starts (a browser, a desktop's settings) get the user's environment.
std::vector<std::string> chooseQtPlatform();
void forgetQtPlatformChoice(const std::vector<std::string>& variables);
// The same as displayUnreachable() for this process's environment and the real servers; before
// the QApplication, which would end the process with a message of Qt's own.
std::optional<std::string> displayUnreachableHere();

}  // namespace lanternmoss
