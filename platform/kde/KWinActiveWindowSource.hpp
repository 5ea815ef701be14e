#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ActiveWindowSource.hpp"
#include "platform/DesktopEntries.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"

namespace lanternmoss {

// The active window of a KDE Plasma session (KWin, Plasma 5 and 6). KWin tells ordinary
// clients nothing of other windows, so the source has KWin run a small script of its own
// (KWinActiveWindowScript.hpp), loaded over org.kde.KWin /Scripting (loadScript, then
// start), which calls the source back on the session bus at once, at every activation and at
// every caption change of the active window. Activations are told once after a burst of calls,
// as on X11, and before the source's loss or return when one follows. Nothing polls.
//
// The script is loaded while the source has observers, and once at the start (and whenever
// KWin's name gets a new owner) to learn whether KWin runs it; it is unloaded again when the
// last observer goes, when the source is destroyed (the program quits), and before each load
// (a script a crashed run left behind). Only calls sent by the owner of org.kde.KWin and
// carrying the current load count; any other is answered with an error and logged once per
// sender. Main thread only, on Qt's event loop.
class KWinActiveWindowSource final : public ActiveWindowSource {
 public:
  struct Options {
    // The session bus at this address; none: the session bus.
    std::optional<std::string> sessionBusAddress;
    // The runtime folder, in which the script is written to lanternmoss-kwin/ for KWin to read;
    // none: $XDG_RUNTIME_DIR (or lanternmoss/kwin in the cache folder without one). Since KWin
    // runs what the file says, the runtime folder must be this user's own real folder that no one
    // else can write to, and so must the folders inside it (made private when missing); else the
    // script is not written, with one log line, and the active window stays unknown
    // (KWinScriptFolder.hpp).
    std::optional<std::filesystem::path> runtimeFolder;
  };

  // Whether KWin's scripting service is on the session bus (at the address, if given): one
  // call to the bus daemon, not to KWin.
  static bool kwinRuns(const std::optional<std::string>& sessionBusAddress);

  // As the program has it: the window in front is asked once after the reports that arrive
  // together on the loop (a window that flaps, a script), as on every desktop. The loop must
  // outlive the source.
  KWinActiveWindowSource(MainLoop& loop, DesktopEntries applications, Logger logger, Options options = {},
                         std::int32_t ownProcessID = static_cast<std::int32_t>(::getpid()));
  // Without a loop each report is told at once.
  KWinActiveWindowSource(DesktopEntries applications, Logger logger, Options options = {},
                         std::int32_t ownProcessID = static_cast<std::int32_t>(::getpid()));
  KWinActiveWindowSource(const KWinActiveWindowSource&) = delete;
  KWinActiveWindowSource& operator=(const KWinActiveWindowSource&) = delete;
  // Unloads the script, waiting a bounded time for KWin's answer.
  ~KWinActiveWindowSource() override;

  // KWin leaving the session bus, or a load that fails, is reported lost; the script's first
  // report after it restores the source.
  Subscription observe(EventHandler handler) override;
  // The last window the script reported; none while it is not loaded.
  std::optional<ActiveWindow> activeWindow() override;
  // Trusted once the script has reported since KWin's name got its present owner, unless a
  // later load failed.
  bool accessibilityTrusted() override;

  // The file the script is written to.
  std::filesystem::path scriptPath() const;

 private:
  KWinActiveWindowSource(MainLoop* loop, DesktopEntries applications, Logger logger, Options options,
                         std::int32_t ownProcessID);

  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lanternmoss
