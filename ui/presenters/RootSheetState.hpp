#pragma once

// Which of the main window's sheets shows, from the coordinator's flags and the one a screen
// raises for itself (the settings screen's data-reset confirmation, the rules screen's question
// before a catalog replaces the user's own rules), and what happens when one
// goes: one sheet at a time; the first-open onboarding closes only through its own button; the
// session-start prompt, once gone by any path, opens the browser setup a screen deferred to it;
// a session's detail belongs to the sessions screen, so it shows only there, and gives way to
// any other sheet the coordinator raises.

#include <optional>

namespace lanternmoss {

class SessionRequests;
class SessionView;

enum class RootSheet {
  firstOpenOnboarding,
  sessionStartPrompt,
  browserSetup,
  localDataReset,
  ruleTemplateConfirmation,
  sessionDetail
};

class RootSheetState {
 public:
  // Reads the flags after a change: the sheet to show now. A sheet that is showing stays until
  // its flag clears; otherwise the first raised flag in the order above wins. When the start
  // prompt has just gone, the deferred browser setup is presented first.
  std::optional<RootSheet> update(const SessionView& view, SessionRequests& requests);

  std::optional<RootSheet> presented() const { return presented_; }

  // The shown screen's own sheet: raised while the screen asks for it, after the coordinator's.
  void setScreenSheet(std::optional<RootSheet> sheet) { screenSheet_ = sheet; }
  std::optional<RootSheet> screenSheet() const { return screenSheet_; }

  // Escape or a click outside: refused for the onboarding; the start prompt is cancelled and
  // the browser setup left by "I’ll Do This Later", each as its cancel button would (with the
  // same telemetry); the session detail's flag is cleared; a screen's own sheet is left to its
  // screen (false). Returns whether the sheet went; call update() afterwards.
  static bool dismissInteractively(SessionRequests& requests, RootSheet sheet);

  // The start prompt's dismissal action.
  static void presentDeferredBrowserSetup(SessionRequests& requests);

 private:
  bool isRaised(const SessionView& coordinator, RootSheet sheet) const;

  std::optional<RootSheet> presented_;
  std::optional<RootSheet> screenSheet_;
};

}  // namespace lanternmoss
