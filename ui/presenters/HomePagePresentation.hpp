#pragma once

// What the home page shows below its hero: the three "Today" tiles, whether the session
// timeline card shows and its two technical details, and the recent sessions it lists.

#include <optional>
#include <string>
#include <vector>

namespace lanternmoss {

class SessionView;

struct HomeMetricTileValue {
  std::string label{};
  std::string value{};
  std::optional<std::string> delta{};

  bool operator==(const HomeMetricTileValue&) const = default;
};

struct HomeRecentSessionRow {
  std::string sessionID{};
  bool isSelected = false;

  bool operator==(const HomeRecentSessionRow&) const = default;
};

struct HomePagePresentation {
  static constexpr std::size_t kRecentSessionLimit = 5;
  static constexpr const char* kNoRecentSessionsText =
      "No sessions yet. Start a session and Lanternmoss will build your first timeline here.";

  std::vector<HomeMetricTileValue> today{};
  // While the current session has segments.
  bool showsSessionTimeline = false;
  std::string latestReason{};
  std::string currentTrigger = "None";
  // The first five recent sessions, in the coordinator's order.
  std::vector<HomeRecentSessionRow> recentSessions{};

  static HomePagePresentation of(const SessionView& coordinator);

  bool operator==(const HomePagePresentation&) const = default;
};

}  // namespace lanternmoss
