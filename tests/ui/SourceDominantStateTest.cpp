// The dominant state of a source's breakdown: the largest state, the earlier one on a tie,
// none when nothing is above zero.

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "ui/presenters/SourceDominantState.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;

TEST(SourceDominantState, TheLargestStateWinsAndAnEarlierOneKeepsATie) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    UsageSourceStateBreakdown breakdown;
    std::optional<S> expected;
  };
  const Case cases[] = {
      {"focus ties neutral", {.focused = 30, .neutral = 30}, S::focused},
      {"neutral ties unknown", {.neutral = 30, .unknown = 30}, S::neutral},
      {"phone beats focus", {.focused = 10, .phone = 40}, S::phoneDistraction},
      {"digital ties phone", {.phone = 20, .digital = 20}, S::digitalDistraction},
      {"attention ties digital", {.attention = 5, .digital = 5}, S::attentionRequired},
      {"unknown alone", {.unknown = 0.5}, S::unknown},
      {"all zero", {}, std::nullopt},
      {"all negative", {.focused = -3, .neutral = -1}, std::nullopt},
      {"not a number", {.focused = nan}, std::nullopt},
      {"a number after zeros",
       {.focused = 0, .neutral = 0, .attention = 0, .phone = 0, .digital = 0, .unknown = 1},
       S::unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(dominantState(c.breakdown), c.expected) << c.name;
}

}  // namespace
}  // namespace lanternmoss::test
