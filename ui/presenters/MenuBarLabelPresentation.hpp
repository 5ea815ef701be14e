#pragma once

// The menu-bar label's five values (shown by the tray icon, its tooltip and its accessible
// name) and the menu-bar tint, which the launch panel, the live panel and the toolbar share.

#include <optional>
#include <string>

#include "ui/presenters/NamedColor.hpp"
#include "ui/presenters/ShellFacts.hpp"

namespace lanternmoss {

struct MenuBarLabelPresentation {
  std::string title;
  std::optional<std::string> timer;
  std::string symbolName;
  NamedColor tint = NamedColor::primary;
  std::string accessibilityLabel;

  static MenuBarLabelPresentation make(const ShellFacts& facts);

  // What the tray's tooltip and accessible name carry, since a tray shows no text: the title,
  // the timer when there is one, and the accessibility label when it says more.
  std::string toolTip() const;

  bool operator==(const MenuBarLabelPresentation&) const = default;
};

// The first row that applies; the test-host flag plays no part.
NamedColor menuBarTint(const ShellFacts& facts);

}  // namespace lanternmoss
