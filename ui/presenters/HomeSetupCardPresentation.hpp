#pragma once

// The home screen's camera and browser cards: while a source is not set up, a card that says
// so in orange and leads to the fix (camera access or the privacy settings; browser setup);
// otherwise the live status of that signal. Also the live state tint, the colour of the
// current moment that the camera card and the "Current Risk" card share.

#include <optional>
#include <string>

#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

class SessionRequests;
class SessionView;

struct HomeSetupCardPresentation {
  std::string title{};
  std::optional<std::string> subtitle{};
  std::string statusTitle{};
  std::string statusSymbol{};
  NamedColor statusTint = NamedColor::secondary;
  std::string detail{};
  // Only while setup is needed: the cue under the detail, and the whole card is its button.
  std::optional<std::string> actionCue{};

  bool needsSetup() const { return actionCue.has_value(); }

  static HomeSetupCardPresentation camera(const SessionView& coordinator);
  static HomeSetupCardPresentation browser(const SessionView& coordinator);

  bool operator==(const HomeSetupCardPresentation&) const = default;
};

// The surface the browser card opens browser setup for.
inline constexpr const char* kHomeBrowserCardSurfaceID = "home_browser_card";

bool cameraNeedsSetup(const SessionView& coordinator);
bool browserNeedsSetup(const SessionView& coordinator);

// Asked for only while a session is current: yellow for a pause by hand, else the last
// segment's state colour, gray without segments.
NamedColor homeLiveStateTint(const SessionView& coordinator);

// The browser card's tap: browser setup now, or, while the session-start prompt is open, once
// the prompt has closed.
void openBrowserSetupFromHomeCard(const SessionView& view, SessionRequests& requests);

}  // namespace lanternmoss
