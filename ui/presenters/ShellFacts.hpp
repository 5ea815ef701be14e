#pragma once

// What the shell's label, tint and launch views read: the launch state and, once the
// coordinator exists, the few of its values they show. Taken afresh on every redraw.

#include <optional>
#include <string>

#include "model/Records.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

class SessionView;

enum class LaunchState { starting, running, failed };

struct ShellFacts {
  bool isTestHost = false;
  // The start-up error's description; set only in the failed state.
  std::optional<std::string> launchError;
  bool hasCoordinator = false;
  std::optional<FocusSessionRecord> currentSession;
  // The state of the last of the current segments; none while there are none.
  std::optional<SessionState> lastSegmentState;
  std::string menuBarStateLabel;
  std::string elapsedText;
  std::string statusSymbolName;
  std::string menuBarTitle;

  LaunchState launchState() const {
    if (hasCoordinator) return LaunchState::running;
    return launchError ? LaunchState::failed : LaunchState::starting;
  }

  // The facts of a process with or without a coordinator (null before or after a failed start).
  static ShellFacts read(bool isTestHost, const std::optional<std::string>& launchError,
                         const SessionView* coordinator);

  bool operator==(const ShellFacts&) const = default;
};

// A paused session whose pause reason is exactly "manual".
bool isManualPause(const std::optional<FocusSessionRecord>& session);

// The coordinator's banner holds a line that confirms an action done, not a warning.
bool warningBannerConfirms(const SessionView& coordinator);

}  // namespace lanternmoss
