#include "ui/presenters/EventLogRowPresentation.hpp"

#include "model/FormattingDates.hpp"

namespace lanternmoss {

std::vector<EventLogRowPresentation> EventLogRowPresentation::rows(const std::vector<SessionEventLogEntry>& entries,
                                                                   const LocaleContext& locale) {
  const LocalizedDateFormatter& formatter = shortDateTimeFormatter(locale);
  std::vector<EventLogRowPresentation> rows;
  rows.reserve(entries.size());
  for (const SessionEventLogEntry& entry : entries)
    rows.push_back({entry.id, formatter.string(entry.timestamp), entry.label});
  return rows;
}

}  // namespace lanternmoss
