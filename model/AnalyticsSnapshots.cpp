#include "model/AnalyticsSnapshots.hpp"

#include "model/RuleTargetKey.hpp"
#include "model/VocabularyTexts.hpp"

namespace lanternmoss {

std::string SessionStateSourceStat::identity() const {
  if (ruleTarget) return ruleTargetKey(*ruleTarget);
  return label;
}

const AnalyticsPeriodSnapshot& AnalyticsPeriodSnapshot::empty() {
  static const AnalyticsPeriodSnapshot value{.period = AnalyticsPeriod::today, .title = "Today"};
  return value;
}

const DashboardSnapshot& DashboardSnapshot::empty() {
  static const DashboardSnapshot value{.analytics = AnalyticsPeriodSnapshot::empty()};
  return value;
}

void appendDisplayStateSegment(std::vector<DisplayStateSegment>& segments, const StateSegmentRecord& record) {
  std::string title = stateDisplayLabel(record.reason, record.state);
  const double interval = record.endedAt - record.startedAt;
  // A segment whose end lies before its start counts nothing.
  const double counted = interval > 0 ? interval : 0;
  if (!segments.empty() && segments.back().state == record.state && segments.back().title == title) {
    segments.back().id = record.id;
    segments.back().duration += counted;
    return;
  }
  segments.push_back({.id = record.id, .state = record.state, .title = std::move(title), .duration = counted});
}

}  // namespace lanternmoss
