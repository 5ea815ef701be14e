#include "model/FormattingDurations.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace lanternmoss {

std::optional<std::string> PositionalDurationFormatter::string(double seconds) const {
  // 2^63: the magnitude must fit a signed 64-bit count.
  if (!std::isfinite(seconds) || std::fabs(seconds) >= 9223372036854775808.0) return std::nullopt;
  const auto whole = static_cast<std::int64_t>(std::trunc(seconds));
  const auto magnitude = static_cast<std::uint64_t>(whole < 0 ? -whole : whole);
  const std::uint64_t hours = magnitude / 3600;
  const std::uint64_t minutes = magnitude / 60 % 60;
  const std::uint64_t secs = magnitude % 60;
  // Written by hand: a running session's clocks ask for it several times a second.
  std::string text = whole < 0 ? "-" : "";
  const auto twoDigitsAtLeast = [&text](std::uint64_t value) {
    if (value < 10) text += '0';
    text += std::to_string(value);
  };
  if (zeroUnits_ != ZeroUnits::leadingDropped || hours != 0) {
    twoDigitsAtLeast(hours);
    text += ':';
  }
  twoDigitsAtLeast(minutes);
  text += ':';
  twoDigitsAtLeast(secs);
  return text;
}

std::string clockDurationText(double seconds) {
  return elapsedDurationFormatter.string(std::max(0.0, seconds)).value_or("00:00");
}

}  // namespace lanternmoss
