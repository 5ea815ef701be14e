#pragma once

#include <string_view>

namespace lanternmoss {

// This application's own bundle identifier: the catalog seeds it as neutral, and the engines
// treat it as neutral when it is frontmost.
inline constexpr std::string_view kOwnApplicationBundleID = "com.velmora.Lanternmoss";

}  // namespace lanternmoss
