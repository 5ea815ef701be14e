#pragma once

// The launch view of the main window and the menu-bar launch panel, while no coordinator
// exists: starting, failed, or a test host.

#include <string>

#include "ui/presenters/NamedColor.hpp"
#include "ui/presenters/ShellFacts.hpp"

namespace lanternmoss {

// The main window's launch view.
struct LaunchStatusPresentation {
  // The error's description, or the waiting text.
  std::string message;
  bool isError = false;
  // Shown above the message in the failed state only.
  std::string errorTitle;

  static LaunchStatusPresentation make(const ShellFacts& facts);

  bool operator==(const LaunchStatusPresentation&) const = default;
};

// The menu-bar extra's content before the coordinator exists.
struct MenuBarLaunchPanelPresentation {
  std::string subtitle;
  std::string statusTitle;
  std::string statusSymbolName;
  NamedColor statusTint = NamedColor::primary;
  std::string message;
  bool isError = false;
  // A test host's button does nothing.
  bool opensSupportFolder = true;

  static MenuBarLaunchPanelPresentation make(const ShellFacts& facts);

  bool operator==(const MenuBarLaunchPanelPresentation&) const = default;
};

}  // namespace lanternmoss
