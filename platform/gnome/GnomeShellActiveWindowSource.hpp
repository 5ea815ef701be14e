#pragma once

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ActiveWindowSource.hpp"
#include "platform/DesktopEntries.hpp"
#include "platform/Logger.hpp"

namespace lanternmoss {

// The active window of a GNOME Shell session (Wayland or X11), where Mutter tells other
// programs nothing of it: Lanternmoss's Shell extension exports, on the Shell's own bus
// connection, /com/velmora/Lanternmoss/ActiveWindow with GetActiveWindow and the signal
// ActiveWindowChanged (a{sv}, ShellWindowReport). Activations are the window id moving to
// another window; a title change only updates what activeWindow() answers, so the
// watcher's sample costs no round trip. Nothing polls: the source asks once when it starts,
// again when the Shell restarts or reports a change of the extension's state, and
// otherwise follows the signal.
//
// Trusted while the extension answers (installed and enabled, in a Shell that has loaded
// it). Only messages of the owner of org.gnome.Shell count; a signal of another signature
// or an unusable report is dropped with one log line. Main thread only.
class GnomeShellActiveWindowSource final : public ActiveWindowSource {
 public:
  // The session bus.
  explicit GnomeShellActiveWindowSource(DesktopEntries applications, Logger logger = defaultLogger(),
                                        std::int32_t ownProcessID = static_cast<std::int32_t>(::getpid()));
  // The bus at a D-Bus address.
  GnomeShellActiveWindowSource(const std::string& busAddress, DesktopEntries applications,
                               Logger logger = defaultLogger(),
                               std::int32_t ownProcessID = static_cast<std::int32_t>(::getpid()));
  GnomeShellActiveWindowSource(const GnomeShellActiveWindowSource&) = delete;
  GnomeShellActiveWindowSource& operator=(const GnomeShellActiveWindowSource&) = delete;
  ~GnomeShellActiveWindowSource() override;

  // The extension disabled or gone, or the Shell ended, is reported lost; its next report
  // restores the source.
  Subscription observe(EventHandler handler) override;
  std::optional<ActiveWindow> activeWindow() override;
  bool accessibilityTrusted() override;
  TrustRemedy trustRemedy() const override { return TrustRemedy::enableGnomeShellExtension; }

 private:
  static Logger defaultLogger() { return Logger(kLogSubsystem, "ActivityWatchers"); }

  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lanternmoss
