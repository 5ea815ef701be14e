#pragma once

// The words and symbols of the session's state: the menu-bar label, the panel's state and
// reason lines, the explanation, the source under the state and the resume guard. Each read
// starts again from the current session, its last segment and the live inputs.

#include <optional>
#include <string>

namespace lanternmoss {

class SessionView;

std::string currentStateLabel(const SessionView& session);
std::string menuBarStateLabel(const SessionView& session);
std::string menuBarStatusSymbolName(const SessionView& session);
// The time the segments cover, counted to now: "00:00" without a session.
std::string currentSessionElapsedText(const SessionView& session);
std::string menuBarAccessibilityLabel(const SessionView& session);
std::string currentReasonLabel(const SessionView& session);
std::string currentStateExplanation(const SessionView& session);
std::optional<std::string> currentSourceText(const SessionView& session);
// Why the paused session cannot be resumed yet; none when it can, or is not paused.
std::optional<std::string> resumeBlockedReason(const SessionView& session);
// The names some screens use for two of the above.
inline std::string menuBarTitle(const SessionView& session) { return menuBarAccessibilityLabel(session); }
inline std::optional<std::string> currentSourceLabel(const SessionView& session) { return currentSourceText(session); }

}  // namespace lanternmoss
