#include "Watchers/desktop/DesktopFamily.hpp"

namespace lanternmoss {

std::vector<WaylandDesktopProbe> waylandDesktopProbes() {
  return {&wlrootsDesktop, &gnomeShellDesktop, &kdePlasmaDesktop};
}

}  // namespace lanternmoss
