#include "model/Iso8601.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace lanternmoss {

namespace {

// Within these the day arithmetic below cannot overflow; far beyond any date a text can hold.
constexpr long long kCalendarYearLimit = 1'000'000'000'000;
constexpr long long kCalendarDayLimit = 365'000'000'000'000;

}  // namespace

long long daysFromCivil(long long y, unsigned m, unsigned d) {
  if (y < -kCalendarYearLimit || y > kCalendarYearLimit || m < 1 || m > 12 || d > 31)
    throw std::out_of_range("The date lies outside the calendar");
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

CivilDate civilFromDays(long long z) {
  if (z < -kCalendarDayLimit || z > kCalendarDayLimit) throw std::out_of_range("The day lies outside the calendar");
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

namespace {

std::string format(Date date, bool fractional) {
  // Only the four-digit years have a text; the check also keeps the conversions below in range.
  if (!isRepresentableDate(date)) return {};
  double whole = std::floor(date);
  long long millis = 0;
  if (fractional) {
    millis = std::llround((date - whole) * 1000.0);
    if (millis >= 1000) {
      // Rounding up into the year 10000 would leave the four digits: the last millisecond stays.
      if (isRepresentableDate(whole + 1)) {
        whole += 1;
        millis -= 1000;
      } else {
        millis = 999;
      }
    }
  }
  const auto total = static_cast<long long>(whole);
  long long days = total / 86400;
  long long secs = total % 86400;
  if (secs < 0) {
    secs += 86400;
    days -= 1;
  }
  const CivilDate c = civilFromDays(days);
  char buffer[64];
  if (fractional)
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", c.year, c.month, c.day,
                  secs / 3600, secs / 60 % 60, secs % 60, millis);
  else
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", c.year, c.month, c.day, secs / 3600,
                  secs / 60 % 60, secs % 60);
  return buffer;
}

bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::string formatIso8601(Date date) { return format(date, false); }
std::string formatIso8601Fractional(Date date) { return format(date, true); }

std::optional<Date> parseIso8601(std::string_view t, Iso8601ParseOptions options) {
  int year, month, day, hour, minute, second;
  if (!digits(t, 0, 4, year) || t.size() < 20 || t[4] != '-' || !digits(t, 5, 2, month) || t[7] != '-' ||
      !digits(t, 8, 2, day) || t[10] != 'T' || !digits(t, 11, 2, hour) || t[13] != ':' || !digits(t, 14, 2, minute) ||
      t[16] != ':' || !digits(t, 17, 2, second))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const long long monthStart = daysFromCivil(year, static_cast<unsigned>(month), 1);
  const long long nextMonth =
      month == 12 ? daysFromCivil(year + 1, 1, 1) : daysFromCivil(year, static_cast<unsigned>(month) + 1, 1);
  if (day > nextMonth - monthStart) return std::nullopt;

  std::size_t at = 19;
  double fraction = 0;
  if (at < t.size() && t[at] == '.') {
    if (!options.allowFraction) return std::nullopt;
    std::size_t end = at + 1;
    double scale = 0.1;
    while (end < t.size() && t[end] >= '0' && t[end] <= '9') {
      fraction += (t[end] - '0') * scale;
      scale /= 10;
      ++end;
    }
    if (end == at + 1) return std::nullopt;
    at = end;
  } else if (options.requireFraction) {
    return std::nullopt;
  }

  long long offset = 0;
  if (at >= t.size()) return std::nullopt;  // a zone designator is required
  if (t[at] == 'Z') {
    ++at;
  } else if (t[at] == '+' || t[at] == '-') {
    const int sign = t[at] == '-' ? -1 : 1;
    int oh, om;
    if (!digits(t, at + 1, 2, oh)) return std::nullopt;
    std::size_t next = at + 3;
    if (next < t.size() && t[next] == ':') ++next;
    if (!digits(t, next, 2, om) || oh > 23 || om > 59) return std::nullopt;
    offset = sign * (oh * 3600LL + om * 60LL);
    at = next + 2;
  } else {
    return std::nullopt;
  }
  if (at != t.size()) return std::nullopt;

  const long long seconds = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                            hour * 3600LL + minute * 60LL + second - offset;
  return static_cast<double>(seconds) + fraction;
}

}  // namespace lanternmoss
