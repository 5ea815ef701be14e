#pragma once

// What the two period charts say to a screen reader, which cannot see their marks: every
// charted day in date order with its value, up to today as the charts go. The focus trend gives each day's focus rate
// ("Mon, Mar 9: 62%"), the daily breakdown each day's charted states with their minutes in the
// chart's stacking order ("Mon, Mar 9: Focused 25m, Neutral 10m"). Days are separated by "; ".

#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/LocaleContext.hpp"

namespace lanternmoss {

std::string focusTrendDescription(const std::vector<DayFocusTrendPoint>& points, const LocaleContext& locale, Date now);
// A day without charted time reads "no time charted".
std::string dailyBreakdownDescription(const std::vector<DayBreakdownPoint>& points, const LocaleContext& locale,
                                      Date now);

}  // namespace lanternmoss
