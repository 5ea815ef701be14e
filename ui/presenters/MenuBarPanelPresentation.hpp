#pragma once

// Everything the live menu-bar panel shows, read from the coordinator at each redraw: the
// header, the hero card, the warning banner, the session buttons with the resume hint, and the
// three live signal rows, tinted by the session (the menu-bar tint while a session exists,
// else the accent).

#include <optional>
#include <string>
#include <vector>

#include "model/Records.hpp"
#include "model/Vocabularies.hpp"
#include "ui/presenters/NamedColor.hpp"
#include "ui/presenters/SessionControlPresentation.hpp"
#include "ui/presenters/StatePillPresentation.hpp"

namespace lanternmoss {

class SessionView;

struct MenuBarHeroPresentation {
  SessionState state = SessionState::unknown;
  std::string title{};
  std::string timerText{};
  std::string reasonText{};
  std::optional<std::string> sourceText{};
  // Offered for one-click classification; none hides the classification row.
  std::optional<RuleTarget> ruleTarget{};
  // What the target's own exact rule says, shown and told as the chosen button; none without one.
  std::optional<RuleClassification> savedClassification{};
  NamedColor tint = NamedColor::accent;
  bool isManualPause = false;

  // The table's symbol and tint for the state (or the manual pause), with `title` as its text.
  StatePillPresentation pill() const { return {state, title, isManualPause, std::nullopt, std::nullopt}; }
  // An empty source shows no line, as an absent one.
  bool showsSourceLine() const { return sourceText && !sourceText->empty(); }

  bool operator==(const MenuBarHeroPresentation&) const = default;
};

struct MenuBarSessionButton {
  SessionAction action = SessionAction::start;
  std::string title{};
  std::string systemImage{};
  std::string accessibilityLabel{};
  // Filled in its tint (bordered-prominent) rather than bordered.
  bool prominent = false;
  bool destructive = false;
  std::optional<NamedColor> tint{};
  bool enabled = true;

  bool operator==(const MenuBarSessionButton&) const = default;
};

struct MenuBarSignalRowPresentation {
  std::string label{};
  std::string value{};
  std::string systemImage{};
  NamedColor tint = NamedColor::blue;

  bool operator==(const MenuBarSignalRowPresentation&) const = default;
};

struct MenuBarPanelPresentation {
  std::string subtitle{};
  // The session's configuration, in the menu-bar tint; none without a session.
  std::optional<std::string> tag{};
  // The menu-bar tint.
  NamedColor tint = NamedColor::primary;
  // The menu-bar tint while a session exists, else the accent colour.
  NamedColor sessionTint = NamedColor::accent;
  MenuBarHeroPresentation hero;
  // The coordinator's warning banner, above the session buttons: what a failed action from
  // the panel says, where the user acted.
  std::optional<std::string> warningBanner{};
  // The banner confirms an action done (a source marked) rather than warns.
  bool warningBannerConfirms = false;
  std::vector<MenuBarSessionButton> sessionButtons{};
  // Under the buttons while a paused session may not resume yet.
  std::optional<std::string> resumeHint{};
  // Camera, browser and risk.
  std::vector<MenuBarSignalRowPresentation> signalRows{};

  static MenuBarPanelPresentation make(const SessionView& coordinator);

  bool operator==(const MenuBarPanelPresentation&) const = default;
};

}  // namespace lanternmoss
