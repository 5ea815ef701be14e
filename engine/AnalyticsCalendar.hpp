#pragma once

#include <unicode/uversion.h>

#include <memory>
#include <optional>

#include "model/Date.hpp"
#include "model/LocaleContext.hpp"
#include "model/Vocabularies.hpp"

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace lanternmoss {

// A span of time from `start` up to, not including, `end`.
struct DateInterval {
  Date start = 0;
  Date end = 0;

  double duration() const { return end - start; }
  bool contains(Date date) const { return date >= start && date < end; }
  bool operator==(const DateInterval&) const = default;
};

// The user's calendar (from the locale: its kind and first weekday) in the user's time zone, as
// the analytics need it: calendar days, weeks and months, which are not fixed lengths of time
// (a day across a daylight-saving change has 23 or 25 hours). Every answer is optional because a
// calendar cannot place every date; callers choose their own fallback.
// Not for concurrent use: the ICU calendar inside is reused between calls.
class AnalyticsCalendar {
 public:
  explicit AnalyticsCalendar(const LocaleContext& locale);
  ~AnalyticsCalendar();
  AnalyticsCalendar(const AnalyticsCalendar&) = delete;
  AnalyticsCalendar& operator=(const AnalyticsCalendar&) = delete;

  const LocaleContext& locale() const { return locale_; }

  // The first moment of the calendar day that contains the date.
  std::optional<Date> startOfDay(Date date) const;
  // The start of the day `days` calendar days after (or before) the day containing the date.
  std::optional<Date> dayStartAdding(Date date, int days) const;
  // The calendar day, week of year (starting on the locale's first weekday) or month
  // containing the date.
  std::optional<DateInterval> interval(AnalyticsPeriod period, Date date) const;
  // The date moved by `amount` days, weeks or months (the period's unit) on the calendar, the
  // time of day kept; a month end is pinned (31 January plus a month is the last of February).
  std::optional<Date> adding(AnalyticsPeriod unit, Date date, int amount) const;
  // Same as interval(today, date), remembering the last answer: callers walking along
  // time ask for the same day many times in a row.
  std::optional<DateInterval> dayContaining(Date date) const;
  bool isSameDay(Date first, Date second) const;

 private:
  LocaleContext locale_;
  std::unique_ptr<icu::Calendar> calendar_;
  mutable std::optional<DateInterval> lastDay_;
};

}  // namespace lanternmoss
