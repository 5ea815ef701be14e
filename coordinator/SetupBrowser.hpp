#pragma once

// The browsers whose extension the browser setup guides the user through, and how this
// desktop finds each of them.

#include <array>
#include <span>
#include <string_view>

#include "model/RawValue.hpp"
#include "platform/DesktopApplications.hpp"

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
  // The name the screens and the setup actions use ("Google Chrome").
  std::string_view applicationName = {};
  // Programs looked up on the search path before the desktop files, in order of preference.
  std::span<const std::string_view> programs = {};
  // The executables its processes run, which tell that it is open.
  std::span<const std::string_view> processNames = {};
};

const SetupBrowserCounterpart& counterpart(SetupBrowser browser);
// The browser the screens name so, if it is one of them.
const SetupBrowserCounterpart* counterpartNamed(std::string_view applicationName);
// How the desktop lookups find the browser; empty lists for one that does not exist here.
DesktopApplicationNames desktopApplicationNames(const SetupBrowserCounterpart& browser);

}  // namespace lanternmoss
