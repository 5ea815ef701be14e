#pragma once

// One line of a session's event log: its entry's identity, its time in the short date and
// time style, and its label.

#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/LocaleContext.hpp"

namespace lanternmoss {

struct EventLogRowPresentation {
  std::string id{};
  std::string timeText{};
  std::string label{};

  bool operator==(const EventLogRowPresentation&) const = default;

  // In the entries' own order.
  static std::vector<EventLogRowPresentation> rows(const std::vector<SessionEventLogEntry>& entries,
                                                   const LocaleContext& locale);
};

}  // namespace lanternmoss
