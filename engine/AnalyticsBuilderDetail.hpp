#pragma once

// What the analytics source files share and nobody else needs.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/AnalyticsBuilder.hpp"
#include "engine/EngineConstants.hpp"
#include "model/AnalyticsSnapshots.hpp"
#include "model/FormattingSourceNames.hpp"
#include "model/Records.hpp"

namespace lanternmoss::AnalyticsBuilder::detail {

// Camera set-up time is kept apart from every state's time.
inline bool isCameraWarmup(const StateSegmentRecord& segment) { return segment.reason == reason::cameraWarmup; }

// Adds seconds to the state family of a segment, set-up first, in any of the per-state sums
// (SessionBreakdown, DayBreakdownPoint).
template <class Sums>
void addToStateFamily(Sums& sums, const StateSegmentRecord& segment, double seconds) {
  if (isCameraWarmup(segment)) {
    sums.setup += seconds;
    return;
  }
  switch (segment.state) {
    case SessionState::focused:
      sums.focused += seconds;
      break;
    case SessionState::neutral:
      sums.neutral += seconds;
      break;
    case SessionState::attentionRequired:
      sums.attention += seconds;
      break;
    case SessionState::phoneDistraction:
      sums.phone += seconds;
      break;
    case SessionState::digitalDistraction:
      sums.digital += seconds;
      break;
    case SessionState::away:
      sums.away += seconds;
      break;
    case SessionState::unknown:
      sums.unknown += seconds;
      break;
  }
}

// The seven state families; set-up time is not tracked time.
template <class Sums>
double trackedSeconds(const Sums& sums) {
  return sums.focused + sums.neutral + sums.attention + sums.phone + sums.digital + sums.away + sums.unknown;
}

template <class Sums>
double focusRate(const Sums& sums) {
  const double tracked = trackedSeconds(sums);
  return tracked > 0 ? sums.focused / tracked : 0;
}

enum class InterruptionKind { none, attention, phone, digital, away };

InterruptionKind interruptionKind(const StateSegmentRecord& segment);

// Counts maximal runs of consecutive segments that share one interruption kind.
class InterruptionCounter {
 public:
  void add(const StateSegmentRecord& segment) {
    const InterruptionKind kind = interruptionKind(segment);
    if (kind != InterruptionKind::none && kind != previous_) ++count_;
    previous_ = kind;
  }
  std::int64_t count() const { return count_; }

 private:
  InterruptionKind previous_ = InterruptionKind::none;
  std::int64_t count_ = 0;
};

// Seconds descending, then name ascending in plain byte order (code point order for UTF-8).
template <class Stat, class Name>
void sortByMostSeconds(std::vector<Stat>& stats, Name name) {
  std::stable_sort(stats.begin(), stats.end(), [&](const Stat& a, const Stat& b) {
    if (a.seconds != b.seconds) return a.seconds > b.seconds;
    return name(a) < name(b);
  });
}

// Accumulates values by key in a hash table and hands them back in first-seen order, so
// entries that tie in the final sort come out the same way on every run.
template <class Key, class Value, class Hash = std::hash<Key>>
class FirstSeenTable {
 public:
  Value& operator[](const Key& key) {
    const auto [position, inserted] = index_.try_emplace(key, entries_.size());
    if (inserted) entries_.emplace_back(key, Value{});
    return entries_[position->second].second;
  }
  const std::vector<std::pair<Key, Value>>& entries() const { return entries_; }

 private:
  std::unordered_map<Key, std::size_t, Hash> index_;
  std::vector<std::pair<Key, Value>> entries_;
};

// A rule target as seen while attributing time, made into a RuleTarget only when kept.
struct TargetCandidate {
  RuleKind kind = RuleKind::domain;
  std::string_view matchValue;
  std::string_view label;
  bool normalizeLabel = false;

  bool sameTarget(const RuleTarget& target) const { return target.kind == kind && target.matchValue == matchValue; }
  RuleTarget make() const {
    return {kind, std::string(matchValue), normalizeLabel ? normalizedSourceLabel(label) : std::string(label)};
  }
};

struct UsageSourceAccumulator {
  double seconds = 0;
  UsageSourceStateBreakdown stateBreakdown;
  std::optional<RuleTarget> ruleTarget;
  bool hasConflictingRuleTargets = false;

  void add(SessionState state, double addedSeconds, const std::optional<TargetCandidate>& target) {
    seconds += addedSeconds;
    switch (state) {
      case SessionState::focused:
        stateBreakdown.focused += addedSeconds;
        break;
      case SessionState::neutral:
        stateBreakdown.neutral += addedSeconds;
        break;
      case SessionState::attentionRequired:
        stateBreakdown.attention += addedSeconds;
        break;
      case SessionState::phoneDistraction:
        stateBreakdown.phone += addedSeconds;
        break;
      case SessionState::digitalDistraction:
        stateBreakdown.digital += addedSeconds;
        break;
      case SessionState::unknown:
        stateBreakdown.unknown += addedSeconds;
        break;
      case SessionState::away:
        break;
    }
    mergeTarget(target);
  }

  // A source keeps a target only while all its contributions name the same one; once two
  // disagree it has none for good.
  void mergeTarget(const std::optional<TargetCandidate>& target) {
    if (hasConflictingRuleTargets || !target) return;
    if (!ruleTarget) {
      ruleTarget = target->make();
    } else if (!target->sameTarget(*ruleTarget)) {
      ruleTarget.reset();
      hasConflictingRuleTargets = true;
    }
  }
};

using UsageTable = FirstSeenTable<std::string, UsageSourceAccumulator>;
using DistractionTable = FirstSeenTable<std::string, double>;

// The sorted list of a table.
std::vector<UsageSourceStat> usageSourceStats(const UsageTable& table);
std::vector<DistractionSourceStat> distractionSourceStats(const DistractionTable& table);

// Attributes one segment's time within the interval to the applications (websites false) or
// websites of the slices it overlaps, the rest to its own payload's source. Segments must come
// in canonical order and `slices` in time order.
void addSegmentUsage(UsageTable& table, bool websites, const StateSegmentRecord& segment, DateInterval interval,
                     std::span<const ActivitySlice> slices);

// The part of a segment inside the interval; none when it has no length there.
std::optional<DateInterval> clippedToInterval(const StateSegmentRecord& segment, DateInterval interval);

// Credits a segment's seconds to its distraction label, if it has one.
void addDistraction(DistractionTable& table, const StateSegmentRecord& segment, double seconds);

}  // namespace lanternmoss::AnalyticsBuilder::detail
