#pragma once

// Read-only summaries the analytics builder hands to the coordinator and the screens.
// In memory only: no JSON form, no hashing; equality compares every field.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Date.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

struct SessionBreakdown {
  double focused = 0;
  double neutral = 0;
  double attention = 0;
  double phone = 0;
  double digital = 0;
  double away = 0;
  double unknown = 0;
  double setup = 0;  // segments with reason "camera_warmup"
  std::int64_t interruptions = 0;

  bool operator==(const SessionBreakdown&) const = default;
};

struct SessionEventLogEntry {
  std::string id{};  // a new random UUID text per entry
  Date timestamp = 0;
  std::string label{};

  bool operator==(const SessionEventLogEntry&) const = default;
};

struct SessionSnapshot {
  FocusSessionRecord session{};
  SessionBreakdown breakdown{};
  std::optional<std::string> primarySource{};
  std::vector<SessionEventLogEntry> eventLog{};

  bool operator==(const SessionSnapshot&) const = default;
  const std::string& identity() const { return session.id; }
};

// Identity: `day`.
struct DayFocusTrendPoint {
  Date day = 0;
  double focusRate = 0;
  double focusedSeconds = 0;

  bool operator==(const DayFocusTrendPoint&) const = default;
};

// Identity: `day`.
struct DayBreakdownPoint {
  Date day = 0;
  double focused = 0;
  double neutral = 0;
  double attention = 0;
  double phone = 0;
  double digital = 0;
  double away = 0;
  double unknown = 0;
  double setup = 0;

  bool operator==(const DayBreakdownPoint&) const = default;
};

// Filled in place while a source's time is attributed; no `away` and no `setup`.
struct UsageSourceStateBreakdown {
  double focused = 0;
  double neutral = 0;
  double attention = 0;
  double phone = 0;
  double digital = 0;
  double unknown = 0;

  bool operator==(const UsageSourceStateBreakdown&) const = default;
};

// Identity: `name`.
struct UsageSourceStat {
  std::string name{};
  double seconds = 0;
  UsageSourceStateBreakdown stateBreakdown{};
  std::optional<RuleTarget> ruleTarget{};

  bool operator==(const UsageSourceStat&) const = default;
};

// Identity: `name`.
struct DistractionSourceStat {
  std::string name{};
  double seconds = 0;

  bool operator==(const DistractionSourceStat&) const = default;
};

struct SessionUsageSnapshot {
  FocusSessionRecord session{};
  std::vector<UsageSourceStat> appSources{};
  std::vector<UsageSourceStat> websiteSources{};

  bool operator==(const SessionUsageSnapshot&) const = default;
  const std::string& identity() const { return session.id; }
};

struct SessionStateSourceStat {
  std::string label{};
  double seconds = 0;
  std::optional<RuleTarget> ruleTarget{};

  bool operator==(const SessionStateSourceStat&) const = default;
  // "<kind raw value>:<matchValue>" with a rule target, else the label.
  std::string identity() const;
};

struct AnalyticsPeriodSnapshot {
  AnalyticsPeriod period = AnalyticsPeriod::today;
  std::string title{};
  std::string detail{};
  double focusedSeconds = 0;
  double totalSeconds = 0;
  double focusRate = 0;
  std::int64_t interruptions = 0;
  std::vector<DayFocusTrendPoint> focusTrend{};
  std::vector<DayBreakdownPoint> dailyBreakdowns{};
  std::vector<UsageSourceStat> appSources{};
  std::vector<UsageSourceStat> websiteSources{};
  std::vector<DistractionSourceStat> distractionSources{};
  std::vector<SessionUsageSnapshot> sessionUsageSnapshots{};
  bool canNavigateBackward = false;
  bool canNavigateForward = false;

  bool operator==(const AnalyticsPeriodSnapshot&) const = default;

  // Today, titled "Today", with nothing in it.
  static const AnalyticsPeriodSnapshot& empty();
};

struct DashboardSnapshot {
  double focusTodaySeconds = 0;
  double focusRateToday = 0;
  std::int64_t interruptionsToday = 0;
  AnalyticsPeriodSnapshot analytics{};
  std::vector<SessionSnapshot> recentSessions{};

  bool operator==(const DashboardSnapshot&) const = default;

  static const DashboardSnapshot& empty();
};

// Identity: `id`.
struct DisplayStateSegment {
  std::int64_t id = 0;  // of the last segment merged in
  SessionState state = SessionState::unknown;
  std::string title{};
  double duration = 0;

  bool operator==(const DisplayStateSegment&) const = default;
};

// Folds one more segment into a state timeline for display: merges into the last element
// when state and title match, else appends.
void appendDisplayStateSegment(std::vector<DisplayStateSegment>& segments, const StateSegmentRecord& record);

}  // namespace lanternmoss
