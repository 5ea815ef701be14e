#pragma once

// The browsers whose extension the browser setup guides the user through, and how this
// desktop finds each of them.

#include <array>
#include <span>
#include <string_view>

#include "model/RawValue.hpp"

namespace lanternmoss {

enum class SetupBrowser { safari, chrome };

template <>
struct RawValues<SetupBrowser> {
  static constexpr std::string_view typeName = "SetupBrowser";
  static constexpr std::array table{rawCase(SetupBrowser::safari, "safari"), rawCase(SetupBrowser::chrome, "chrome")};
  static constexpr bool withoutJsonCoding = true;
};

// Where a browser of the setup screens stands on this desktop. The texts keep the names the
// screens use everywhere else; only the lookups below are the desktop's own.
struct SetupBrowserCounterpart {
  SetupBrowser browser;
  // The identifier the rest of the system knows the browser by.
  std::string_view bundleID;
  // The name its extension gives as the sender of each message.
  std::string_view extensionSenderName;
  // The desktop files (ids, in order of preference) of an installed copy; Safari has none
  // on this platform, so it always reads as not installed.
  std::span<const std::string_view> desktopIDs;
};

const SetupBrowserCounterpart& counterpart(SetupBrowser browser);

}  // namespace lanternmoss
