#include "Watchers/desktop/DesktopFamily.hpp"
#include "platform/DesktopEntries.hpp"
#include "platform/gnome/GnomeShellActiveWindowSource.hpp"
#include "platform/gnome/MutterIdleTimeSource.hpp"

namespace lanternmoss {
namespace {

// GNOME Shell offers neither a toplevel list nor an idle notification to its clients: the
// active window comes from Lanternmoss's Shell extension and the idle time from Mutter's idle
// monitor, both on the session bus. The sources are GNOME's even while the extension is
// missing, so that the untrusted state says how to enable it.
class GnomeShellDesktop final : public DesktopFamily {
 public:
  explicit GnomeShellDesktop(const WaylandDesktopContext& context)
      : activeWindow_(context.loop, DesktopEntries(DesktopEntries::standardFolders()), context.logger,
                      GnomeShellActiveWindowSource::Options{context.sessionBusAddress, std::nullopt}),
        idleTime_(context.sessionBusAddress, context.logger) {}

  std::string description() const override {
    return "Wayland, GNOME Shell (active window from the Shell extension " + std::string(kGnomeShellExtensionUUID) +
           ", idle time from org.gnome.Mutter.IdleMonitor)";
  }
  ActiveWindowSource& activeWindow() override { return activeWindow_; }
  IdleTimeSource& idleTime() override { return idleTime_; }

 private:
  GnomeShellActiveWindowSource activeWindow_;
  MutterIdleTimeSource idleTime_;
};

}  // namespace

// The session is GNOME's when the Shell owns its name on the session bus (it starts before the
// session's programs); asked once, at start-up.
std::unique_ptr<DesktopFamily> gnomeShellDesktop(WaylandDesktopContext& context) {
  if (!GnomeShellActiveWindowSource::shellRuns(context.sessionBusAddress)) return nullptr;
  return std::make_unique<GnomeShellDesktop>(context);
}

}  // namespace lanternmoss
