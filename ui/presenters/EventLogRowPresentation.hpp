#pragma once

// One line of a session's event log: its identity, its time in the short date and time style,
// and its label.

#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/LocaleContext.hpp"

namespace lanternmoss {

struct EventLogRowPresentation {
  // The entry's exact time and its label: the coordinator gives its entries new ids each time
  // it reads them again, so these are what stays of a line.
  std::string id{};
  std::string timeText{};
  std::string label{};

  bool operator==(const EventLogRowPresentation&) const = default;

  // In the entries' own order.
  static std::vector<EventLogRowPresentation> rows(const std::vector<SessionEventLogEntry>& entries,
                                                   const LocaleContext& locale);
};

}  // namespace lanternmoss
