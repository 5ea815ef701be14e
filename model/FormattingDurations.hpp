#pragma once

#include <optional>
#include <string>

namespace lanternmoss {

// Writes a number of seconds as hours, minutes and seconds joined by colons, each field two
// digits wide (hours may grow wider). A fractional second is cut off, as a running clock shows it.
class PositionalDurationFormatter {
 public:
  enum class ZeroUnits {
    padded,          // 65 s -> "00:01:05"
    leadingDropped,  // 65 s -> "01:05", 3700 s -> "01:01:40"; minutes and seconds always stay
  };

  constexpr explicit PositionalDurationFormatter(ZeroUnits zeroUnits) : zeroUnits_(zeroUnits) {}

  // Nothing for a non-finite duration or one beyond 64-bit seconds. A negative duration is
  // written with a leading "-".
  std::optional<std::string> string(double seconds) const;

 private:
  ZeroUnits zeroUnits_;
};

inline constexpr PositionalDurationFormatter elapsedDurationFormatter{PositionalDurationFormatter::ZeroUnits::padded};
inline constexpr PositionalDurationFormatter compactDurationFormatter{
    PositionalDurationFormatter::ZeroUnits::leadingDropped};

// A duration as the screens show one: padded positional units, a negative duration as 0, and
// "00:00" where the formatter gives nothing.
std::string clockDurationText(double seconds);

}  // namespace lanternmoss
