#include "services/InternetDate.hpp"

#include <string>

#include "model/Iso8601.hpp"

namespace lanternmoss {

std::optional<Date> parseInternetDate(std::string_view text) {
  // "YYYY-MM-DDTHH:MM:SS" is 19 characters; then "Z" or "+HH:MM" / "-HH:MM".
  constexpr std::size_t zoneAt = 19;
  const bool zulu = text.size() == zoneAt + 1 && text[zoneAt] == 'Z';
  const bool offset =
      text.size() == zoneAt + 6 && (text[zoneAt] == '+' || text[zoneAt] == '-') && text[zoneAt + 3] == ':';
  if (!zulu && !offset) return std::nullopt;
  return parseIso8601(text);
}

Date readInternetDate(const JsonObjectReader& in, std::string_view key) {
  const std::string text = in.required<std::string>(key);
  const auto date = parseInternetDate(text);
  if (!date) throw JsonError(std::string(key) + ": Expected date string to be ISO8601-formatted.");
  return *date;
}

std::optional<Date> readOptionalInternetDate(const JsonObjectReader& in, std::string_view key) {
  if (!in.has(key)) return std::nullopt;
  return readInternetDate(in, key);
}

void writeInternetDate(JsonObjectWriter& out, std::string_view key, std::optional<Date> date) {
  if (date) out.setJson(key, encodeDate(*date, JsonDateForm::iso8601));
}

}  // namespace lanternmoss
