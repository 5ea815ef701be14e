#include "ui/presenters/SessionBreakdownMetric.hpp"

#include <algorithm>
#include <cctype>

#include "coordinator/SessionView.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "model/FormattingDurations.hpp"
#include "model/FormattingSessionTexts.hpp"

namespace lanternmoss {

namespace {

struct MetricRow {
  const char* id;
  SessionState state;
  PresentedColor color;
};

// This block's own colours: phone and digital distraction are the hero's warm reds.
const std::vector<MetricRow>& metricRows() {
  static const std::vector<MetricRow> rows{
      {"focused", SessionState::focused, NamedColor::green},
      {"neutral", SessionState::neutral, NamedColor::blue},
      {"attention", SessionState::attentionRequired, NamedColor::orange},
      {"phone", SessionState::phoneDistraction, SrgbColor{0.84, 0.24, 0.22}},
      {"distracted", SessionState::digitalDistraction, SrgbColor{0.92, 0.56, 0.20}},
      {"away", SessionState::away, NamedColor::yellow},
      {"unknown", SessionState::unknown, NamedColor::gray},
  };
  return rows;
}

}  // namespace

double breakdownSeconds(const SessionBreakdown& breakdown, SessionState state) {
  switch (state) {
    case SessionState::focused:
      return breakdown.focused;
    case SessionState::neutral:
      return breakdown.neutral;
    case SessionState::attentionRequired:
      return breakdown.attention;
    case SessionState::digitalDistraction:
      return breakdown.digital;
    case SessionState::phoneDistraction:
      return breakdown.phone;
    case SessionState::away:
      return breakdown.away;
    case SessionState::unknown:
      return breakdown.unknown;
  }
  return 0;
}

double breakdownTotal(const SessionBreakdown& b) {
  return b.focused + b.neutral + b.attention + b.phone + b.digital + b.away + b.unknown + b.setup;
}

std::string breakdownDurationText(double seconds) {
  return elapsedDurationFormatter.string(std::max(seconds, 0.0)).value_or("00:00");
}

std::string SessionBreakdownMetric::shareText() const { return total <= 0 ? "0%" : percentText(duration / total); }

std::string SessionBreakdownMetric::durationText() const { return breakdownDurationText(duration); }

std::string SessionBreakdownMetric::helpTag() const {
  std::string lower = label;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return "Show " + lower + " sources";
}

std::vector<SessionBreakdownMetric> sessionBreakdownMetrics(const SessionView& coordinator) {
  const SessionBreakdown breakdown = coordinator.currentSessionLiveBreakdown();
  const std::vector<StateSegmentRecord>& segments = coordinator.live.currentSegments.get();
  const double total = breakdownTotal(breakdown);
  std::vector<SessionBreakdownMetric> metrics;
  for (const MetricRow& row : metricRows())
    metrics.push_back({row.id, row.state, AnalyticsBuilder::stateSourceTitle(row.state, segments), row.color,
                       breakdownSeconds(breakdown, row.state), total});
  return metrics;
}

std::vector<SessionBreakdownMetric> visibleSessionBreakdownMetrics(const std::vector<SessionBreakdownMetric>& metrics) {
  std::vector<SessionBreakdownMetric> visible;
  for (const SessionBreakdownMetric& metric : metrics) {
    if (metric.duration <= 0) continue;
    if (metric.state == SessionState::unknown && metric.duration <= SessionBreakdownMetric::kUnknownThreshold) continue;
    visible.push_back(metric);
  }
  return visible;
}

double sessionBreakdownSegmentFraction(const std::vector<SessionBreakdownMetric>& visible, const std::string& id) {
  double sum = 0;
  for (const SessionBreakdownMetric& metric : visible) sum += metric.duration;
  if (sum <= 0) return 0;
  const auto raised = [&](const SessionBreakdownMetric& metric) {
    const double fraction = metric.duration / sum;
    return fraction > 0 ? std::max(fraction, SessionBreakdownMetric::kMinimumFraction) : 0.0;
  };
  double raisedSum = 0;
  double own = 0;
  bool found = false;
  for (const SessionBreakdownMetric& metric : visible) {
    raisedSum += raised(metric);
    if (!found && metric.id == id) {
      own = raised(metric);
      found = true;
    }
  }
  return found && raisedSum > 0 ? own / raisedSum : 0;
}

}  // namespace lanternmoss
