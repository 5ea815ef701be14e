#pragma once

namespace lanternmoss {

// A point in time: seconds since 1970-01-01 00:00:00 UTC, with sub-second precision.
using Date = double;

// Seconds between 1970-01-01 and 2001-01-01 (UTC); the store's JSON writes dates
// relative to the later one.
inline constexpr double kReferenceDateOffset = 978307200.0;

constexpr double toReferenceSeconds(Date date) { return date - kReferenceDateOffset; }
constexpr Date fromReferenceSeconds(double seconds) { return seconds + kReferenceDateOffset; }

}  // namespace lanternmoss
