#include "ui/presenters/EventLogRowPresentation.hpp"

#include <charconv>

#include "model/FormattingDates.hpp"

namespace lanternmoss {

namespace {

std::string identity(const SessionEventLogEntry& entry) {
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, entry.timestamp);
  return std::string(digits, written.ptr) + " " + entry.label;
}

}  // namespace

std::vector<EventLogRowPresentation> EventLogRowPresentation::rows(const std::vector<SessionEventLogEntry>& entries,
                                                                   const LocaleContext& locale) {
  const LocalizedDateFormatter& formatter = shortDateTimeFormatter(locale);
  std::vector<EventLogRowPresentation> rows;
  rows.reserve(entries.size());
  for (const SessionEventLogEntry& entry : entries)
    rows.push_back({identity(entry), formatter.string(entry.timestamp), entry.label});
  return rows;
}

}  // namespace lanternmoss
