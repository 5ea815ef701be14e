#pragma once

#include <array>
#include <string_view>

namespace lanternmoss {

// This application's own bundle identifier: the catalog seeds it as neutral, and the engines
// treat it as neutral when it is frontmost.
inline constexpr std::string_view kOwnApplicationBundleID = "com.velmora.Lanternmoss";

// The identifier the rules and the browser bridge know Chrome by, Chromium included.
inline constexpr std::string_view kChromeBundleID = "com.google.Chrome";
// Chrome's desktop ids: Debian's and Google's packages, then the sandboxed (Flatpak)
// installations.
inline constexpr std::array<std::string_view, 5> kChromeDesktopIDs{"google-chrome", "chromium", "chromium-browser",
                                                                   "com.google.Chrome", "org.chromium.Chromium"};

}  // namespace lanternmoss
