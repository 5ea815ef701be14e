#include "model/FormattingDates.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace lanternmoss {

struct LocalizedDateFormatter::Impl {
  std::unique_ptr<icu::DateFormat> format;
  // The last dates formatted, the newest last: a screen refreshed every second asks for the same
  // few each time (a session's start, the recent sessions' starts). The zone and locale are the
  // formatter's own, so a date's text never changes.
  static constexpr std::size_t kRemembered = 16;
  std::vector<std::pair<Date, std::string>> remembered;
};

namespace {

icu::DateFormat::EStyle icuStyle(LocalizedDateFormatter::Style style) {
  switch (style) {
    case LocalizedDateFormatter::Style::none:
      return icu::DateFormat::kNone;
    case LocalizedDateFormatter::Style::shortStyle:
      return icu::DateFormat::kShort;
    case LocalizedDateFormatter::Style::mediumStyle:
      return icu::DateFormat::kMedium;
  }
  return icu::DateFormat::kNone;
}

// ICU falls back to the root locale and to GMT for names it does not know, so a formatter
// always exists; only an allocation failure leaves none.
std::unique_ptr<icu::DateFormat> inZone(icu::DateFormat* format, const LocaleContext& context) {
  std::unique_ptr<icu::DateFormat> owned(format);
  if (owned) owned->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(context.timeZoneID)));
  return owned;
}

}  // namespace

LocalizedDateFormatter::LocalizedDateFormatter(const LocaleContext& context, Style dateStyle, Style timeStyle)
    : impl_(std::make_unique<Impl>()) {
  const icu::Locale locale(context.localeID.c_str());
  impl_->format =
      inZone(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale), context);
}

LocalizedDateFormatter::LocalizedDateFormatter(const LocaleContext& context, std::string_view patternTemplate)
    : impl_(std::make_unique<Impl>()) {
  const icu::Locale locale(context.localeID.c_str());
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormat* format =
      icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString::fromUTF8(patternTemplate), locale, status);
  if (U_FAILURE(status)) {
    delete format;
    format = nullptr;
  }
  impl_->format = inZone(format, context);
}

LocalizedDateFormatter::~LocalizedDateFormatter() = default;
LocalizedDateFormatter::LocalizedDateFormatter(LocalizedDateFormatter&&) noexcept = default;
LocalizedDateFormatter& LocalizedDateFormatter::operator=(LocalizedDateFormatter&&) noexcept = default;

std::string LocalizedDateFormatter::string(Date date) const {
  if (!impl_->format || !isRepresentableDate(date)) return {};
  auto& remembered = impl_->remembered;
  const auto known =
      std::find_if(remembered.begin(), remembered.end(), [date](const auto& entry) { return entry.first == date; });
  if (known != remembered.end()) return known->second;
  icu::UnicodeString text;
  impl_->format->format(date * 1000.0, text);
  std::string out;
  text.toUTF8String(out);
  if (remembered.size() == Impl::kRemembered) remembered.erase(remembered.begin());
  remembered.emplace_back(date, out);
  return out;
}

namespace {

enum class SharedKind { mediumDate, shortDateTime, shortTime };

// ICU formatters are not safe for concurrent use, so each thread keeps its own; the main
// thread, the only user today, therefore makes each one once.
const LocalizedDateFormatter& sharedFormatter(SharedKind kind, const LocaleContext& context) {
  using Key = std::tuple<SharedKind, std::string, std::string>;
  thread_local std::map<Key, LocalizedDateFormatter> formatters;
  Key key{kind, context.localeID, context.timeZoneID};
  if (auto found = formatters.find(key); found != formatters.end()) return found->second;

  using Style = LocalizedDateFormatter::Style;
  const auto [dateStyle, timeStyle] = [kind] {
    switch (kind) {
      case SharedKind::mediumDate:
        return std::pair{Style::mediumStyle, Style::none};
      case SharedKind::shortDateTime:
        return std::pair{Style::shortStyle, Style::shortStyle};
      case SharedKind::shortTime:
        return std::pair{Style::none, Style::shortStyle};
    }
    return std::pair{Style::none, Style::none};
  }();
  return formatters.emplace(std::move(key), LocalizedDateFormatter(context, dateStyle, timeStyle)).first->second;
}

}  // namespace

const LocalizedDateFormatter& mediumDateFormatter(const LocaleContext& context) {
  return sharedFormatter(SharedKind::mediumDate, context);
}
const LocalizedDateFormatter& shortDateTimeFormatter(const LocaleContext& context) {
  return sharedFormatter(SharedKind::shortDateTime, context);
}
const LocalizedDateFormatter& shortTimeFormatter(const LocaleContext& context) {
  return sharedFormatter(SharedKind::shortTime, context);
}

}  // namespace lanternmoss
