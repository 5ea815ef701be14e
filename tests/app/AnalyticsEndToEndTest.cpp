// The analytics screen of the real program on a desktop of the test's own: on a generated month
// of sessions its month view shows what the analytics builder computes from the same file, and
// on an empty profile the sources and record cards show their texts for missing data.

#include <gtest/gtest.h>

#include <string>

#include "model/FormattingSessionTexts.hpp"
#include "model/Json.hpp"
#include "platform/Clock.hpp"
#include "platform/SystemLocale.hpp"
#include "storage/BucketStore.hpp"
#include "support/DataGenerator.hpp"
#include "tests/app/ShellDriver.hpp"
#include "ui/presenters/DashboardPresentation.hpp"

namespace lanternmoss::test {
namespace {

// Opens the analytics destination and waits until its refresh on appearance has drawn.
Json openAnalytics() {
  const Json shell = dumpUntil([](const Json& dump) { return widget(dump, "mainWindow", "sidebar.analytics"); });
  EXPECT_TRUE(widget(shell, "mainWindow", "sidebar.analytics")) << writeJson(shell);
  EXPECT_EQ(hook({"click", "sidebar.analytics"}).exitStatus, 0);
  return dumpUntil([](const Json& dump) { return mainText(dump, "analyticsPeriodTitle") == "Today"; });
}

TEST(AnalyticsEndToEnd, TheMonthOfAGeneratedProfileShowsTheBuildersFigures) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  {
    SystemClock clock;
    BucketStore store(desktop.folders.database().string(), clock);
    ASSERT_GT(generated::storeRecentMonth(store, clock.now(), systemLocaleContext()), 20u);
  }
  RunningShell shell;
  const Json day = openAnalytics();
  ASSERT_EQ(mainText(day, "analyticsPeriodTitle"), "Today") << writeJson(day);
  ASSERT_EQ(hook({"click", "analyticsRange.month"}).exitStatus, 0);

  // The same month, built from the same file.
  const AnalyticsPeriodSnapshot expected = storedPeriodSnapshot(desktop, AnalyticsPeriod::month, SystemClock().now());
  ASSERT_GT(expected.focusedSeconds, 0);
  const DashboardPresentation presented = DashboardPresentation::make(expected);

  const Json shown =
      dumpUntil([&](const Json& dump) { return mainText(dump, "analyticsPeriodTitle") == expected.title; });
  ASSERT_EQ(mainText(shown, "analyticsPeriodTitle"), expected.title) << writeJson(shown);
  EXPECT_EQ(mainText(shown, "analyticsPeriodDetail"), expected.detail);
  EXPECT_EQ(mainText(shown, "analyticsTileValue.Focused"), presented.tiles[0].value);
  EXPECT_EQ(mainText(shown, "analyticsTileValue.Focus Rate"), percentText(expected.focusRate));
  EXPECT_EQ(mainText(shown, "analyticsTileValue.Interruptions"), std::to_string(expected.interruptions));
  EXPECT_EQ(mainText(shown, "analyticsHeadline"), presented.headline);
  EXPECT_EQ(mainText(shown, "analyticsSummary"), presented.summaryLine);
  EXPECT_TRUE(widget(shown, "mainWindow", "focusTrendChart"));
  EXPECT_TRUE(widget(shown, "mainWindow", "dailyBreakdownChart"));
  EXPECT_FALSE((*widget(shown, "mainWindow", "analyticsNext"))["enabled"].get<bool>());
  EXPECT_TRUE((*widget(shown, "mainWindow", "sessionBreakdownButton"))["enabled"].get<bool>());
  // The picker's segments carry their titles as accessible names.
  EXPECT_EQ(mainText(shown, "analyticsRange", "accessibleName"), "Analytics Range");
  EXPECT_EQ(mainText(shown, "analyticsRange.month", "accessibleName"), "Month");

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

TEST(AnalyticsEndToEnd, AnEmptyProfileShowsTheSourcesAndRecordsTextsForMissingData) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  RunningShell shell;
  const Json shown = openAnalytics();
  ASSERT_EQ(mainText(shown, "analyticsPeriodTitle"), "Today") << writeJson(shown);
  EXPECT_EQ(mainText(shown, "analyticsHeadline"), "Today is waiting for more sessions.");
  // Today has its one day point but no tracked time: each chart card says so instead of
  // drawing a flat zero.
  EXPECT_FALSE(widget(shown, "mainWindow", "focusTrendChart"));
  EXPECT_FALSE(widget(shown, "mainWindow", "dailyBreakdownChart"));
  EXPECT_EQ(mainText(shown, "focusTrendEmpty"), "No chart data yet.");
  EXPECT_EQ(mainText(shown, "breakdownEmpty"), "No breakdown data yet.");
  EXPECT_EQ(mainText(shown, "sourcesEmpty"), "No app data yet.");
  EXPECT_EQ(mainText(shown, "recordEmpty.best"),
            "Finish a completed session with some focused time to unlock your all-time best.");
  EXPECT_EQ(mainText(shown, "recordEmpty.longestUninterrupted"),
            "Finish a clean session with no interruptions to unlock this record.");
  EXPECT_EQ(mainText(shown, "recordEmpty.worst"),
            "Finish a completed session with distraction time to see your roughest result.");
  EXPECT_EQ(mainText(shown, "analyticsTileValue.Focused"), "00:00:00");
  EXPECT_FALSE((*widget(shown, "mainWindow", "sessionBreakdownButton"))["enabled"].get<bool>());

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
