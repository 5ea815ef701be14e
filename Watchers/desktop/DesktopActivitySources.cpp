#include "Watchers/desktop/DesktopActivitySources.hpp"

#include <cstdlib>

#include "Watchers/desktop/DesktopFamily.hpp"
#include "platform/DisplayServer.hpp"
#include "platform/qt/LogindEventSource.hpp"
#include "platform/qt/QtDescriptorWatch.hpp"
#include "platform/qt/ScreenSaverEventSource.hpp"
#include "platform/wayland/WaylandConnection.hpp"

namespace lanternmoss {

namespace {

std::optional<SwayIpcAddress> swaySocketOf(const DesktopActivitySources::Options& options,
                                           const WaylandConnection& connection) {
  std::optional<std::string> socket = options.swaySocket;
  if (!socket)
    if (const char* variable = std::getenv("SWAYSOCK"); variable != nullptr && *variable != '\0') socket = variable;
  if (socket) return socket->empty() ? std::nullopt : std::optional<SwayIpcAddress>(SwayIpcAddress{*socket});
  return SwayIpcAddress::find(std::nullopt, connection.descriptor(),
                              SwayIpcAddress::waylandFolderOf(options.waylandDisplay));
}

std::unique_ptr<DesktopFamily> waylandDesktop(WaylandDesktopContext& context) {
  if (context.connection.connected()) {
    for (const WaylandDesktopProbe& probe : waylandDesktopProbes())
      if (auto family = probe(context)) return family;
  }
  return otherWaylandDesktop(context);
}

}  // namespace

// Declared in the order they depend on each other, so they are destroyed in reverse.
struct DesktopActivitySources::Parts {
  Parts(MainLoop& loop, const Options& options, const Logger& logger)
      : logind(options.systemBusAddress, logger), screenSaver(options.sessionBusAddress, logger) {
    const bool wayland =
        options.waylandDisplay.has_value() ||
        (!options.display && displayServerOf(SessionVariables::fromEnvironment()) == DisplayServer::wayland);
    if (wayland) {
      connection = std::make_unique<WaylandConnection>(watch, loop, logger, options.waylandDisplay);
      WaylandDesktopContext context{loop,
                                    watch,
                                    *connection,
                                    options.systemBusAddress,
                                    options.sessionBusAddress,
                                    logger,
                                    swaySocketOf(options, *connection),
                                    options.waylandDisplay};
      family = waylandDesktop(context);
      // The sources' first state (the idle notification's) is in before the first question;
      // a compositor that does not answer in time delays the start no longer than that.
      connection->roundtrip();
    } else {
      family = x11Desktop(watch, loop, logger, options.display);
    }
    // A caller that names the X display has made the choice itself.
    if (wayland || !options.display) logger.notice("Watching the desktop through " + family->description());
  }

  QtDescriptorWatch watch;
  std::unique_ptr<WaylandConnection> connection;
  std::unique_ptr<DesktopFamily> family;
  LogindEventSource logind;
  ScreenSaverEventSource screenSaver;
};

DesktopActivitySources::DesktopActivitySources(MainLoop& loop) : DesktopActivitySources(loop, Options{}) {}

DesktopActivitySources::DesktopActivitySources(MainLoop& loop, Options options, Logger logger)
    : parts_(std::make_unique<Parts>(loop, options, logger)) {}

DesktopActivitySources::~DesktopActivitySources() = default;

ActiveWindowSource& DesktopActivitySources::activeWindow() { return parts_->family->activeWindow(); }

IdleTimeSource& DesktopActivitySources::idleTime() { return parts_->family->idleTime(); }

std::vector<SystemEventSource*> DesktopActivitySources::systemEvents() {
  std::vector<SystemEventSource*> events = {&parts_->logind, &parts_->screenSaver};
  for (SystemEventSource* source : parts_->family->systemEvents()) events.push_back(source);
  return events;
}

std::string DesktopActivitySources::description() const { return parts_->family->description(); }

}  // namespace lanternmoss
