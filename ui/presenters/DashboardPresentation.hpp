#pragma once

// What the analytics screen shows of the period snapshot above its source and record cards:
// the headline banner, the range card's period block and pager, the three metric tiles and
// whether each chart card has data. Computed from the snapshot alone.

#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "ui/presenters/HomePagePresentation.hpp"
#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

struct DashboardPresentation {
  static constexpr double kCleanFocusRate = 0.65;
  static constexpr const char* kNoTrendText = "No chart data yet.";
  static constexpr const char* kNoBreakdownText = "No breakdown data yet.";

  // The banner.
  std::string headline{};
  std::string summaryLine{};
  NamedColor bannerTint = NamedColor::orange;
  std::string bannerSymbol{};

  // The range card's period block and pager.
  std::string periodTitle{};
  // Shown under the title only when not empty.
  std::string periodDetail{};
  bool previousEnabled = false;
  bool nextEnabled = false;

  // "Focused", "Focus Rate", "Interruptions".
  std::vector<HomeMetricTileValue> tiles{};

  // A chart shows while its list has points and the period has tracked time; otherwise its
  // card says there is no data yet.
  bool showsTrendChart = false;
  bool showsBreakdownChart = false;

  static DashboardPresentation make(const AnalyticsPeriodSnapshot& snapshot);
  bool operator==(const DashboardPresentation&) const = default;
};

// Whether any day of the period holds tracked time: any of the seven states, set-up excluded.
bool periodHasTrackedTime(const AnalyticsPeriodSnapshot& snapshot);

// A duration as a clock: hours, minutes and seconds, a value at or below 0 as 0, and "00:00"
// when it cannot be written.
std::string dashboardClockText(double seconds);

}  // namespace lanternmoss
