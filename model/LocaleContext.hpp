#pragma once

#include <string>
#include <utility>

namespace lanternmoss {

// The user's locale and time zone, chosen once at start-up (platform/SystemLocale) and passed
// explicitly to everything that formats dates or numbers, compares text by collation or works
// with calendar days. Tests build one with fixed values instead of reading the environment.
struct LocaleContext {
  // ICU locale id such as "de_DE" or "en_US"; keywords such as "@calendar=buddhist" may follow.
  std::string localeID = "en_US_POSIX";
  // IANA (Olson) time-zone id such as "Europe/Berlin" or "UTC".
  std::string timeZoneID = "UTC";

  static LocaleContext make(std::string locale, std::string zone) {
    return LocaleContext{std::move(locale), std::move(zone)};
  }

  bool operator==(const LocaleContext&) const = default;
};

}  // namespace lanternmoss
