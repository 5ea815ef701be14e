#include "platform/SystemLocale.hpp"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <system_error>

namespace lanternmoss {
namespace {

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool isKnownZone(const std::string& zone) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString canonical;
  UBool isSystemID = false;
  icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8(zone), canonical, isSystemID, status);
  return U_SUCCESS(status) && isSystemID;
}

// The zone name that follows ".../zoneinfo/" in a path, or the whole text when there is none.
std::string_view afterZoneinfo(std::string_view path) {
  constexpr std::string_view marker = "zoneinfo/";
  const auto position = path.rfind(marker);
  return position == std::string_view::npos ? path : path.substr(position + marker.size());
}

}  // namespace

std::string icuLocaleIDFromPosix(std::string_view posixLocale) {
  std::string_view modifier;
  if (const auto at = posixLocale.find('@'); at != std::string_view::npos) {
    modifier = posixLocale.substr(at + 1);
    posixLocale = posixLocale.substr(0, at);
  }
  if (const auto dot = posixLocale.find('.'); dot != std::string_view::npos) {
    posixLocale = posixLocale.substr(0, dot);
  }
  if (posixLocale.empty() || posixLocale == "C" || posixLocale == "POSIX") return "en_US_POSIX";

  std::string language(posixLocale);
  std::string territory;
  if (const auto underscore = language.find('_'); underscore != std::string::npos) {
    territory = language.substr(underscore + 1);
    language.resize(underscore);
  }
  // Script modifiers become ICU scripts; others ("euro", a collation) have no locale id meaning.
  std::string script;
  if (modifier == "latin") script = "Latn";
  if (modifier == "cyrillic") script = "Cyrl";

  std::string id = language;
  if (!script.empty()) id += "_" + script;
  if (!territory.empty()) id += "_" + territory;
  return id;
}

std::optional<std::string> ianaZoneFromTZ(std::string_view tz) {
  if (!tz.empty() && tz.front() == ':') tz.remove_prefix(1);
  std::string zone(afterZoneinfo(tz));
  if (zone.empty() || !isKnownZone(zone)) return std::nullopt;
  return zone;
}

LocaleContext localeContextFrom(const SystemLocaleSources& sources) {
  LocaleContext context;
  for (const auto* candidate : {&sources.lcAll, &sources.lcTime, &sources.lang}) {
    if (candidate->has_value() && !(*candidate)->empty()) {
      context.localeID = icuLocaleIDFromPosix(**candidate);
      break;
    }
  }

  std::optional<std::string> zone;
  if (sources.tz.has_value() && !sources.tz->empty()) zone = ianaZoneFromTZ(*sources.tz);
  if (!zone) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(sources.localtimePath, error);
    if (!error) zone = ianaZoneFromTZ(afterZoneinfo(target.string()));
  }
  context.timeZoneID = zone.value_or("UTC");
  return context;
}

const LocaleContext& systemLocaleContext() {
  static const LocaleContext context =
      localeContextFrom(SystemLocaleSources{environmentValue("LC_ALL"), environmentValue("LC_TIME"),
                                            environmentValue("LANG"), environmentValue("TZ"), "/etc/localtime"});
  return context;
}

}  // namespace lanternmoss
