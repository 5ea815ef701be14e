#include "Watchers/desktop/DesktopFamily.hpp"

namespace lanternmoss {

// GNOME Shell offers neither a toplevel list nor an idle notification to its clients; its
// sources come through its services on the session bus.
std::unique_ptr<DesktopFamily> gnomeShellDesktop(WaylandDesktopContext& /*context*/) { return nullptr; }

}  // namespace lanternmoss
