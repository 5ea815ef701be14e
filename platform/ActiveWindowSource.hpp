#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Subscription.hpp"

namespace lanternmoss {

// What the desktop says a window is for. Docks, desktops and notification bubbles are
// part of the desktop's own furniture, not something the user works in.
enum class WindowKind { normal, dock, desktop, notification };

// The window that has the keyboard focus, as the desktop describes it.
struct ActiveWindow {
  // The application's reverse-DNS identifier and name (AppIdentity); empty when the
  // window does not say which application it belongs to.
  std::string bundleID;
  std::string appName;
  // 0 when the desktop cannot tell.
  std::int32_t processID = 0;
  // The window's title as it gives it, in valid UTF-8, on one line (no control characters)
  // and of bounded length, untrimmed; none when it has none.
  std::optional<std::string> title;
  WindowKind kind = WindowKind::normal;

  bool operator==(const ActiveWindow&) const = default;
};

// What a user does to make a source trusted.
enum class TrustStep {
  // Whatever the desktop asks for its window titles (an X11 window manager that names the
  // active window, a compositor that lists its windows).
  desktopPermission,
  // GNOME Shell, with Lanternmoss's Shell extension: its files are missing (make install) ...
  installShellExtension,
  // ... they are there, but the running Shell has not read them (or runs an older copy): the
  // Shell reads extensions only at login ...
  logInForShellExtension,
  // ... the Shell has it and it is not enabled ...
  enableShellExtension,
  // ... the Shell's version is not among the extension's, so it is not loaded ...
  shellExtensionOutOfDate,
  // ... or the Shell reports an error in it.
  shellExtensionFailed,
};

// What the texts that point at the missing trust say about this desktop.
struct TrustRemedy {
  TrustStep step = TrustStep::desktopPermission;
  // GNOME Shell's version, for the steps that name it; empty when unknown.
  std::string shellVersion{};
  // False where the desktop tells no idle time either.
  bool idleTimeSeen = true;
  // The desktop told the active window and stopped, while a session watched it, with no other
  // way left to learn it.
  bool stoppedTelling = false;

  bool operator==(const TrustRemedy&) const = default;
  // Whether the step is one of GNOME Shell's extension.
  bool isShellExtension() const { return step != TrustStep::desktopPermission; }
};

// Lanternmoss's own GNOME Shell extension (platform/gnome/shell-extension/), which tells the
// focused window over the session bus.
inline constexpr std::string_view kGnomeShellExtensionUUID = "lanternmoss@velmora.com";

// What a source tells its observers, in the order it happens.
struct ActiveWindowEvent {
  enum class Kind {
    // Another window became active: `window`. A window activated again while it is already
    // active is no activation.
    activated,
    // The source lost the desktop's word (its connection, the window manager, the Shell
    // extension, the KWin script): from this moment it cannot tell which window is active,
    // and activeWindow() answers none until it is restored.
    lost,
    // The desktop answers again; the active window is worth asking for at once.
    restored,
  };
  Kind kind = Kind::activated;
  ActiveWindow window;  // for `activated` only
  // For `activated`: told from a task of the main loop of its own, once the changes that came
  // with it are over, rather than from inside the desktop's event; nothing is gained by waiting
  // for another turn of the loop before handing it on.
  bool fromLoopTask = false;

  // The same news, however it was told.
  bool operator==(const ActiveWindowEvent& other) const { return kind == other.kind && window == other.window; }
};

// The desktop's active window and its changes.
class ActiveWindowSource {
 public:
  using EventHandler = std::function<void(const ActiveWindowEvent&)>;
  using ActivationHandler = std::function<void(const ActiveWindow&)>;

  virtual ~ActiveWindowSource() = default;

  // Calls the handler on the main loop with each activation, each loss of the desktop's word
  // and each return of it, in order. Main thread only.
  virtual Subscription observe(EventHandler handler) = 0;
  // The activations alone.
  Subscription observeActivation(ActivationHandler handler) {
    return observe([handler = std::move(handler)](const ActiveWindowEvent& event) {
      if (event.kind == ActiveWindowEvent::Kind::activated) handler(event.window);
    });
  }

  // The active window now; none when no window is active or the desktop cannot say.
  virtual std::optional<ActiveWindow> activeWindow() = 0;

  // Whether this process may read other applications' window titles: the desktop can
  // name the active window. Cheap enough to ask every second, never waits for the
  // desktop.
  virtual bool accessibilityTrusted() = 0;

  // What the user does to make the source trusted, for the texts that point at it.
  virtual TrustRemedy trustRemedy() const { return {}; }
};

}  // namespace lanternmoss
