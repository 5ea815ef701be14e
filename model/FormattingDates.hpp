#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model/Date.hpp"
#include "model/Iso8601.hpp"
#include "model/LocaleContext.hpp"

namespace lanternmoss {

// A date formatter in one locale, calendar and time zone (ICU underneath). Not for concurrent
// use: keep one per thread, as the shared accessors below do.
class LocalizedDateFormatter {
 public:
  enum class Style { none, shortStyle, mediumStyle };

  // The locale's own pattern for a date style and a time style.
  LocalizedDateFormatter(const LocaleContext& context, Style dateStyle, Style timeStyle);
  // The locale's best pattern for a template of pattern letters, such as "EEEE" or "MMMM yyyy".
  LocalizedDateFormatter(const LocaleContext& context, std::string_view patternTemplate);
  ~LocalizedDateFormatter();
  LocalizedDateFormatter(LocalizedDateFormatter&&) noexcept;
  LocalizedDateFormatter& operator=(LocalizedDateFormatter&&) noexcept;

  // The empty text for a date outside the years 0000 to 9999 (NaN and the infinities included).
  std::string string(Date date) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The shared formatters, each made on first use for a context and reused after that.
const LocalizedDateFormatter& mediumDateFormatter(const LocaleContext& context);     // medium date, no time
const LocalizedDateFormatter& shortDateTimeFormatter(const LocaleContext& context);  // short date, short time
const LocalizedDateFormatter& shortTimeFormatter(const LocaleContext& context);      // no date, short time

// "2026-03-01T09:05:03.120Z": UTC with milliseconds, whatever the user's locale and zone.
struct Iso8601FractionalFormatter {
  std::string string(Date date) const { return formatIso8601Fractional(date); }
};
inline constexpr Iso8601FractionalFormatter iso8601FractionalFormatter{};

}  // namespace lanternmoss
