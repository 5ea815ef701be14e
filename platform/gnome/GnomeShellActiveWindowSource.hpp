#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ActiveWindowSource.hpp"
#include "platform/DesktopEntries.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"

namespace lanternmoss {

// The active window of a GNOME Shell session (Wayland or X11), where Mutter tells other
// programs nothing of it: Lanternmoss's Shell extension exports, on the Shell's own bus
// connection, /com/velmora/Lanternmoss/ActiveWindow. While the source has observers it
// Subscribes there, and the extension then sends ActiveWindowChanged (a{sv},
// ShellWindowReport) to this connection alone at each change, until the source Unsubscribes
// (the last observer goes) or leaves the bus. Activations are the window id moving to another
// window, told once after a burst of reports as on X11, and before the source's loss or return
// when one follows; a title change only updates what activeWindow() answers, so the watcher's
// sample costs no round trip. Nothing polls.
//
// Only the connection that owns org.gnome.Shell and has answered this source's Subscribe is
// believed: a change of the name's owner is logged, and the new owner's reports count once
// the extension answers there. Trusted while the extension answers as this program's does,
// which the source learns without subscribing from its interface's introspection. Where it
// does not, trustRemedy() names the user's next step from what the Shell says of the
// extension (GetExtensionInfo, ExtensionStateChanged) and whether its files are installed.
// Main thread only.
class GnomeShellActiveWindowSource final : public ActiveWindowSource {
 public:
  struct Options {
    // The session bus at this address; none: the session bus.
    std::optional<std::string> sessionBusAddress;
    // The folders GNOME Shell reads extensions from; none: gnome-shell/extensions in the
    // user's and the system's data folders.
    std::optional<std::vector<std::filesystem::path>> extensionFolders;
  };

  // Whether GNOME Shell owns its name on the session bus (at the address, if given): one call
  // to the bus daemon, not to the Shell.
  static bool shellRuns(const std::optional<std::string>& sessionBusAddress);

  // As the program has it: the window in front is asked once after the reports that arrive
  // together on the loop (a window that flaps, a script), as on every desktop. The loop must
  // outlive the source.
  GnomeShellActiveWindowSource(MainLoop& loop, DesktopEntries applications, Logger logger, Options options = {},
                               std::int32_t ownProcessID = static_cast<std::int32_t>(::getpid()));
  // Without a loop each report is told at once.
  GnomeShellActiveWindowSource(DesktopEntries applications, Logger logger, Options options = {},
                               std::int32_t ownProcessID = static_cast<std::int32_t>(::getpid()));
  GnomeShellActiveWindowSource(const GnomeShellActiveWindowSource&) = delete;
  GnomeShellActiveWindowSource& operator=(const GnomeShellActiveWindowSource&) = delete;
  ~GnomeShellActiveWindowSource() override;

  // The extension disabled or gone, or the Shell ended, is reported lost; its next report
  // restores the source.
  Subscription observe(EventHandler handler) override;
  std::optional<ActiveWindow> activeWindow() override;
  bool accessibilityTrusted() override;
  TrustRemedy trustRemedy() const override;

 private:
  GnomeShellActiveWindowSource(MainLoop* loop, DesktopEntries applications, Logger logger, Options options,
                               std::int32_t ownProcessID);

  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lanternmoss
