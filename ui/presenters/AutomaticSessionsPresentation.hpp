#pragma once

// The "Automatic Sessions" card: the login switch and the line under it, by the switch and by
// whether the autostart entry is in place. An entry takes effect as written, so nothing ever
// waits for approval and no Login Items action is offered.

#include <string>
#include <string_view>

namespace lanternmoss {

class SessionView;

struct AutomaticSessionsPresentation {
  static constexpr std::string_view switchLabel = "Launch at login and auto-start a session";

  bool switchOn = false;
  std::string explanation{};

  bool operator==(const AutomaticSessionsPresentation&) const = default;

  // Reads the login item as it is now.
  static AutomaticSessionsPresentation make(const SessionView& coordinator);
  static AutomaticSessionsPresentation make(bool switchOn, bool registered);
};

}  // namespace lanternmoss
