#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/LocaleContext.hpp"

namespace lanternmoss {

// The user's locale and time zone, read from the environment on the first call and kept for the
// life of the process: the locale from the first set one of LC_ALL, LC_TIME and LANG, the time
// zone from TZ, else the /etc/localtime link, else UTC.
const LocaleContext& systemLocaleContext();

// What systemLocaleContext reads, so the choice can be checked without touching the process.
struct SystemLocaleSources {
  std::optional<std::string> lcAll;
  std::optional<std::string> lcTime;
  std::optional<std::string> lang;
  std::optional<std::string> tz;
  std::filesystem::path localtimePath = "/etc/localtime";
};
LocaleContext localeContextFrom(const SystemLocaleSources& sources);

// "de_DE.UTF-8" -> "de_DE", "sr_RS.UTF-8@latin" -> "sr_Latn_RS", "C"/"POSIX"/"" -> "en_US_POSIX".
std::string icuLocaleIDFromPosix(std::string_view posixLocale);

// The IANA zone named by a TZ value (":Europe/Berlin", "/usr/share/zoneinfo/Europe/Berlin") or a
// zoneinfo path; nothing when ICU does not know it.
std::optional<std::string> ianaZoneFromTZ(std::string_view tz);

}  // namespace lanternmoss
