#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DesktopEntries.hpp"

namespace lanternmoss {

// Which application a window belongs to, in the terms the rules use: a reverse-DNS
// identifier and the application's name.
struct AppIdentity {
  std::string bundleID;
  std::string appName;

  bool operator==(const AppIdentity&) const = default;
};

// What a window says about its application.
struct WindowApplicationHints {
  std::string instanceName;              // WM_CLASS, first part
  std::string className;                 // WM_CLASS, second part
  std::optional<std::string> desktopID;  // the .desktop id the toolkit announces, when it does
  std::int32_t processID = 0;            // 0 when unknown

  bool operator==(const WindowApplicationHints&) const = default;
};

// This application's name wherever it names itself.
inline constexpr std::string_view kOwnApplicationName = "Lanternmoss";

// Prefix of the identifiers derived for applications the table does not know.
inline constexpr std::string_view kDerivedBundleIDPrefix = "x11.";

// The identifier the rules know for a WM_CLASS part or a desktop id (a trailing
// ".desktop" is ignored), compared without regard to ASCII case: "Google-chrome" and
// "chromium" give "com.google.Chrome". None for an application the table does not list.
std::optional<std::string_view> knownBundleID(std::string_view classOrDesktopID);

// The identity of a window's application:
// - a window of this very process is this application;
// - otherwise the table's identifier for the desktop entry's id, the announced desktop
//   id, the class or the instance, the first that it knows;
// - otherwise a stable derived one, "x11." and the class lowercased (the instance when
//   there is no class);
// the name being the desktop entry's Name, else the class (else the instance).
// None when the window names neither class, instance nor desktop id.
std::optional<AppIdentity> appIdentity(const WindowApplicationHints& hints, const DesktopEntries& entries,
                                       std::int32_t ownProcessID);

// An installed application as a chooser offers it: the entry's name and id, and the
// identity the windows it opens are given.
struct ChoosableApplication {
  std::string name;
  std::string desktopID;
  AppIdentity identity;

  bool operator==(const ChoosableApplication&) const = default;
};

// The identity of the windows of a listed application: those of a window whose class is the
// entry's StartupWMClass (else its id), so a rule made from it matches what the active
// window reports for that application.
ChoosableApplication choosableApplication(const DesktopEntry& entry, const DesktopEntries& entries);

// Every application the desktop's menus list, in their order (DesktopEntries::listed).
std::vector<ChoosableApplication> choosableApplications(const DesktopEntries& entries);

}  // namespace lanternmoss
