#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Date.hpp"

namespace lanternmoss {

// "2024-05-01T09:30:00Z": UTC, whole seconds (the fraction is cut off). The empty text for a
// date outside the years 0000 to 9999 (isRepresentableDate), NaN and the infinities included.
std::string formatIso8601(Date date);
// "2024-05-01T09:30:00.250Z": UTC with milliseconds; the empty text as above.
std::string formatIso8601Fractional(Date date);

struct Iso8601ParseOptions {
  bool allowFraction = false;  // accept ".sss" after the seconds
  bool requireFraction = false;
};

// Reads "YYYY-MM-DDTHH:MM:SS[.fff](Z|+HH:MM|+HHMM|-HH:MM)". A time-zone designator is
// required. Returns nothing for any other text.
std::optional<Date> parseIso8601(std::string_view text, Iso8601ParseOptions options = {});

// Civil calendar helpers (proleptic Gregorian, UTC). They throw std::out_of_range beyond a
// trillion years either way (or for a month outside 1 to 12), where their arithmetic would overflow.
long long daysFromCivil(long long year, unsigned month, unsigned day);
struct CivilDate {
  long long year;
  unsigned month;
  unsigned day;
};
CivilDate civilFromDays(long long days);

}  // namespace lanternmoss
