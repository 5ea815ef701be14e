// The analytics screen's computed values: the chart axes and marks (an empty period, one day,
// a week, a month with gaps, a daylight-saving day away from UTC), the banner, range and tile
// texts, the source lists and their folding, the breakdown sheet's choice of session, the
// reliability tiles and the record texts.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/presenters/AnalyticsChartModel.hpp"
#include "ui/presenters/DashboardPresentation.hpp"
#include "ui/presenters/DashboardRecordPresentation.hpp"
#include "ui/presenters/DashboardSourceRows.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;
using C = NamedColor;

const LocaleContext kEnglishUtc{"en_US", "UTC"};
const LocaleContext kBerlin{"en_US", "Europe/Berlin"};
constexpr Date kMarch1 = 1772323200;  // 2026-03-01 00:00 UTC, a Sunday
constexpr Date kDaySeconds = 86400;
constexpr Date kNow = kMarch1 + 40 * kDaySeconds + 3600;

std::vector<std::string> labels(const std::vector<ChartAxisTick>& ticks) {
  std::vector<std::string> texts;
  for (const ChartAxisTick& tick : ticks) texts.push_back(tick.label);
  return texts;
}

// ---- the charts ------------------------------------------------------------------------------

TEST(AnalyticsChartModel, AnEmptyPeriodPlotsNothingOverNowAndToday) {
  const FocusTrendChartModel trend = FocusTrendChartModel::make({}, kEnglishUtc, kNow);
  EXPECT_EQ(trend.xDomain, (DateSpan{kNow, kNow}));
  EXPECT_TRUE(trend.points.empty());
  EXPECT_TRUE(trend.xTicks.empty());
  EXPECT_EQ(labels(trend.yTicks), (std::vector<std::string>{"0%", "50%", "100%"}));

  const DailyBreakdownChartModel bars = DailyBreakdownChartModel::make({}, kEnglishUtc, kNow);
  EXPECT_EQ(bars.xDomain, (DateSpan{kMarch1 + 40 * kDaySeconds, kMarch1 + 41 * kDaySeconds}));
  EXPECT_TRUE(bars.bars.empty());
  EXPECT_TRUE(bars.xTicks.empty());
  EXPECT_TRUE(bars.layout(400, 240).empty());
  EXPECT_GT(bars.yMaximum, 0);
}

TEST(AnalyticsChartModel, OneDaySpansItsWholeDayAndIsLabelledByMonthAndDay) {
  const Date noon = kMarch1 + 9 * kDaySeconds + 12 * 3600;
  const FocusTrendChartModel trend = FocusTrendChartModel::make({{noon, 0.5, 1800}}, kEnglishUtc, kNow);
  EXPECT_EQ(trend.xDomain, (DateSpan{noon - 12 * 3600, noon + 12 * 3600}));
  EXPECT_EQ(trend.xTicks, (std::vector<ChartAxisTick>{{noon, "Mar 10"}}));

  const DailyBreakdownChartModel bars =
      DailyBreakdownChartModel::make({{.day = noon, .focused = 1800}}, kEnglishUtc, kNow);
  EXPECT_EQ(bars.xDomain, (DateSpan{kMarch1 + 9 * kDaySeconds, kMarch1 + 10 * kDaySeconds}));
  ASSERT_EQ(bars.bars.size(), 1U);
  // The one bar fills the plot but for its gap, and reaches the first tick at or above it.
  const std::vector<BreakdownBarRect> rects = bars.layout(500, 200);
  ASSERT_EQ(rects.size(), 1U);
  EXPECT_DOUBLE_EQ(rects[0].x, 50);
  EXPECT_DOUBLE_EQ(rects[0].width, 400);
  EXPECT_EQ(labels(bars.yTicks), (std::vector<std::string>{"0m", "10m", "20m", "30m"}));
  EXPECT_DOUBLE_EQ(rects[0].y, 0);
  EXPECT_DOUBLE_EQ(rects[0].height, 200);
}

TEST(AnalyticsChartModel, AWeekLabelsEveryDayWithItsShortWeekdayAndSortsItsDates) {
  std::vector<DayFocusTrendPoint> points;
  for (int day : {3, 0, 1, 2, 6, 5, 4}) points.push_back({kMarch1 + day * kDaySeconds, 0.1 * day, 60});
  const FocusTrendChartModel trend = FocusTrendChartModel::make(points, kEnglishUtc, kNow);
  EXPECT_EQ(labels(trend.xTicks), (std::vector<std::string>{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
  EXPECT_EQ(trend.xDomain, (DateSpan{kMarch1 - 12 * 3600, kMarch1 + 6 * kDaySeconds + 12 * 3600}));
  // The line keeps the points where they were given.
  EXPECT_EQ(trend.points.front().day, kMarch1 + 3 * kDaySeconds);
}

TEST(AnalyticsChartModel, AMonthLabelsEveryFifthDayAndItsLastDayOnce) {
  struct Case {
    int days;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {10, {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun", "Mon", "Tue"}},
      {11, {"1", "3", "5", "7", "9", "11"}},
      {30, {"1", "6", "11", "16", "21", "26", "30"}},
      {31, {"1", "6", "11", "16", "21", "26", "31"}},
  };
  for (const Case& c : cases) {
    std::vector<Date> dates;
    for (int day = 0; day < c.days; ++day) dates.push_back(kMarch1 + day * kDaySeconds);
    EXPECT_EQ(labels(AnalyticsChartXAxis(dates, kEnglishUtc).ticks()), c.expected) << c.days << " days";
  }
}

TEST(AnalyticsChartModel, AMonthWithGapsHasBarsOnlyOnItsDaysAndStacksInChartOrder) {
  std::vector<DayBreakdownPoint> points;
  // Days 2, 5 and 20 of March; the chart order is focused, neutral, phone, digital, away,
  // unknown; attention and set-up are not charted, and zero is not a segment.
  points.push_back({.day = kMarch1 + 1 * kDaySeconds,
                    .focused = 600,
                    .neutral = 0,
                    .attention = 900,
                    .phone = 60,
                    .digital = 120,
                    .away = 30,
                    .unknown = 10,
                    .setup = 40});
  points.push_back({.day = kMarch1 + 4 * kDaySeconds, .attention = 300, .setup = 20});
  points.push_back({.day = kMarch1 + 19 * kDaySeconds, .neutral = 3000});
  const DailyBreakdownChartModel model = DailyBreakdownChartModel::make(points, kEnglishUtc, kNow);
  EXPECT_EQ(model.xDomain, (DateSpan{kMarch1 + 1 * kDaySeconds, kMarch1 + 20 * kDaySeconds}));
  ASSERT_EQ(model.bars.size(), 2U) << "a day of attention and set-up time alone has no bar";
  EXPECT_EQ(model.bars[0].segments, (std::vector<BreakdownBarSegment>{{S::focused, 0, 600},
                                                                      {S::phoneDistraction, 600, 660},
                                                                      {S::digitalDistraction, 660, 780},
                                                                      {S::away, 780, 810},
                                                                      {S::unknown, 810, 820}}));
  EXPECT_EQ(model.bars[1].segments, (std::vector<BreakdownBarSegment>{{S::neutral, 0, 3000}}));
  // Ticks of whole, round minutes up to the tallest bar (50 minutes).
  EXPECT_EQ(labels(model.yTicks), (std::vector<std::string>{"0m", "20m", "40m", "60m"}));
  // Three labelled dates: every one of them, by weekday.
  EXPECT_EQ(labels(model.xTicks), (std::vector<std::string>{"Mon", "Thu", "Fri"}));

  // In a plot 19 days wide, the second bar sits in its own day's column; the unknown sliver
  // on top of the first is rounded by no more than half its height.
  const std::vector<BreakdownBarRect> rects = model.layout(1900, 360);
  ASSERT_EQ(rects.size(), 6U);
  EXPECT_DOUBLE_EQ(rects[5].x, 1800 + 10);
  EXPECT_DOUBLE_EQ(rects[5].width, 80);
  EXPECT_DOUBLE_EQ(rects[0].cornerRadius, DailyBreakdownChartModel::kCornerRadius);
  EXPECT_DOUBLE_EQ(rects[4].height, 1);
  EXPECT_DOUBLE_EQ(rects[4].cornerRadius, 0.5);
  // Stacked without gaps: each segment's top is the next one's bottom.
  for (std::size_t i = 0; i + 1 < 5; ++i) EXPECT_DOUBLE_EQ(rects[i].y, rects[i + 1].y + rects[i + 1].height);
}

TEST(AnalyticsChartModel, DaysAfterTodayAreNotDrawnButTheAxisStillSpansThePeriod) {
  // March, seen on the 10th at 13:00: the builder gives a point for each of its 31 days.
  const Date now = kMarch1 + 9 * kDaySeconds + 13 * 3600;
  std::vector<DayFocusTrendPoint> trend;
  std::vector<DayBreakdownPoint> breakdown;
  for (int day = 0; day < 31; ++day) {
    const bool past = day <= 9;
    trend.push_back({kMarch1 + day * kDaySeconds, past ? 0.5 : 0, past ? 1800.0 : 0});
    // A later day with time of its own (a clock set back) is not drawn either.
    breakdown.push_back({.day = kMarch1 + day * kDaySeconds, .focused = past || day == 20 ? 1800.0 : 0});
  }
  const FocusTrendChartModel line = FocusTrendChartModel::make(trend, kEnglishUtc, now);
  ASSERT_EQ(line.points.size(), 10U) << "the line ends at today instead of falling to 0 %";
  EXPECT_EQ(line.points.back(), (FocusTrendChartModel::Point{kMarch1 + 9 * kDaySeconds, 0.5}));
  EXPECT_EQ(line.xDomain, (DateSpan{kMarch1 - 12 * 3600, kMarch1 + 30 * kDaySeconds + 12 * 3600}));
  EXPECT_EQ(labels(line.xTicks), (std::vector<std::string>{"1", "6", "11", "16", "21", "26", "31"}));

  const DailyBreakdownChartModel bars = DailyBreakdownChartModel::make(breakdown, kEnglishUtc, now);
  ASSERT_EQ(bars.bars.size(), 10U);
  EXPECT_EQ(bars.bars.back().day, (DateSpan{kMarch1 + 9 * kDaySeconds, kMarch1 + 10 * kDaySeconds}))
      << "today keeps its bar";
  EXPECT_EQ(bars.xDomain, (DateSpan{kMarch1, kMarch1 + 31 * kDaySeconds}));
  EXPECT_EQ(labels(bars.xTicks), labels(line.xTicks));
  // Today's bar stands in the tenth of the plot's 31 day columns.
  const std::vector<BreakdownBarRect> rects = bars.layout(3100, 300);
  ASSERT_EQ(rects.size(), 10U);
  EXPECT_DOUBLE_EQ(rects.back().x, 900 + 10);

  // A period wholly past is drawn whole.
  EXPECT_EQ(FocusTrendChartModel::make(trend, kEnglishUtc, kMarch1 + 40 * kDaySeconds).points.size(), 31U);
}

TEST(AnalyticsChartModel, DaylightSavingDaysAreTheirCalendarLengthInTheUsersZone) {
  // 2026-03-29 in Berlin has 23 hours, 2026-10-25 has 25. Noon of each day, as UTC seconds.
  const Date march28 = 1774695600;  // 2026-03-28 12:00 CET (11:00 UTC)
  const Date march29 = 1774778400;  // 2026-03-29 12:00 CEST (10:00 UTC)
  const Date march30 = march29 + kDaySeconds;
  const DailyBreakdownChartModel spring = DailyBreakdownChartModel::make(
      {{.day = march28, .focused = 60}, {.day = march29, .focused = 60}, {.day = march30, .focused = 60}}, kBerlin,
      kNow);
  ASSERT_EQ(spring.bars.size(), 3U);
  EXPECT_DOUBLE_EQ(spring.bars[0].day.upper - spring.bars[0].day.lower, 24 * 3600);
  EXPECT_DOUBLE_EQ(spring.bars[1].day.upper - spring.bars[1].day.lower, 23 * 3600);
  EXPECT_EQ(spring.bars[1].day.lower, spring.bars[0].day.upper);
  // The domain starts at Berlin's midnight of the 28th (23:00 UTC the day before).
  EXPECT_EQ(spring.xDomain, (DateSpan{1774652400, 1774652400 + 71 * 3600}));
  EXPECT_EQ(labels(spring.xTicks), (std::vector<std::string>{"Sat", "Sun", "Mon"}));
  const std::vector<BreakdownBarRect> rects = spring.layout(710, 100);
  EXPECT_NEAR(rects[1].width, 230 * (1 - DailyBreakdownChartModel::kBarGapShare), 1e-9);
  EXPECT_NEAR(rects[2].width, 240 * (1 - DailyBreakdownChartModel::kBarGapShare), 1e-9);

  const Date october25 = 1792926000;  // 2026-10-25 12:00 CET (11:00 UTC)
  const DailyBreakdownChartModel autumn =
      DailyBreakdownChartModel::make({{.day = october25, .neutral = 60}}, kBerlin, kNow);
  EXPECT_DOUBLE_EQ(autumn.xDomain.upper - autumn.xDomain.lower, 25 * 3600);
  EXPECT_EQ(labels(autumn.xTicks), (std::vector<std::string>{"Oct 25"}));
}

TEST(AnalyticsChartModel, TheLegendNamesTheChartedStatesInTheStatePillsColoursEachLookingItsOwn) {
  std::vector<std::pair<std::string, NamedColor>> legend;
  for (const BreakdownLegendEntry& entry : breakdownLegend()) legend.emplace_back(entry.title, entry.color);
  EXPECT_EQ(legend, (std::vector<std::pair<std::string, NamedColor>>{{"Focused", NamedColor::green},
                                                                     {"Neutral", NamedColor::blue},
                                                                     {"Phone Visible", NamedColor::red},
                                                                     {"Distracted", NamedColor::red},
                                                                     {"Away", NamedColor::yellow},
                                                                     {"Unknown", NamedColor::gray}}));
  // Two states of one colour differ by their stripes, in the legend as in the bars.
  std::set<std::pair<NamedColor, bool>> looks;
  for (const BreakdownLegendEntry& entry : breakdownLegend()) looks.insert({entry.color, entry.hatched});
  EXPECT_EQ(looks.size(), breakdownLegend().size());
  for (const SessionState state : kChartedStates)
    EXPECT_EQ(isBreakdownHatched(state), state == SessionState::phoneDistraction) << rawValue(state);
}

// ---- banner, range and tiles -------------------------------------------------------------

AnalyticsPeriodSnapshot period(double focused, double rate, std::int64_t interruptions,
                               std::string detail = "Mar 9 – 15") {
  AnalyticsPeriodSnapshot s;
  s.period = AnalyticsPeriod::week;
  s.title = "This Week";
  s.detail = std::move(detail);
  s.focusedSeconds = focused;
  s.focusRate = rate;
  s.interruptions = interruptions;
  return s;
}

TEST(DashboardPresentation, HeadlineSummaryAndBannerFollowTheFocusedTimeAndRate) {
  struct Case {
    const char* name;
    AnalyticsPeriodSnapshot snapshot;
    std::string headline;
    std::string summary;
    NamedColor tint;
    std::string symbol;
  };
  const std::string invite =
      "Once you run a few sessions, this screen will show your trend, breakdown, and app and website source mix.";
  const Case cases[] = {
      {"no sessions", period(0, 0, 0), "This Week is waiting for more sessions.", invite, NamedColor::orange,
       "chart.line.downtrend.xyaxis"},
      {"no focus but a clean rate", period(0, 0.9, 2), "This Week is waiting for more sessions.", invite,
       NamedColor::green, "chart.line.uptrend.xyaxis"},
      {"exactly the clean rate", period(3723, 0.65, 4), "This Week is trending cleanly.",
       "Mar 9 – 15 \u2022 01:02:03 focused at a 65% focus rate with 4 interruptions.", NamedColor::green,
       "chart.line.uptrend.xyaxis"},
      {"just below", period(60, 0.6499, 1), "This Week has visible interruption pressure.",
       "Mar 9 – 15 \u2022 00:01:00 focused at a 65% focus rate with 1 interruptions.", NamedColor::orange,
       "chart.line.downtrend.xyaxis"},
      {"an empty detail", period(60, 1, 0, ""), "This Week is trending cleanly.",
       " \u2022 00:01:00 focused at a 100% focus rate with 0 interruptions.", NamedColor::green,
       "chart.line.uptrend.xyaxis"},
      {"a rate that is not a number", period(60, std::numeric_limits<double>::quiet_NaN(), 0),
       "This Week has visible interruption pressure.",
       "Mar 9 – 15 \u2022 00:01:00 focused at a 0% focus rate with 0 interruptions.", NamedColor::orange,
       "chart.line.downtrend.xyaxis"},
  };
  for (const Case& c : cases) {
    const DashboardPresentation p = DashboardPresentation::make(c.snapshot);
    EXPECT_EQ(p.headline, c.headline) << c.name;
    EXPECT_EQ(p.summaryLine, c.summary) << c.name;
    EXPECT_EQ(p.bannerTint, c.tint) << c.name;
    EXPECT_EQ(p.bannerSymbol, c.symbol) << c.name;
  }
}

TEST(DashboardPresentation, TilesShowTheFiguresWithTitleOrRangeAsCaption) {
  const DashboardPresentation empty = DashboardPresentation::make(period(0, 0, 0));
  EXPECT_EQ(empty.tiles, (std::vector<HomeMetricTileValue>{{"Focused", "00:00:00", "This Week"},
                                                           {"Focus Rate", "0%", "Mar 9 – 15"},
                                                           {"Interruptions", "0", "This Week"}}));
  EXPECT_FALSE(empty.showsTrendChart);
  EXPECT_FALSE(empty.showsBreakdownChart);

  AnalyticsPeriodSnapshot busy = period(-5, 0.425, 12, "");
  busy.focusTrend = {{kMarch1, 0.4, 60}};
  const DashboardPresentation p = DashboardPresentation::make(busy);
  EXPECT_EQ(p.tiles[0].value, "00:00:00") << "negative time shows as zero";
  EXPECT_EQ(p.tiles[1], (HomeMetricTileValue{"Focus Rate", "43%", ""})) << "an empty caption is still given";
  EXPECT_EQ(p.tiles[2].value, "12");
  EXPECT_TRUE(p.showsTrendChart);
  EXPECT_FALSE(p.showsBreakdownChart) << "each card decides on its own list";
}

TEST(DashboardPresentation, AChartCardSaysThereIsNoDataUntilThePeriodHasTrackedTime) {
  // The builder keeps one point per day of the period, so the lists are never empty for a
  // period: what counts is the time on its days.
  const auto days = [](std::vector<DayBreakdownPoint> filled) {
    AnalyticsPeriodSnapshot s = period(0, 0, 0);
    for (int day = 0; day < 7; ++day) {
      s.focusTrend.push_back({kMarch1 + day * kDaySeconds, 0, 0});
      s.dailyBreakdowns.push_back({.day = kMarch1 + day * kDaySeconds});
    }
    for (const DayBreakdownPoint& point : filled) {
      const auto index = static_cast<std::size_t>((point.day - kMarch1) / kDaySeconds);
      s.dailyBreakdowns[index] = point;
      s.focusTrend[index].focusedSeconds = point.focused;
    }
    return s;
  };
  struct Case {
    const char* name;
    AnalyticsPeriodSnapshot snapshot;
    bool trend;
    bool breakdown;
  };
  AnalyticsPeriodSnapshot trendAlone = period(60, 0.4, 0);
  trendAlone.focusTrend = {{kMarch1, 0.4, 60}};
  const Case cases[] = {
      {"no points at all", period(0, 0, 0), false, false},
      {"a week of empty days", days({}), false, false},
      {"set-up time only", days({{.day = kMarch1 + 2 * kDaySeconds, .setup = 300}}), false, false},
      {"one day of focus", days({{.day = kMarch1 + 2 * kDaySeconds, .focused = 600}}), true, true},
      // Tracked without focus: a trend at 0 % is the truth.
      {"distraction only", days({{.day = kMarch1 + 4 * kDaySeconds, .digital = 900}}), true, true},
      {"attention required only", days({{.day = kMarch1, .attention = 120}}), true, true},
      {"a trend without its breakdown", trendAlone, true, false},
  };
  for (const Case& c : cases) {
    const DashboardPresentation p = DashboardPresentation::make(c.snapshot);
    EXPECT_EQ(p.showsTrendChart, c.trend) << c.name;
    EXPECT_EQ(p.showsBreakdownChart, c.breakdown) << c.name;
  }
}

TEST(DashboardPresentation, PreviousAndNextFollowTheSnapshotsNavigationFlags) {
  for (bool backward : {false, true}) {
    for (bool forward : {false, true}) {
      AnalyticsPeriodSnapshot s = period(0, 0, 0);
      s.canNavigateBackward = backward;
      s.canNavigateForward = forward;
      const DashboardPresentation p = DashboardPresentation::make(s);
      EXPECT_EQ(p.previousEnabled, backward);
      EXPECT_EQ(p.nextEnabled, forward);
    }
  }
}

// ---- sources ---------------------------------------------------------------------------------

std::vector<SourceDisplayStat> numberedStats(int count) {
  std::vector<SourceDisplayStat> stats;
  for (int i = 1; i <= count; ++i) stats.push_back({"source " + std::to_string(i), 10.0 * i, S::focused});
  return stats;
}

TEST(DashboardSourceRows, ALongListFoldsItsTailIntoOneMoreRowUnlessAllAreShown) {
  struct Case {
    int count;
    std::size_t limit;
    bool showsAll;
    std::size_t ownRows;
    std::optional<std::string> aggregate;
    double aggregateSeconds;
  };
  const Case cases[] = {
      {0, 6, false, 0, std::nullopt, 0},  {6, 6, false, 6, std::nullopt, 0},
      {7, 6, false, 6, "More (1)", 70},   {10, 6, false, 6, "More (4)", 70 + 80 + 90 + 100},
      {15, 0, true, 15, std::nullopt, 0}, {3, 0, false, 0, "More (3)", 60},
  };
  for (const Case& c : cases) {
    const std::vector<SourceBreakdownRowModel> rows = sourceRows(numberedStats(c.count), c.limit, c.showsAll);
    const std::size_t expected = c.ownRows + (c.aggregate ? 1 : 0);
    ASSERT_EQ(rows.size(), expected) << c.count << " sources, limit " << c.limit;
    for (std::size_t i = 0; i < c.ownRows; ++i) {
      EXPECT_EQ(rows[i].name, "source " + std::to_string(i + 1));
      EXPECT_EQ(rows[i].dominantState, S::focused);
      EXPECT_FALSE(rows[i].isAggregate);
    }
    if (c.aggregate) {
      EXPECT_EQ(rows.back().name, *c.aggregate);
      EXPECT_DOUBLE_EQ(rows.back().seconds, c.aggregateSeconds);
      EXPECT_EQ(rows.back().dominantState, std::nullopt);
      EXPECT_TRUE(rows.back().isAggregate);
    }
    for (const SourceBreakdownRowModel& row : rows) {
      EXPECT_FALSE(row.ruleTarget.has_value());
      EXPECT_FALSE(row.showsRuleEditor);
    }
  }
}

TEST(DashboardSourceRows, TabsAreCreatedFromTheirExactRawValues) {
  EXPECT_EQ(sourceCardTabFromRawValue("apps"), SourceCardTab::apps);
  EXPECT_EQ(sourceCardTabFromRawValue("distractions"), SourceCardTab::distractions);
  EXPECT_EQ(sourceCardTabFromRawValue("Apps"), std::nullopt);
  EXPECT_EQ(sourceCardTabFromRawValue(" apps"), std::nullopt);
  EXPECT_EQ(sessionSourceTabFromRawValue("websites"), SessionSourceTab::websites);
  EXPECT_EQ(sessionSourceTabFromRawValue("distractions"), std::nullopt);
  std::vector<std::string_view> titles;
  for (SourceCardTab tab : allSourceCardTabs()) titles.push_back(title(tab));
  EXPECT_EQ(titles, (std::vector<std::string_view>{"Apps", "Websites", "Distractions"}));
}

AnalyticsPeriodSnapshot sourcedPeriod() {
  AnalyticsPeriodSnapshot s = period(600, 0.5, 1);
  for (int i = 1; i <= 7; ++i)
    s.appSources.push_back({"App " + std::to_string(i), 100.0 * i, {.focused = 10, .phone = 1.0 * i * 3}, {}});
  s.websiteSources = {{"example.com", 50, {}, {}}};
  s.distractionSources = {{"reddit.com", 40}, {"Phone", 20}};
  return s;
}

TEST(DashboardSourceRows, TheSourcesCardListsTheTabsSourcesWithTheirDominantStatesAndTotal) {
  const AnalyticsPeriodSnapshot s = sourcedPeriod();
  const DashboardSourcesPresentation apps = DashboardSourcesPresentation::make(s, SourceCardTab::apps);
  ASSERT_EQ(apps.rows.size(), 7U);
  EXPECT_EQ(apps.rows[0].dominantState, S::focused) << "10 s focused beat 3 s phone";
  EXPECT_EQ(apps.rows[3].dominantState, S::phoneDistraction) << "12 s phone beat 10 s focused";
  EXPECT_EQ(apps.rows[6].name, "More (1)");
  EXPECT_DOUBLE_EQ(apps.rows[6].seconds, 700);
  EXPECT_DOUBLE_EQ(apps.totalSeconds, 2800) << "the folded source counts in the total";
  EXPECT_FALSE(apps.sessionBreakdownEnabled);

  const DashboardSourcesPresentation websites = DashboardSourcesPresentation::make(s, SourceCardTab::websites);
  ASSERT_EQ(websites.rows.size(), 1U);
  EXPECT_EQ(websites.rows[0].dominantState, std::nullopt) << "an all-zero breakdown has no dominant state";

  const DashboardSourcesPresentation distractions = DashboardSourcesPresentation::make(s, SourceCardTab::distractions);
  ASSERT_EQ(distractions.rows.size(), 2U);
  EXPECT_EQ(distractions.rows[0].dominantState, std::nullopt);

  const AnalyticsPeriodSnapshot none = period(0, 0, 0);
  EXPECT_EQ(DashboardSourcesPresentation::make(none, SourceCardTab::apps).emptyText, "No app data yet.");
  EXPECT_EQ(DashboardSourcesPresentation::make(none, SourceCardTab::websites).emptyText, "No website data yet.");
  EXPECT_EQ(DashboardSourcesPresentation::make(none, SourceCardTab::distractions).emptyText,
            "No distraction data yet.");
}

SessionUsageSnapshot usage(const std::string& id, std::optional<std::string> goal, Date start) {
  SessionUsageSnapshot u;
  u.session.id = id;
  u.session.goalText = std::move(goal);
  u.session.startedAt = start;
  return u;
}

TEST(SessionBreakdownSheet, TheShownSessionIsTheEarlierChoiceElseTheCurrentElseTheFirst) {
  AnalyticsPeriodSnapshot s = period(600, 0.5, 1);
  s.sessionUsageSnapshots = {usage("A", "Essay", kMarch1), usage("B", std::nullopt, kMarch1 + 3600),
                             usage("C", "Reading", kMarch1 + 7200)};
  FocusSessionRecord current;
  current.id = "B";
  FocusSessionRecord elsewhere;
  elsewhere.id = "Z";
  struct Case {
    const char* name;
    std::optional<std::string> selected;
    std::optional<FocusSessionRecord> current;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"still listed choice", "C", current, "C"},
      {"choice gone, current listed", "gone", current, "B"},
      {"no choice, current listed", std::nullopt, current, "B"},
      {"current not listed", std::nullopt, elsewhere, "A"},
      {"nothing", std::nullopt, std::nullopt, "A"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SessionBreakdownSheetPresentation::resolvedSessionUsageID(s, c.selected, c.current), c.expected)
        << c.name;
  EXPECT_EQ(SessionBreakdownSheetPresentation::resolvedSessionUsageID(period(0, 0, 0), "A", current), std::nullopt);
}

TEST(SessionBreakdownSheet, ListsEverySourceOfTheChosenSessionAndTab) {
  AnalyticsPeriodSnapshot s = period(600, 0.5, 1);
  s.title = "March 2026";
  s.detail = "Mar 1 – 31";
  SessionUsageSnapshot essay = usage("A", "  Essay ", kMarch1 + 9 * kDaySeconds + 9 * 3600);
  for (int i = 0; i < 15; ++i) essay.appSources.push_back({"App " + std::to_string(i), 60, {.neutral = 60}, {}});
  s.sessionUsageSnapshots = {essay, usage("B", std::nullopt, kMarch1 + 3600)};

  const auto apps =
      SessionBreakdownSheetPresentation::make(s, std::nullopt, std::nullopt, SessionSourceTab::apps, kEnglishUtc);
  EXPECT_FALSE(apps.isEmpty);
  EXPECT_EQ(apps.cardTitle, "Essay \u00b7 9:00\u202fAM");
  EXPECT_EQ(apps.cardSubtitle, "Only the portion inside march 2026 is counted.");
  EXPECT_EQ(apps.dateLine, "Mar 10, 2026");
  EXPECT_EQ(apps.detailLine, "Mar 1 – 31");
  EXPECT_EQ(apps.selectedID, "A");
  ASSERT_EQ(apps.choices.size(), 2U);
  EXPECT_EQ(apps.choices[1].title, "Focus Session \u00b7 1:00\u202fAM");
  ASSERT_EQ(apps.rows.size(), 15U) << "no More row in the sheet";
  EXPECT_EQ(apps.rows[0].dominantState, S::neutral);
  EXPECT_DOUBLE_EQ(apps.totalSeconds, 900);

  const auto websites =
      SessionBreakdownSheetPresentation::make(s, "A", std::nullopt, SessionSourceTab::websites, kEnglishUtc);
  EXPECT_TRUE(websites.rows.empty());
  EXPECT_EQ(websites.emptyText, "No website data yet for this session.");

  const auto empty =
      SessionBreakdownSheetPresentation::make(period(0, 0, 0), "A", std::nullopt, SessionSourceTab::apps, kEnglishUtc);
  EXPECT_TRUE(empty.isEmpty);
  EXPECT_EQ(empty.cardTitle, "Session Breakdown");
  EXPECT_EQ(empty.dateLine, "Mar 9 – 15");
  EXPECT_EQ(empty.selectedID, "");
  EXPECT_EQ(empty.emptyText, "No app data yet for this session.");
}

// ---- reliability and records -----------------------------------------------------------------

TEST(DashboardReliability, TileColoursFollowTheirOwnSignalsAndTelemetrySaysWhetherItIsConfigured) {
  ReliabilityFacts facts;
  facts.cameraStatusTitle = "Ready";
  facts.browserStatusTitle = "Waiting";
  facts.notificationStatusTitle = "Allowed";
  facts.telemetryStatusDetail = "Off";
  const auto colours = [](const std::vector<ReliabilityTile>& tiles) {
    std::vector<NamedColor> result;
    for (const ReliabilityTile& tile : tiles) result.push_back(tile.valueColor);
    return result;
  };
  std::vector<ReliabilityTile> tiles = reliabilityTiles(facts);
  ASSERT_EQ(tiles.size(), 4U);
  EXPECT_EQ(tiles[0].label, "Camera");
  EXPECT_EQ(tiles[1].label, "Browser Extension");
  EXPECT_EQ(tiles[2].label, "Notifications");
  EXPECT_EQ(tiles[3].label, "Telemetry");
  EXPECT_EQ(tiles[0].value, "Ready");
  EXPECT_EQ(tiles[3].value, "Not Configured");
  EXPECT_EQ(colours(tiles), (std::vector<C>{C::secondary, C::secondary, C::secondary, C::secondary}));

  for (CameraHealth health : {CameraHealth::confidenceLow, CameraHealth::inferenceError, CameraHealth::unavailable,
                              CameraHealth::permissionDenied}) {
    facts.liveCameraHealth = health;
    EXPECT_EQ(reliabilityTiles(facts)[0].valueColor, C::secondary);
  }
  facts.liveCameraHealth = CameraHealth::ok;
  facts.lastBrowserExtensionMessageAt = 1;  // long ago still counts
  facts.notificationPermission = NotificationPermissionState::provisional;
  facts.telemetryEnabled = true;  // green even while not configured
  tiles = reliabilityTiles(facts);
  EXPECT_EQ(colours(tiles), (std::vector<C>{C::green, C::green, C::secondary, C::green}));
  EXPECT_EQ(tiles[3].value, "Not Configured");

  facts.notificationPermission = NotificationPermissionState::authorized;
  facts.telemetryProviderEnabled = true;
  facts.telemetryConfigured = true;
  EXPECT_EQ(reliabilityTiles(facts)[2].valueColor, C::green);
  EXPECT_EQ(reliabilityTiles(facts)[3].value, "Enabled");
  facts.telemetryEnabled = false;
  EXPECT_EQ(reliabilityTiles(facts)[3].value, "Disabled");
  EXPECT_EQ(reliabilityTiles(facts)[3].valueColor, C::secondary);
}

SessionSnapshot record(SessionBreakdown breakdown, std::optional<std::string> primary = std::nullopt) {
  SessionSnapshot s;
  s.session.id = "R";
  s.session.goalText = "Chapter 4";
  s.session.startedAt = kMarch1 + 9 * kDaySeconds + 9 * 3600;
  s.breakdown = breakdown;
  s.primarySource = std::move(primary);
  return s;
}

TEST(DashboardRecord, OutcomeHeadlineAndPrimaryLineFollowTheKindAndTheSession) {
  using Record = DashboardRecordKind;
  struct Case {
    const char* name;
    SessionSnapshot snapshot;
    Record kind;
    std::string outcome;
    std::string outcomeSymbol;
    std::string label;
    std::string value;
    std::string caption;
    std::string primary;
    std::string primarySymbol;
  };
  const Case cases[] = {
      {"clean best", record({.focused = 1800, .neutral = 600}), Record::best, "Clean run with no interruptions",
       "checkmark.circle.fill", "Focused Time", "00:30:00", "75% focus rate",
       "No dominant distraction source broke this session.", "checkmark.shield.fill"},
      {"interrupted best", record({.focused = 900, .digital = 100, .interruptions = 3}, "reddit.com"), Record::best,
       "3 interruptions across the session", "bolt.fill", "Focused Time", "00:15:00", "90% focus rate",
       "Primary distraction: reddit.com.", "sparkles"},
      {"one interruption", record({.focused = 60, .interruptions = 1}), Record::best,
       "1 interruptions across the session", "bolt.fill", "Focused Time", "00:01:00", "100% focus rate",
       "No dominant distraction source broke this session.", "checkmark.shield.fill"},
      {"longest", record({.focused = 2400, .interruptions = 5}), Record::longestUninterrupted,
       "No interruptions from start to finish", "checkmark.circle.fill", "Uninterrupted Focus", "00:40:00",
       "0 interruptions", "No dominant distraction source broke this session.", "checkmark.shield.fill"},
      {"worst without distraction", record({.focused = 60, .neutral = 300, .unknown = 40}), Record::worst,
       "No distraction time landed in this session", "xmark.circle.fill", "Distracted Time", "00:00:00",
       "15% focus rate", "No single distraction dominated, but focus never settled.", "exclamationmark.bubble.fill"},
      {"worst only away", record({.away = 125}), Record::worst, "00:02:05 lost to distractions",
       "exclamationmark.triangle.fill", "Distracted Time", "00:02:05", "0% focus rate",
       "No single distraction dominated, but focus never settled.", "exclamationmark.bubble.fill"},
      {"worst with a source", record({.attention = 10, .phone = 20, .digital = 30, .away = 40}, "Phone"), Record::worst,
       "00:01:40 lost to distractions", "exclamationmark.triangle.fill", "Distracted Time", "00:01:40", "0% focus rate",
       "Primary distraction: Phone.", "sparkles"},
      {"nothing tracked", record({.setup = 90}), Record::best, "Clean run with no interruptions",
       "checkmark.circle.fill", "Focused Time", "00:00:00", "0% focus rate",
       "No dominant distraction source broke this session.", "checkmark.shield.fill"},
  };
  for (const Case& c : cases) {
    const DashboardRecordPresentation p = DashboardRecordPresentation::make(c.snapshot, c.kind, kEnglishUtc);
    EXPECT_EQ(p.outcomeText, c.outcome) << c.name;
    EXPECT_EQ(p.outcomeSymbol, c.outcomeSymbol) << c.name;
    EXPECT_EQ(p.headlineLabel, c.label) << c.name;
    EXPECT_EQ(p.headlineValue, c.value) << c.name;
    EXPECT_EQ(p.headlineCaption, c.caption) << c.name;
    EXPECT_EQ(p.primaryLine, c.primary) << c.name;
    EXPECT_EQ(p.primarySymbol, c.primarySymbol) << c.name;
  }
}

TEST(DashboardRecord, BadgesFactsAndTheShareControlBelongToTheirKind) {
  const SessionSnapshot s = record({.focused = -30, .phone = 45, .digital = 75, .setup = 600, .interruptions = 2});
  const DashboardRecordPresentation best = DashboardRecordPresentation::make(s, DashboardRecordKind::best, kEnglishUtc);
  EXPECT_EQ(best.badgeText, "All-time best");
  EXPECT_EQ(best.badgeSymbol, "trophy.fill");
  EXPECT_EQ(best.accent, NamedColor::green);
  EXPECT_EQ(best.sessionTitle, "Chapter 4 \u00b7 9:00\u202fAM");
  EXPECT_EQ(best.startDate, "Mar 10, 2026");
  EXPECT_EQ(best.facts,
            (std::vector<DashboardRecordFact>{
                {"Focused", "00:00:00"}, {"Digital", "00:01:15"}, {"Phone", "00:00:45"}, {"Interruptions", "2"}}));
  EXPECT_TRUE(best.showsShare);
  EXPECT_FALSE(best.shareText.empty());

  const auto longest = DashboardRecordPresentation::make(s, DashboardRecordKind::longestUninterrupted, kEnglishUtc);
  EXPECT_EQ(longest.badgeText, "Longest uninterrupted");
  EXPECT_EQ(longest.badgeSymbol, "bolt.shield.fill");
  EXPECT_EQ(longest.accent, NamedColor::mint);
  EXPECT_EQ(longest.facts[3].value, "2") << "the tile shows the session's own count";
  EXPECT_FALSE(longest.showsShare);

  const auto worst = DashboardRecordPresentation::make(s, DashboardRecordKind::worst, kEnglishUtc);
  EXPECT_EQ(worst.badgeText, "All-time worst");
  EXPECT_EQ(worst.badgeSymbol, "tornado");
  EXPECT_EQ(worst.accent, NamedColor::orange);
  EXPECT_FALSE(worst.showsShare);
}

TEST(DashboardRecord, EachCardHasItsTitleAndTheSentenceThatUnlocksIt) {
  using Record = DashboardRecordKind;
  EXPECT_EQ(dashboardRecordCard(Record::best).title, "All-Time Best");
  EXPECT_EQ(dashboardRecordCard(Record::best).emptyText,
            "Finish a completed session with some focused time to unlock your all-time best.");
  EXPECT_EQ(dashboardRecordCard(Record::longestUninterrupted).title, "Longest Uninterrupted");
  EXPECT_EQ(dashboardRecordCard(Record::longestUninterrupted).emptyText,
            "Finish a clean session with no interruptions to unlock this record.");
  EXPECT_EQ(dashboardRecordCard(Record::worst).subtitle, "Your completed session with the most distraction time.");
  EXPECT_EQ(dashboardRecordCard(Record::worst).emptyText,
            "Finish a completed session with distraction time to see your roughest result.");
}

}  // namespace
}  // namespace lanternmoss::test
