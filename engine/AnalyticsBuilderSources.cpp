#include <unicode/stringoptions.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/AnalyticsBuilder.hpp"
#include "engine/AnalyticsBuilderDetail.hpp"
#include "engine/ReasonTitles.hpp"
#include "model/FormattingSourceNames.hpp"
#include "model/VocabularyTexts.hpp"

namespace lanternmoss::AnalyticsBuilder {

namespace {

constexpr std::string_view kAttentionRequiredSourceLabel = "Attention required";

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

bool isSupportedBrowser(const std::optional<std::string>& bundleID) {
  return bundleID && supportedBrowserNames().contains(*bundleID);
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whole texts equal under Unicode default case folding.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (isAscii(a) && isAscii(b)) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      return lower(x) == lower(y);
    });
  }
  const auto unicode = [](std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  };
  return unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT) == 0;
}

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

const ActivityClassificationSnapshot* classificationWithMatchValue(
    const std::optional<ActivityClassificationSnapshot>& classification) {
  return classification && hasText(classification->matchValue) ? &*classification : nullptr;
}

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

std::optional<TargetCandidate> candidate(const std::optional<RuleTarget>& target) {
  if (!target) return std::nullopt;
  return TargetCandidate{target->kind, target->matchValue, target->displayLabel};
}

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

std::vector<UsageSourceStat> usageSourceStats(const UsageTable& table) {
  std::vector<UsageSourceStat> stats;
  stats.reserve(table.entries().size());
  for (const auto& [name, accumulator] : table.entries())
    stats.push_back({name, accumulator.seconds, accumulator.stateBreakdown, accumulator.ruleTarget});
  detail::sortByMostSeconds(stats, [](const UsageSourceStat& stat) -> const std::string& { return stat.name; });
  return stats;
}

std::vector<DistractionSourceStat> distractionSourceStats(const FirstSeenTable<std::string, double>& table) {
  std::vector<DistractionSourceStat> stats;
  stats.reserve(table.entries().size());
  for (const auto& [name, seconds] : table.entries()) stats.push_back({name, seconds});
  detail::sortByMostSeconds(stats, [](const DistractionSourceStat& stat) -> const std::string& { return stat.name; });
  return stats;
}

std::optional<ActivitySlice> makeActivitySlice(Date start, Date end, const FrontmostAppEventPayload* application,
                                               const std::optional<std::string>& domain) {
  if (!(end > start)) return std::nullopt;
  ActivitySlice slice{{start, end}, std::nullopt, std::nullopt, domain};
  if (application) {
    slice.appName = application->appName;
    slice.bundleID = application->bundleID;
  }
  return slice;
}

// The events by timestamp, then id; sorted only when they are not already.
template <class Payload>
std::vector<const BucketEventRecord<Payload>*> orderedEvents(std::span<const BucketEventRecord<Payload>> events) {
  std::vector<const BucketEventRecord<Payload>*> ordered;
  ordered.reserve(events.size());
  for (const auto& event : events) ordered.push_back(&event);
  const auto before = [](const BucketEventRecord<Payload>* a, const BucketEventRecord<Payload>* b) {
    if (a->timestamp != b->timestamp) return a->timestamp < b->timestamp;
    return a->id < b->id;
  };
  if (!std::is_sorted(ordered.begin(), ordered.end(), before)) std::stable_sort(ordered.begin(), ordered.end(), before);
  return ordered;
}

// Who gets a slice's time within one segment as a one-click rule target.
std::optional<TargetCandidate> sliceRuleTarget(bool websites, const ActivitySlice& slice,
                                               const StateSegmentRecord& segment) {
  if (websites) {
    if (isSupportedBrowser(slice.bundleID) && hasText(slice.domain))
      return TargetCandidate{RuleKind::domain, *slice.domain, *slice.domain, true};
    return std::nullopt;
  }
  // Only the application the state engine classified carries that classification's target.
  const ActivityClassificationSnapshot* app = classificationWithMatchValue(segment.payload.app);
  if (app && slice.appName && equalIgnoringCase(*slice.appName, app->label))
    return TargetCandidate{RuleKind::bundleID, *app->matchValue, app->label};
  return std::nullopt;
}

// The source that a segment's unexplained time goes to: the one its own payload names.
const std::string* segmentFallbackSourceName(bool websites, const StateSegmentRecord& segment) {
  const DerivedStatePayload& payload = segment.payload;
  if (websites) return payload.domain && !payload.domain->label.empty() ? &payload.domain->label : nullptr;
  if (payload.app && !payload.app->label.empty()) return &payload.app->label;
  if (payload.domain) return nullptr;
  // A source label names an application unless it names the phone or a website.
  if (hasText(payload.sourceLabel) && *payload.sourceLabel != kPhoneVisibleSourceLabel &&
      segment.reason != reason::distractingDomain && segment.reason != reason::autoPauseDistractingDomain)
    return &*payload.sourceLabel;
  return nullptr;
}

std::optional<TargetCandidate> segmentFallbackRuleTarget(bool websites, const StateSegmentRecord& segment) {
  if (websites) {
    if (const ActivityClassificationSnapshot* domain = classificationWithMatchValue(segment.payload.domain))
      return TargetCandidate{RuleKind::domain, *domain->matchValue, domain->label};
    return std::nullopt;
  }
  if (const ActivityClassificationSnapshot* app = classificationWithMatchValue(segment.payload.app))
    return TargetCandidate{RuleKind::bundleID, *app->matchValue, app->label};
  return std::nullopt;
}

// The rule target of a segment for the per-state summaries: its domain, else its application.
std::optional<RuleTarget> segmentRuleTarget(const StateSegmentRecord& segment) {
  if (const ActivityClassificationSnapshot* domain = classificationWithMatchValue(segment.payload.domain))
    return RuleTarget{RuleKind::domain, *domain->matchValue, domain->label};
  if (const ActivityClassificationSnapshot* app = classificationWithMatchValue(segment.payload.app))
    return RuleTarget{RuleKind::bundleID, *app->matchValue, app->label};
  return std::nullopt;
}

// The grouping key of the per-state source summaries.
struct StateSourceKey {
  std::string label;
  std::optional<RuleKind> ruleTargetKind;
  std::optional<std::string> ruleTargetValue;

  bool operator==(const StateSourceKey&) const = default;
};

struct StateSourceKeyHash {
  std::size_t operator()(const StateSourceKey& key) const {
    std::size_t seed = std::hash<std::string>{}(key.label);
    const auto combine = [&seed](std::size_t value) {
      seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    combine(key.ruleTargetKind.has_value());
    if (key.ruleTargetKind) combine(std::hash<std::string_view>{}(rawValue(*key.ruleTargetKind)));
    combine(key.ruleTargetValue.has_value());
    if (key.ruleTargetValue) combine(std::hash<std::string>{}(*key.ruleTargetValue));
    return seed;
  }
};

}  // namespace

std::vector<ActivitySlice> activitySlices(DateInterval interval,
                                          std::span<const BucketEventRecord<FrontmostAppEventPayload>> appEvents,
                                          std::span<const BucketEventRecord<BrowserDomainEventPayload>> browserEvents) {
  const auto apps = orderedEvents(appEvents);
  const auto pages = orderedEvents(browserEvents);
  std::vector<ActivitySlice> slices;
  if (apps.empty() && pages.empty()) return slices;
  slices.reserve(apps.size() + pages.size() + 1);

  Date cursor = interval.start;
  const FrontmostAppEventPayload* application = nullptr;
  std::optional<std::string> domain;
  std::size_t nextApp = 0;
  std::size_t nextPage = 0;
  const auto append = [&](Date end) {
    if (auto slice = makeActivitySlice(cursor, end, application, domain)) slices.push_back(std::move(*slice));
  };

  while (nextApp < apps.size() || nextPage < pages.size()) {
    Date eventTime = 0;
    if (nextApp < apps.size() && nextPage < pages.size())
      eventTime = std::min(apps[nextApp]->timestamp, pages[nextPage]->timestamp);
    else
      eventTime = nextApp < apps.size() ? apps[nextApp]->timestamp : pages[nextPage]->timestamp;

    if (eventTime > cursor) append(std::min(eventTime, interval.end));
    // Application changes at a moment apply before page changes at the same moment, so a
    // browser that just came to the front takes its page.
    for (; nextApp < apps.size() && apps[nextApp]->timestamp <= eventTime; ++nextApp)
      application = &apps[nextApp]->payload;
    for (; nextPage < pages.size() && pages[nextPage]->timestamp <= eventTime; ++nextPage) {
      // A page reported while another application is in front is not what the user saw.
      if (application && supportedBrowserNames().contains(application->bundleID))
        domain = pages[nextPage]->payload.domain;
    }
    if (eventTime >= interval.end) return slices;
    cursor = std::max(interval.start, eventTime);
  }
  append(interval.end);
  return slices;
}

std::vector<UsageSourceStat> usageSources(bool websites, std::span<const StateSegmentRecord> segments,
                                          DateInterval interval, std::span<const ActivitySlice> slices) {
  const CanonicalSegments ordered(segments);
  UsageTable table;
  for (const StateSegmentRecord& segment : ordered.segments()) {
    if (segment.state == SessionState::away || detail::isCameraWarmup(segment)) continue;
    const Date start = std::max(interval.start, segment.startedAt);
    const Date end = std::min(interval.end, segment.endedAt);
    if (!(end > start)) continue;

    double attributed = 0;
    // Slices follow each other in time, so those before the segment can be skipped at once.
    auto slice = std::partition_point(slices.begin(), slices.end(),
                                      [&](const ActivitySlice& s) { return s.interval.end <= start; });
    for (; slice != slices.end() && slice->interval.start < end; ++slice) {
      const Date overlapStart = std::max(start, slice->interval.start);
      const Date overlapEnd = std::min(end, slice->interval.end);
      if (!(overlapEnd > overlapStart)) continue;
      const std::optional<std::string>& keyText = websites ? slice->domain : slice->appName;
      // Only a browser's page is a website; any other application has no website key.
      if (!keyText || (websites && !isSupportedBrowser(slice->bundleID))) continue;
      const std::string* key = &*keyText;
      const double overlap = overlapEnd - overlapStart;
      table[*key].add(segment.state, overlap, sliceRuleTarget(websites, *slice, segment));
      attributed += overlap;
    }

    const double remaining = (end - start) - attributed;
    if (remaining > 0) {
      if (const std::string* name = segmentFallbackSourceName(websites, segment))
        table[*name].add(segment.state, remaining, segmentFallbackRuleTarget(websites, segment));
    }
  }
  return usageSourceStats(table);
}

std::vector<std::span<const UsageSourceStat>> appSourceLists(std::span<const SessionUsageSnapshot> snapshots) {
  std::vector<std::span<const UsageSourceStat>> lists;
  lists.reserve(snapshots.size());
  for (const SessionUsageSnapshot& snapshot : snapshots) lists.emplace_back(snapshot.appSources);
  return lists;
}

std::vector<std::span<const UsageSourceStat>> websiteSourceLists(std::span<const SessionUsageSnapshot> snapshots) {
  std::vector<std::span<const UsageSourceStat>> lists;
  lists.reserve(snapshots.size());
  for (const SessionUsageSnapshot& snapshot : snapshots) lists.emplace_back(snapshot.websiteSources);
  return lists;
}

std::vector<UsageSourceStat> mergeUsageSources(std::span<const std::span<const UsageSourceStat>> lists) {
  UsageTable table;
  for (const std::span<const UsageSourceStat> list : lists) {
    for (const UsageSourceStat& stat : list) {
      UsageSourceAccumulator& accumulator = table[stat.name];
      accumulator.seconds += stat.seconds;
      accumulator.stateBreakdown.focused += stat.stateBreakdown.focused;
      accumulator.stateBreakdown.neutral += stat.stateBreakdown.neutral;
      accumulator.stateBreakdown.attention += stat.stateBreakdown.attention;
      accumulator.stateBreakdown.phone += stat.stateBreakdown.phone;
      accumulator.stateBreakdown.digital += stat.stateBreakdown.digital;
      accumulator.stateBreakdown.unknown += stat.stateBreakdown.unknown;
      // A session's own conflict is not carried over: only the targets themselves are compared.
      accumulator.mergeTarget(candidate(stat.ruleTarget));
    }
  }
  return usageSourceStats(table);
}

std::vector<DistractionSourceStat> distractionSources(std::span<const SegmentSeconds> segments) {
  static const std::string attentionLabel(kAttentionRequiredSourceLabel);
  static const std::string phoneLabel(kPhoneVisibleSourceLabel);
  FirstSeenTable<std::string, double> table;
  for (const SegmentSeconds& entry : segments) {
    // A segment without length (one that has just opened) names no source.
    if (!(entry.seconds > 0)) continue;
    const StateSegmentRecord& segment = *entry.segment;
    switch (segment.state) {
      case SessionState::attentionRequired:
        table[attentionLabel] += entry.seconds;
        break;
      case SessionState::phoneDistraction:
        table[phoneLabel] += entry.seconds;
        break;
      case SessionState::digitalDistraction:
        if (segment.payload.sourceLabel) table[*segment.payload.sourceLabel] += entry.seconds;
        break;
      default:
        break;
    }
  }
  return distractionSourceStats(table);
}

std::vector<SessionStateSourceStat> stateSourceSummaries(SessionState state,
                                                         std::span<const StateSegmentRecord> segments,
                                                         std::optional<SessionStatus> status, Date now) {
  const CanonicalSegments canonical(segments);
  const std::span<const StateSegmentRecord> ordered = canonical.segments();
  const std::optional<Date> openEnd = status == SessionStatus::running ? std::optional<Date>(now) : std::nullopt;

  struct Entry {
    double seconds = 0;
    std::optional<RuleTarget> target;
  };
  FirstSeenTable<StateSourceKey, Entry, StateSourceKeyHash> table;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const StateSegmentRecord& segment = ordered[i];
    if (segment.state != state) continue;
    // Camera set-up is not a source of the unknown state.
    if (state == SessionState::unknown && detail::isCameraWarmup(segment)) continue;
    const Date end = openEnd && i + 1 == ordered.size() ? std::max(*openEnd, segment.endedAt) : segment.endedAt;
    const double duration = end - segment.startedAt;
    if (!(duration > 0)) continue;

    std::optional<RuleTarget> target = segmentRuleTarget(segment);
    StateSourceKey key{segmentTitle(segment), std::nullopt, std::nullopt};
    if (target) {
      key.ruleTargetKind = target->kind;
      key.ruleTargetValue = target->matchValue;
    }
    Entry& entry = table[key];
    entry.seconds += duration;
    // The newest segment of a source supplies its display label.
    entry.target = std::move(target);
  }

  std::vector<SessionStateSourceStat> stats;
  stats.reserve(table.entries().size());
  for (const auto& [key, entry] : table.entries()) stats.push_back({key.label, entry.seconds, entry.target});
  detail::sortByMostSeconds(stats, [](const SessionStateSourceStat& stat) -> const std::string& { return stat.label; });
  return stats;
}

std::string segmentTitle(const StateSegmentRecord& segment) {
  const DerivedStatePayload& payload = segment.payload;
  if (hasText(payload.sourceLabel)) return *payload.sourceLabel;
  if (payload.domain && !payload.domain->label.empty()) return payload.domain->label;
  if (payload.app && !payload.app->label.empty()) return payload.app->label;
  if (const std::optional<std::string_view> title = titleForReason(segment.reason)) return std::string(*title);
  return stateDisplayLabel(segment.reason, segment.state);
}

std::string stateSourceTitle(SessionState state, std::span<const StateSegmentRecord> segments) {
  // Order does not matter for the distinct reasons, so the list is not sorted here.
  const std::string* onlyReason = nullptr;
  for (const StateSegmentRecord& segment : segments) {
    if (segment.state != state) continue;
    if (!onlyReason) {
      onlyReason = &segment.reason;
    } else if (*onlyReason != segment.reason) {
      return std::string(displayLabel(state));
    }
  }
  if (!onlyReason) return std::string(displayLabel(state));
  return stateDisplayLabel(*onlyReason, state);
}

}  // namespace lanternmoss::AnalyticsBuilder
