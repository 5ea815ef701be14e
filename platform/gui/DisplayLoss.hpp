#pragma once

#include <functional>

namespace lanternmoss {

// Qt ends the process when the display server goes away for good (the X server, Xwayland with
// its compositor, or the compositor on Qt's wayland platform): it writes a warning and exits at
// once, from inside its event loop, without emitting aboutToQuit. This calls `lost` on the main
// thread, once, just before, so that the program can end as a quit does. Installs a Qt message
// handler that passes every message on to the one before it; after the QApplication.
void onDisplayLost(std::function<void()> lost);

}  // namespace lanternmoss
