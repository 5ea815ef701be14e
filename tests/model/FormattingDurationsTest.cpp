#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/FormattingDurations.hpp"

namespace lanternmoss {
namespace {

struct DurationCase {
  double seconds;
  std::optional<std::string> elapsed;
  std::optional<std::string> compact;
};

TEST(FormattingDurations, WritesPositionalHoursMinutesAndSeconds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<DurationCase> cases = {
      {0, "00:00:00", "00:00"},
      {5, "00:00:05", "00:05"},
      {65, "00:01:05", "01:05"},
      {3599, "00:59:59", "59:59"},
      {3600, "01:00:00", "01:00:00"},
      {3700, "01:01:40", "01:01:40"},
      {359999, "99:59:59", "99:59:59"},
      {360000, "100:00:00", "100:00:00"},  // hours grow beyond two digits
      {59.999, "00:00:59", "00:59"},       // a fraction is cut off, as a clock shows it
      {-0.5, "00:00:00", "00:00"},
      {-65, "-00:01:05", "-01:05"},
      {9.2e18, "2555555555555555:33:20", "2555555555555555:33:20"},
      {1e19, std::nullopt, std::nullopt},
      {nan, std::nullopt, std::nullopt},
      {inf, std::nullopt, std::nullopt},
      {-inf, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(elapsedDurationFormatter.string(c.seconds), c.elapsed) << c.seconds;
    EXPECT_EQ(compactDurationFormatter.string(c.seconds), c.compact) << c.seconds;
  }
}

TEST(FormattingDurations, TheScreensClockTextShowsNegativeAsZeroAndNothingAsTwoZeroUnits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(clockDurationText(2530), "00:42:10");
  EXPECT_EQ(clockDurationText(-65), "00:00:00");
  EXPECT_EQ(clockDurationText(1e19), "00:00");
  EXPECT_EQ(clockDurationText(std::numeric_limits<double>::infinity()), "00:00");
  // NaN is no duration at all: taken as 0 like a negative one.
  EXPECT_EQ(clockDurationText(nan), "00:00:00");
}

}  // namespace
}  // namespace lanternmoss
