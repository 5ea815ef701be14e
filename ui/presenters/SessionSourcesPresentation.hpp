#pragma once

// The sources of the selected past session in its detail sheet: the applications or the
// websites (one tab at a time), each with the state that dominated it and the classification
// saved for it, with rule buttons wherever the source can be classified. A classification the
// user saves in the sheet is remembered there at once, keyed by the rule target's key, and wins
// over the coordinator's rules until the sheet opens again or another session is selected.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/Records.hpp"
#include "ui/presenters/DashboardSourceRows.hpp"
#include "ui/presenters/SourceBreakdownRowModel.hpp"

namespace lanternmoss {

// Classifications saved from the sheet during one visit, by rule target key.
using SessionSourceClassificationOverrides = std::map<std::string, RuleClassification>;

struct SessionSourcesPresentation {
  static constexpr const char* kPickerTitle = "Session Source Type";
  static constexpr const char* kExplanation =
      "The state badge shows what happened in this session. The buttons below save a rule for future sessions.";
  static constexpr const char* kFooter = "Share is within the selected source tab.";

  // Every source of the tab, in the analytics builder's order, none merged or cut off.
  std::vector<SourceBreakdownRowModel> rows{};
  // The rows' seconds added up: each share is of the tab, not of the whole session.
  double totalSeconds = 0;
  // Shown instead of the list while it has no rows.
  std::string emptyText{};

  static SessionSourcesPresentation make(const std::optional<SessionUsageSnapshot>& usage, SessionSourceTab tab,
                                         const SessionSourceClassificationOverrides& overrides,
                                         const std::vector<RuleRecord>& rules);

  // The override saved for the target, else the classification of the first exact rule of the
  // same kind and value (disabled ones too; suffix rules never), else none.
  static std::optional<RuleClassification> savedClassification(const std::optional<RuleTarget>& target,
                                                               const SessionSourceClassificationOverrides& overrides,
                                                               const std::vector<RuleRecord>& rules);

  bool operator==(const SessionSourcesPresentation&) const = default;
};

}  // namespace lanternmoss
