#pragma once

// The analytics screen's source lists: the tabs of the "Sources" card and of the session
// breakdown sheet, the sources of a tab with their dominant states, their rows (the tail of a
// long list folded into one "More (n)" row) and the sheet's choice of session, title and
// texts. Rows of this screen never offer rule buttons.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/LocaleContext.hpp"
#include "ui/presenters/SourceBreakdownRowModel.hpp"

namespace lanternmoss {

enum class SourceCardTab { apps, websites, distractions };
enum class SessionSourceTab { apps, websites };

// Declaration order, the order the pickers list them in.
const std::vector<SourceCardTab>& allSourceCardTabs();
const std::vector<SessionSourceTab>& allSessionSourceTabs();
std::string_view rawValue(SourceCardTab tab);
std::string_view rawValue(SessionSourceTab tab);
std::string_view title(SourceCardTab tab);
std::string_view title(SessionSourceTab tab);
// Exact: case-sensitive, no trimming.
std::optional<SourceCardTab> sourceCardTabFromRawValue(std::string_view text);
std::optional<SessionSourceTab> sessionSourceTabFromRawValue(std::string_view text);

struct SourceDisplayStat {
  std::string name{};
  double seconds = 0;
  std::optional<SessionState> dominantState{};

  bool operator==(const SourceDisplayStat&) const = default;
};

// The first `limit` stats as rows and, unless `showsAll` or the list fits, one aggregate row
// "More (n)" with the rest's seconds summed in order.
std::vector<SourceBreakdownRowModel> sourceRows(const std::vector<SourceDisplayStat>& stats, std::size_t limit,
                                                bool showsAll);
// The seconds of every stat, folded ones included, summed in order from 0.
double totalSourceSeconds(const std::vector<SourceDisplayStat>& stats);

// The "Sources" card.
struct DashboardSourcesPresentation {
  static constexpr std::size_t kRowLimit = 6;
  static constexpr const char* kFooterText = "Share is within the selected tab.";

  std::vector<SourceBreakdownRowModel> rows{};
  double totalSeconds = 0;
  // Shown when there are no rows.
  std::string emptyText{};
  bool sessionBreakdownEnabled = false;

  static std::vector<SourceDisplayStat> stats(const AnalyticsPeriodSnapshot& snapshot, SourceCardTab tab);
  static DashboardSourcesPresentation make(const AnalyticsPeriodSnapshot& snapshot, SourceCardTab tab);
  bool operator==(const DashboardSourcesPresentation&) const = default;
};

// The session breakdown sheet.
struct SessionBreakdownSheetPresentation {
  static constexpr const char* kTitle = "Session Breakdown";
  static constexpr const char* kNoSessionsText = "There are no sessions in this range yet.";

  struct Choice {
    std::string id{};
    std::string title{};

    bool operator==(const Choice&) const = default;
  };

  // No sessions in the period: the sheet shows only the empty-state card.
  bool isEmpty = true;
  std::string cardTitle{};
  std::string cardSubtitle{};
  std::string dateLine{};
  std::string detailLine{};
  std::vector<Choice> choices{};
  // The menu's value: the resolved session, or the empty text.
  std::string selectedID{};
  std::vector<SourceBreakdownRowModel> rows{};
  double totalSeconds = 0;
  std::string emptyText{};

  // The earlier choice while still listed, else the current session while listed, else the
  // first listed session.
  static std::optional<std::string> resolvedSessionUsageID(const AnalyticsPeriodSnapshot& snapshot,
                                                           const std::optional<std::string>& selected,
                                                           const std::optional<FocusSessionRecord>& currentSession);
  static SessionBreakdownSheetPresentation make(const AnalyticsPeriodSnapshot& snapshot,
                                                const std::optional<std::string>& selected,
                                                const std::optional<FocusSessionRecord>& currentSession,
                                                SessionSourceTab tab, const LocaleContext& locale);
  bool operator==(const SessionBreakdownSheetPresentation&) const = default;
};

}  // namespace lanternmoss
