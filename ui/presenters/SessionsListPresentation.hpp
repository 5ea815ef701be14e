#pragma once

// The sessions screen's list: one row per recent session in the coordinator's order, exactly
// the one whose id is the selected one marked, or the empty text when there is none.

#include <optional>
#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"

namespace lanternmoss {

struct SessionsListRow {
  std::string sessionID{};
  bool isSelected = false;

  bool operator==(const SessionsListRow&) const = default;
};

struct SessionsListPresentation {
  static constexpr const char* kTitle = "Sessions";
  static constexpr const char* kSubtitle = "Choose a session to inspect its timeline.";
  static constexpr const char* kEmptyText = "No sessions yet.";

  std::vector<SessionsListRow> rows{};

  static SessionsListPresentation make(const std::vector<SessionSnapshot>& recentSessions,
                                       const std::optional<std::string>& selectedSessionID);

  bool operator==(const SessionsListPresentation&) const = default;
};

}  // namespace lanternmoss
