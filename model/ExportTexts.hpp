#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/Records.hpp"

// The texts a user exports: session summaries and a session's state timeline as CSV, and the
// store's JSON archive re-printed for reading. UTF-8, "\n" between lines, no final line break;
// numbers always use a decimal point, whatever the process's locale.

namespace lanternmoss {

using CSVRow = std::vector<std::string>;

// Every field quoted (quotes inside doubled), fields joined by ",", rows by "\n".
std::string csvText(const std::vector<CSVRow>& rows);

// The 17 fields of one session: identity, times, vocabularies, seconds per state family,
// focus rate, interruptions and primary source.
CSVRow sessionSummaryCSVRow(const SessionSnapshot& snapshot);
// The header row, then one row per snapshot in the order given.
std::string sessionSummaryCSV(const std::vector<SessionSnapshot>& snapshots);

// The 21 fields of one state segment, its classifications and camera snapshot included.
CSVRow stateTimelineCSVRow(const StateSegmentRecord& segment);
// The header row, then one row per segment in the order given.
std::string stateTimelineCSV(const std::vector<StateSegmentRecord>& segments);

// The JSON data pretty-printed with sorted keys and escaped slashes; data that cannot be
// re-printed comes back as it is, invalid UTF-8 replaced with U+FFFD.
std::string prettyPrintedJSONString(std::string_view data);

}  // namespace lanternmoss
