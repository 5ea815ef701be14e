#pragma once

// Dates of the services' JSON: RFC 3339 internet date-times with whole seconds, such as
// "2025-03-01T12:00:00Z" or "2025-03-01T13:00:00+01:00". A fraction, a missing zone, or an
// offset without its colon is not such a date.

#include <optional>
#include <string_view>

#include "model/Date.hpp"
#include "model/Json.hpp"

namespace lanternmoss {

std::optional<Date> parseInternetDate(std::string_view text);

// The date under `key`; JsonError when it is missing, null, not a string or not an
// internet date-time.
Date readInternetDate(const JsonObjectReader& in, std::string_view key);
// None when the key is missing or null; JsonError for any other value that is not a date.
std::optional<Date> readOptionalInternetDate(const JsonObjectReader& in, std::string_view key);

// Writes the date in UTC with whole seconds and "Z" (nothing when absent); JsonError for
// a date that is not finite.
void writeInternetDate(JsonObjectWriter& out, std::string_view key, std::optional<Date> date);

}  // namespace lanternmoss
