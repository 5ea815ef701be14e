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

namespace lanternmoss {

// The active window of a KDE Plasma session (KWin, Plasma 5 and 6). KWin tells ordinary
// clients nothing of other windows, so the source has KWin run a small script of its own
// (KWinActiveWindowScript.hpp), loaded over org.kde.KWin /Scripting (loadScript, then
// start), which calls the source back on the session bus at once, at every activation and at
// every caption change of the active window. Nothing polls.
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
    // Where the script is written for KWin to read; none: $XDG_RUNTIME_DIR/lanternmoss-kwin
    // (or lanternmoss/kwin in the cache folder without a runtime folder). A missing folder is
    // made private; an existing one must be this user's and writable by no one else, since
    // KWin runs what it holds.
    std::optional<std::filesystem::path> scriptFolder;
  };

  // Whether KWin's scripting service is on the session bus (at the address, if given): one
  // call to the bus daemon, not to KWin.
  static bool kwinRuns(const std::optional<std::string>& sessionBusAddress);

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
  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lanternmoss
