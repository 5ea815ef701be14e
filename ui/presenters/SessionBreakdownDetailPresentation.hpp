#pragma once

// The breakdown's detail sheet for one tapped state: its pill (the tapped tile's label and
// colour with this sheet's symbol), the state's time and share of the live session, and the
// sources that made it up, each with its share of the state's time, read afresh each time.

#include <optional>
#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/Records.hpp"
#include "ui/presenters/SessionBreakdownMetric.hpp"
#include "ui/presenters/StatePillPresentation.hpp"

namespace lanternmoss {

struct SessionBreakdownSourceRowPresentation {
  // The source's identity: rows are kept by it.
  std::string id{};
  std::string label{};
  std::string percent{};
  std::string duration{};
  // The share bar's fill, within 0 and 1.
  double share = 0;
  std::optional<RuleTarget> ruleTarget{};

  // A source of `seconds` in a state of `total` seconds.
  static SessionBreakdownSourceRowPresentation make(const SessionStateSourceStat& source, double total);

  bool operator==(const SessionBreakdownSourceRowPresentation&) const = default;
};

struct SessionBreakdownDetailPresentation {
  static constexpr int kMinimumWidth = 520;
  static constexpr int kMinimumHeight = 420;
  static constexpr const char* kSourcesSubtitle = "Apps, sites, or fallback reasons that contributed to this state.";
  static constexpr const char* kNoSourcesText = "No source details were recorded for this state.";
  static constexpr const char* kCloseLabel = "Close Breakdown Details";

  StatePillPresentation pill{};
  std::string duration{};
  std::string shareLine{};
  std::string sourcesTitle{};
  std::vector<SessionBreakdownSourceRowPresentation> rows{};

  // The sheet of `metric` (as tapped) over the coordinator's live session now.
  static SessionBreakdownDetailPresentation of(const SessionView& coordinator, const SessionBreakdownMetric& metric);

  bool operator==(const SessionBreakdownDetailPresentation&) const = default;
};

}  // namespace lanternmoss
