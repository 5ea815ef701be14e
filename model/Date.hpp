#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lanternmoss {

// A point in time: seconds since 1970-01-01 00:00:00 UTC, with sub-second precision.
using Date = double;

// Seconds between 1970-01-01 and 2001-01-01 (UTC); the store's JSON writes dates
// relative to the later one.
inline constexpr double kReferenceDateOffset = 978307200.0;

constexpr double toReferenceSeconds(Date date) { return date - kReferenceDateOffset; }
constexpr Date fromReferenceSeconds(double seconds) { return seconds + kReferenceDateOffset; }

// The times a four-digit ISO 8601 year can write: from 0000-01-01T00:00:00Z up to, not
// including, 10000-01-01T00:00:00Z. A time outside them (NaN and the infinities included) has
// no date text, so it is refused where it enters.
inline constexpr Date kEarliestRepresentableDate = -62167219200.0;
inline constexpr Date kRepresentableDatesEnd = 253402300800.0;

constexpr bool isRepresentableDate(Date date) {
  return date >= kEarliestRepresentableDate && date < kRepresentableDatesEnd;
}

// Throws std::invalid_argument, naming `what` ("The event's time"), unless the date is
// representable.
inline void requireRepresentableDate(Date date, std::string_view what) {
  if (!isRepresentableDate(date))
    throw std::invalid_argument(std::string(what) + " must be a finite time from the year 0000 to the year 9999 (UTC)");
}

}  // namespace lanternmoss
