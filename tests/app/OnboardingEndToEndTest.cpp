// The first-open onboarding in the lanternmoss program itself, on a fresh profile of the
// test's own: shown over the main window at the first start, closed with its button, stored,
// and not shown again at the next start.

#include <gtest/gtest.h>

#include "tests/app/ShellDriver.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

bool showsOnboarding(const Json& dump) { return widget(dump, "mainWindow", "onboardingContinueButton") != nullptr; }

TEST(OnboardingEndToEnd, AFreshProfileIsGreetedOnceAndTheButtonEndsTheGreetingForGood) {
  ShellDesktop desktop;
  {
    RunningShell shell;
    const Json greeted = dumpUntil(showsOnboarding);
    ASSERT_TRUE(showsOnboarding(greeted)) << writeJson(greeted);
    EXPECT_EQ(textOf(greeted, "mainWindow", "onboardingTitle"), "Welcome to Lanternmoss");
    EXPECT_EQ(textOf(greeted, "mainWindow", "onboardingContinueButton"), "Got it");
    EXPECT_EQ(textOf(greeted, "mainWindow", "onboardingContinueButton", "accessibleName"), "Got it");
    const Json& sheet = (*widget(greeted, "mainWindow", "firstOpenOnboardingSheet"))["geometry"];
    EXPECT_EQ(sheet["width"], 780);
    EXPECT_EQ(textOf(greeted, "mainWindow", "firstOpenOnboardingSheet", "accessibleName"), "Welcome to Lanternmoss");
    EXPECT_TRUE(
        sqlite3ToolRows(desktop.folders.database(),
                        "SELECT value_json FROM app_settings WHERE key = 'first_open_onboarding_completed_version'")
            .empty());

    // Escape leaves it where it is.
    ASSERT_EQ(hook({"key", "Escape"}).exitStatus, 0);
    EXPECT_TRUE(showsOnboarding(dumpUI()));

    ASSERT_EQ(hook({"click", "onboardingContinueButton"}).exitStatus, 0);
    const Json closed = dumpUntil([](const Json& dump) { return !showsOnboarding(dump); });
    EXPECT_FALSE(showsOnboarding(closed)) << writeJson(closed);
    EXPECT_EQ(widget(closed, "mainWindow", "firstOpenOnboardingSheet"), nullptr);
    EXPECT_EQ(
        sqlite3ToolRows(desktop.folders.database(),
                        "SELECT value_json FROM app_settings WHERE key = 'first_open_onboarding_completed_version'"),
        Json::parse(R"([{"value_json":"2026_03_app_v1"}])"));

    ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
    EXPECT_EQ(shell.process->wait(), 0);
  }

  // The next start goes straight to the home screen.
  RunningShell again;
  const Json home = dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); });
  ASSERT_TRUE(hasTitle(home, "Home")) << writeJson(home);
  // The sheet would have come with the first screen.
  EXPECT_FALSE(showsOnboarding(home));
  EXPECT_FALSE(showsOnboarding(dumpUI()));
  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(again.process->wait(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
