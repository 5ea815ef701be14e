#pragma once

// What the detail sheet of one past session shows around its timeline, sources and log: the
// verdict, the timeline card's title and subtitle, what its share button offers, six state
// tiles (each state's share of all eight durations, setup included, so the six can add up to
// less than the whole), the four summary facts and whether an event log exists.

#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/LocaleContext.hpp"
#include "model/Records.hpp"
#include "ui/presenters/NamedColor.hpp"
#include "ui/presenters/SessionVerdict.hpp"

namespace lanternmoss {

struct SessionStateBreakdownItem {
  std::string label{};
  std::string systemImage{};
  NamedColor tint = NamedColor::green;
  double duration = 0;

  bool operator==(const SessionStateBreakdownItem&) const = default;
};

struct SessionStateBreakdownTile {
  SessionStateBreakdownItem item{};
  double total = 0;
  std::string durationText{};
  // "60% of session", or "No time recorded" while the session has no time at all.
  std::string shareText{};

  static SessionStateBreakdownTile make(const SessionStateBreakdownItem& item, double total);
  // The tile read as one text, the state first ("Focused, 01:44:57, 67% of session"): a reader
  // that reads the sheet's texts would otherwise say the shares without their states.
  std::string spokenText() const;

  bool operator==(const SessionStateBreakdownTile&) const = default;
};

struct SessionSummaryFact {
  std::string label{};
  std::string value{};

  bool operator==(const SessionSummaryFact&) const = default;
};

struct SessionDetailPresentation {
  static constexpr const char* kNoEventLogText = "No event log yet.";
  static constexpr const char* kShareSubjectPrefix = "Lanternmoss session: ";

  SessionVerdict verdict{};
  std::string timelineTitle{};
  std::string timelineCardSubtitle{};
  std::string shareSubject{};
  std::string shareText{};
  std::vector<SessionStateBreakdownTile> tiles{};
  std::vector<SessionSummaryFact> facts{};
  bool hasEventLog = false;

  // `segments`: the selected session's, as the coordinator loaded them (the final state).
  static SessionDetailPresentation make(const SessionSnapshot& snapshot,
                                        const std::vector<StateSegmentRecord>& segments, const LocaleContext& locale);

  // "Mar 10, 2026 • 00:52:00 total • 63% focused", or "… • 00:05:00 total • Setup only".
  static std::string timelineSubtitle(const SessionSnapshot& snapshot, const LocaleContext& locale);
  // Goal, primary cause, interruptions and the final state of the segments.
  static std::vector<SessionSummaryFact> summaryFacts(const SessionSnapshot& snapshot,
                                                      const std::vector<StateSegmentRecord>& segments);
  // Focused, neutral, phone, digital, away and unknown; attention and setup get no tile.
  static std::vector<SessionStateBreakdownItem> breakdownItems(const SessionSnapshot& snapshot);
  // All eight durations, setup included.
  static double allStateSeconds(const SessionBreakdown& breakdown);

  bool operator==(const SessionDetailPresentation&) const = default;
};

}  // namespace lanternmoss
