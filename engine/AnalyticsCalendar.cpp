#include "engine/AnalyticsCalendar.hpp"

#include <unicode/calendar.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>

namespace lanternmoss {

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;
// Longer than any calendar day, daylight-saving and time-zone changes included.
constexpr double kLongestDay = 2 * 86400.0;

void clearTimeOfDay(icu::Calendar& calendar) {
  calendar.set(UCAL_HOUR_OF_DAY, 0);
  calendar.set(UCAL_MINUTE, 0);
  calendar.set(UCAL_SECOND, 0);
  calendar.set(UCAL_MILLISECOND, 0);
}

}  // namespace

AnalyticsCalendar::AnalyticsCalendar(const LocaleContext& locale) : locale_(locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::TimeZone* zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(locale_.timeZoneID));
  calendar_.reset(icu::Calendar::createInstance(zone, icu::Locale(locale_.localeID.c_str()), status));
  if (U_FAILURE(status)) {
    calendar_.reset();
    return;
  }
  // A midnight skipped by a daylight-saving change starts its day at the first valid moment.
  calendar_->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  calendar_->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
}

AnalyticsCalendar::~AnalyticsCalendar() = default;

std::optional<Date> AnalyticsCalendar::startOfDay(Date date) const {
  if (!calendar_) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar_->setTime(date * kMillisecondsPerSecond, status);
  clearTimeOfDay(*calendar_);
  const Date start = calendar_->getTime(status) / kMillisecondsPerSecond;
  // ICU pins dates outside its range instead of failing; a "start" that is not shortly
  // before the date (or a non-finite date) means the calendar cannot place it.
  if (U_FAILURE(status) || !(start <= date && date - start < kLongestDay)) return std::nullopt;
  return start;
}

std::optional<Date> AnalyticsCalendar::dayStartAdding(Date date, int days) const {
  if (!calendar_) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar_->setTime(date * kMillisecondsPerSecond, status);
  clearTimeOfDay(*calendar_);
  calendar_->add(UCAL_DATE, days, status);
  // Adding keeps the wall-clock time; when the day began late (a skipped midnight) the next
  // day must still start at its own midnight.
  clearTimeOfDay(*calendar_);
  const UDate start = calendar_->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return start / kMillisecondsPerSecond;
}

std::optional<DateInterval> AnalyticsCalendar::interval(AnalyticsPeriod period, Date date) const {
  if (!calendar_) return std::nullopt;
  std::optional<Date> start;
  std::optional<Date> end;
  switch (period) {
    case AnalyticsPeriod::today:
      start = startOfDay(date);
      if (start) end = dayStartAdding(*start, 1);
      break;
    case AnalyticsPeriod::week: {
      const std::optional<Date> day = startOfDay(date);
      if (!day) return std::nullopt;
      UErrorCode status = U_ZERO_ERROR;
      const int weekday = calendar_->get(UCAL_DAY_OF_WEEK, status);
      if (U_FAILURE(status)) return std::nullopt;
      const int firstWeekday = calendar_->getFirstDayOfWeek(status);
      if (U_FAILURE(status)) return std::nullopt;
      start = dayStartAdding(*day, -((weekday - firstWeekday + 7) % 7));
      if (start) end = dayStartAdding(*start, 7);
      break;
    }
    case AnalyticsPeriod::month: {
      UErrorCode status = U_ZERO_ERROR;
      calendar_->setTime(date * kMillisecondsPerSecond, status);
      calendar_->set(UCAL_DATE, 1);
      clearTimeOfDay(*calendar_);
      const UDate monthStart = calendar_->getTime(status);
      calendar_->add(UCAL_MONTH, 1, status);
      calendar_->set(UCAL_DATE, 1);
      clearTimeOfDay(*calendar_);
      const UDate nextMonthStart = calendar_->getTime(status);
      if (U_FAILURE(status)) return std::nullopt;
      start = monthStart / kMillisecondsPerSecond;
      end = nextMonthStart / kMillisecondsPerSecond;
      break;
    }
  }
  if (!start || !end || !DateInterval{*start, *end}.contains(date)) return std::nullopt;
  return DateInterval{*start, *end};
}

std::optional<Date> AnalyticsCalendar::adding(AnalyticsPeriod unit, Date date, int amount) const {
  if (!calendar_ || !std::isfinite(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar_->setTime(date * kMillisecondsPerSecond, status);
  const UCalendarDateFields field = unit == AnalyticsPeriod::today  ? UCAL_DATE
                                    : unit == AnalyticsPeriod::week ? UCAL_WEEK_OF_YEAR
                                                                    : UCAL_MONTH;
  // add() carries into the larger fields; roll() would wrap within the year.
  calendar_->add(field, amount, status);
  const UDate moved = calendar_->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return moved / kMillisecondsPerSecond;
}

std::optional<DateInterval> AnalyticsCalendar::dayContaining(Date date) const {
  if (lastDay_ && lastDay_->contains(date)) return lastDay_;
  lastDay_ = interval(AnalyticsPeriod::today, date);
  return lastDay_;
}

bool AnalyticsCalendar::isSameDay(Date first, Date second) const {
  const std::optional<Date> firstDay = startOfDay(first);
  const std::optional<Date> secondDay = startOfDay(second);
  return firstDay && secondDay && *firstDay == *secondDay;
}

}  // namespace lanternmoss
