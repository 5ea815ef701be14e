#include "coordinator/SetupBrowser.hpp"

namespace lanternmoss {

namespace {

// Debian's and Google's packages, then the sandboxed (Flatpak) installations.
constexpr std::array<std::string_view, 5> kChromeDesktopIDs{"google-chrome", "chromium", "chromium-browser",
                                                            "com.google.Chrome", "org.chromium.Chromium"};

constexpr std::array kCounterparts{
    SetupBrowserCounterpart{SetupBrowser::safari, "com.apple.Safari", "Safari", {}},
    SetupBrowserCounterpart{SetupBrowser::chrome, "com.google.Chrome", "Chrome", kChromeDesktopIDs},
};

}  // namespace

const SetupBrowserCounterpart& counterpart(SetupBrowser browser) {
  for (const SetupBrowserCounterpart& entry : kCounterparts)
    if (entry.browser == browser) return entry;
  return kCounterparts.front();
}

}  // namespace lanternmoss
