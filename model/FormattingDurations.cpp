#include "model/FormattingDurations.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lanternmoss {

std::optional<std::string> PositionalDurationFormatter::string(double seconds) const {
  // 2^63: the magnitude must fit a signed 64-bit count.
  if (!std::isfinite(seconds) || std::fabs(seconds) >= 9223372036854775808.0) return std::nullopt;
  const auto whole = static_cast<std::int64_t>(std::trunc(seconds));
  const auto magnitude = static_cast<std::uint64_t>(whole < 0 ? -whole : whole);
  const std::uint64_t hours = magnitude / 3600;
  const std::uint64_t minutes = magnitude / 60 % 60;
  const std::uint64_t secs = magnitude % 60;
  const char* sign = whole < 0 ? "-" : "";
  if (zeroUnits_ == ZeroUnits::leadingDropped && hours == 0) return fmt::format("{}{:02}:{:02}", sign, minutes, secs);
  return fmt::format("{}{:02}:{:02}:{:02}", sign, hours, minutes, secs);
}

std::string clockDurationText(double seconds) {
  return elapsedDurationFormatter.string(std::max(0.0, seconds)).value_or("00:00");
}

}  // namespace lanternmoss
