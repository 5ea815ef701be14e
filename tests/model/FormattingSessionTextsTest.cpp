#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/FormattingSessionTexts.hpp"

namespace lanternmoss {
namespace {

TEST(FormattingSessionTexts, PercentRoundsHalvesAwayFromZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<double, std::string>> cases = {
      {0.425, "43%"},
      {0, "0%"},
      {1, "100%"},
      {0.125, "13%"},  // printf's "%.0f" would give 12
      {0.994, "99%"},
      {0.995, "100%"},
      {-0.025, "-3%"},
      {-0.004, "0%"},
      {1.5, "150%"},
      {nan, "0%"},
      {inf, "9223372036854775807%"},
      {-inf, "-9223372036854775808%"},
  };
  for (const auto& [fraction, expected] : cases) EXPECT_EQ(percentText(fraction), expected) << fraction;
}

TEST(FormattingSessionTexts, MinutesRoundHalvesAwayFromZero) {
  const std::vector<std::pair<double, std::string>> cases = {
      {89, "1m"}, {90, "2m"}, {0, "0m"}, {29.9, "0m"}, {30, "1m"}, {1500, "25m"}, {-90, "-2m"}, {150, "3m"},
  };
  for (const auto& [seconds, expected] : cases) EXPECT_EQ(minutesText(seconds), expected) << seconds;
}

TEST(FormattingSessionTexts, SessionTitleIsTheTrimmedGoalOrTheDefaultWithTheShortTime) {
  const auto english = LocaleContext::make("en_US", "Europe/Berlin");
  const auto german = LocaleContext::make("de_DE", "Europe/Berlin");
  const Date start = 1714551900;  // 2024-05-01 08:25 UTC, 10:25 in Berlin
  struct Case {
    std::optional<std::string> goal;
    const LocaleContext& context;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, english, "Focus Session \u00B7 10:25\u202FAM"},
      {std::nullopt, german, "Focus Session \u00B7 10:25"},
      {"", german, "Focus Session \u00B7 10:25"},
      {" \t\n ", german, "Focus Session \u00B7 10:25"},
      {"  Essay draft\n", german, "Essay draft \u00B7 10:25"},
      {"Kapitel 3 · Übungen", english, "Kapitel 3 · Übungen \u00B7 10:25\u202FAM"},
  };
  for (const auto& c : cases) EXPECT_EQ(sessionTitle(c.goal, start, c.context), c.expected);
}

SessionSnapshot snapshotWith(SessionBreakdown breakdown) {
  SessionSnapshot snapshot;
  snapshot.session.id = "0D6A7C1E-5B1F-4C4B-9D52-3C1B2E7A9F10";
  snapshot.breakdown = breakdown;
  return snapshot;
}

TEST(FormattingSessionTexts, ShareSummaryHasThreeLines) {
  const std::string closing = "\n\nLanternmoss measures real focus time, session by session, on this computer.";
  struct Case {
    const char* what;
    SessionBreakdown breakdown;
    std::string firstLine;
  };
  const std::vector<Case> cases = {
      {"hours shown, rate rounded up at the half",
       {.focused = 3700, .neutral = 300, .interruptions = 1},
       "01:01:40 of real focus. 1 interruption. 93% focus."},
      {"nothing tracked", {}, "00:00 of real focus. 0 interruptions. 0% focus."},
      {"under an hour",
       {.focused = 65, .phone = 65, .interruptions = 2},
       "01:05 of real focus. 2 interruptions. 50% focus."},
      {"negative focus shows as zero but counts in the rate",
       {.focused = -30, .neutral = 90},
       "00:00 of real focus. 0 interruptions. -50% focus."},
      {"setup time is not tracked",
       {.focused = 60, .setup = 1000},
       "01:00 of real focus. 0 interruptions. 100% focus."},
      {"every tracked family counts",
       {.focused = 10, .neutral = 10, .attention = 10, .phone = 10, .digital = 10, .away = 10, .unknown = 40},
       "00:10 of real focus. 0 interruptions. 10% focus."},
      {"fraction of a second cut off", {.focused = 59.9}, "00:59 of real focus. 0 interruptions. 100% focus."},
  };
  for (const auto& c : cases) EXPECT_EQ(shareSummaryText(snapshotWith(c.breakdown)), c.firstLine + closing) << c.what;
}

}  // namespace
}  // namespace lanternmoss
