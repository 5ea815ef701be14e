#include "ui/presenters/SessionBreakdownDetailPresentation.hpp"

#include <algorithm>

#include "coordinator/SessionView.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "model/FormattingSourceNames.hpp"

namespace lanternmoss {

SessionBreakdownSourceRowPresentation SessionBreakdownSourceRowPresentation::make(const SessionStateSourceStat& source,
                                                                                  double total) {
  SessionBreakdownSourceRowPresentation row;
  row.id = source.identity();
  row.label = normalizedSourceLabel(source.label);
  row.share = total > 0 ? std::clamp(source.seconds / total, 0.0, 1.0) : 0;
  row.percent = percentText(row.share);
  row.duration = breakdownDurationText(source.seconds);
  row.ruleTarget = source.ruleTarget;
  return row;
}

SessionBreakdownDetailPresentation SessionBreakdownDetailPresentation::of(const SessionView& coordinator,
                                                                          const SessionBreakdownMetric& metric) {
  const SessionBreakdown breakdown = coordinator.currentSessionLiveBreakdown();
  const double seconds = breakdownSeconds(breakdown, metric.state);
  const double total = breakdownTotal(breakdown);
  SessionBreakdownDetailPresentation sheet;
  sheet.pill = {metric.state, metric.label, false, stateStyle(metric.state).symbolName, metric.color};
  sheet.duration = breakdownDurationText(seconds);
  sheet.shareLine = (total > 0 ? percentText(seconds / total) : std::string("0%")) + " of the current session.";
  sheet.sourcesTitle = metric.state == SessionState::unknown ? "Signals" : "Sources";
  for (const SessionStateSourceStat& source : coordinator.currentStateSourceSummaries(metric.state))
    sheet.rows.push_back(SessionBreakdownSourceRowPresentation::make(source, seconds));
  return sheet;
}

}  // namespace lanternmoss
