#include "Watchers/desktop/DesktopActivitySources.hpp"

#include "platform/DesktopEntries.hpp"
#include "platform/qt/LogindEventSource.hpp"
#include "platform/qt/QtDescriptorWatch.hpp"
#include "platform/qt/ScreenSaverEventSource.hpp"
#include "platform/x11/X11ActiveWindowSource.hpp"
#include "platform/x11/X11IdleTimeSource.hpp"
#include "platform/x11/X11ScreenSaverEventSource.hpp"

namespace lanternmoss {

// Declared in the order they depend on each other, so they are destroyed in reverse.
struct DesktopActivitySources::Parts {
  Parts(MainLoop& loop, const Options& options, const Logger& logger)
      : connection(watch, loop, logger, options.display),
        activeWindow(connection, DesktopEntries(DesktopEntries::standardFolders()), logger),
        idleTime(connection),
        blanking(connection),
        logind(options.systemBusAddress ? LogindEventSource(*options.systemBusAddress, logger)
                                        : LogindEventSource(logger)),
        screenSaver(options.sessionBusAddress ? ScreenSaverEventSource(*options.sessionBusAddress, logger)
                                              : ScreenSaverEventSource(logger)) {}

  QtDescriptorWatch watch;
  XcbConnection connection;
  X11ActiveWindowSource activeWindow;
  X11IdleTimeSource idleTime;
  X11ScreenSaverEventSource blanking;
  LogindEventSource logind;
  ScreenSaverEventSource screenSaver;
};

DesktopActivitySources::DesktopActivitySources(MainLoop& loop, Options options, Logger logger)
    : parts_(std::make_unique<Parts>(loop, options, logger)) {}

DesktopActivitySources::~DesktopActivitySources() = default;

ActiveWindowSource& DesktopActivitySources::activeWindow() { return parts_->activeWindow; }

IdleTimeSource& DesktopActivitySources::idleTime() { return parts_->idleTime; }

std::vector<SystemEventSource*> DesktopActivitySources::systemEvents() {
  return {&parts_->logind, &parts_->screenSaver, &parts_->blanking};
}

}  // namespace lanternmoss
