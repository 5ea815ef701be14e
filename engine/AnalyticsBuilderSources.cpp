#include <unicode/stringoptions.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/ActivitySliceBuilder.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "engine/AnalyticsBuilderDetail.hpp"
#include "engine/ReasonTitles.hpp"
#include "model/FormattingSourceNames.hpp"
#include "model/VocabularyTexts.hpp"

namespace lanternmoss::AnalyticsBuilder {

namespace {

constexpr std::string_view kAttentionRequiredSourceLabel = "Attention required";

using detail::FirstSeenTable;
using detail::TargetCandidate;
using detail::UsageTable;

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

std::optional<TargetCandidate> candidate(const std::optional<RuleTarget>& target) {
  if (!target) return std::nullopt;
  return TargetCandidate{target->kind, target->matchValue, target->displayLabel};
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
  return ActivitySliceBuilder::fromEvents(interval, appEvents, browserEvents).takeSlices();
}

std::vector<UsageSourceStat> usageSources(bool websites, std::span<const StateSegmentRecord> segments,
                                          DateInterval interval, std::span<const ActivitySlice> slices) {
  const CanonicalSegments ordered(segments);
  UsageTable table;
  for (const StateSegmentRecord& segment : ordered.segments())
    detail::addSegmentUsage(table, websites, segment, interval, slices);
  return detail::usageSourceStats(table);
}

namespace detail {

void addSegmentUsage(UsageTable& table, bool websites, const StateSegmentRecord& segment, DateInterval interval,
                     std::span<const ActivitySlice> slices) {
  if (segment.state == SessionState::away || detail::isCameraWarmup(segment)) return;
  const Date start = std::max(interval.start, segment.startedAt);
  const Date end = std::min(interval.end, segment.endedAt);
  if (!(end > start)) return;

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
    const double overlap = overlapEnd - overlapStart;
    table[*keyText].add(segment.state, overlap, sliceRuleTarget(websites, *slice, segment));
    attributed += overlap;
  }

  const double remaining = (end - start) - attributed;
  if (remaining > 0) {
    if (const std::string* name = segmentFallbackSourceName(websites, segment))
      table[*name].add(segment.state, remaining, segmentFallbackRuleTarget(websites, segment));
  }
}

std::vector<UsageSourceStat> usageSourceStats(const UsageTable& table) {
  std::vector<UsageSourceStat> stats;
  stats.reserve(table.entries().size());
  for (const auto& [name, accumulator] : table.entries())
    stats.push_back({name, accumulator.seconds, accumulator.stateBreakdown, accumulator.ruleTarget});
  sortByMostSeconds(stats, [](const UsageSourceStat& stat) -> const std::string& { return stat.name; });
  return stats;
}

std::vector<DistractionSourceStat> distractionSourceStats(const DistractionTable& table) {
  std::vector<DistractionSourceStat> stats;
  stats.reserve(table.entries().size());
  for (const auto& [name, seconds] : table.entries()) stats.push_back({name, seconds});
  sortByMostSeconds(stats, [](const DistractionSourceStat& stat) -> const std::string& { return stat.name; });
  return stats;
}

void addDistraction(DistractionTable& table, const StateSegmentRecord& segment, double seconds) {
  static const std::string attentionLabel(kAttentionRequiredSourceLabel);
  static const std::string phoneLabel(kPhoneVisibleSourceLabel);
  // A segment without length (one that has just opened) names no source.
  if (!(seconds > 0)) return;
  switch (segment.state) {
    case SessionState::attentionRequired:
      table[attentionLabel] += seconds;
      break;
    case SessionState::phoneDistraction:
      table[phoneLabel] += seconds;
      break;
    case SessionState::digitalDistraction:
      if (segment.payload.sourceLabel) table[*segment.payload.sourceLabel] += seconds;
      break;
    default:
      break;
  }
}

}  // namespace detail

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
      detail::UsageSourceAccumulator& accumulator = table[stat.name];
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
  return detail::usageSourceStats(table);
}

std::vector<DistractionSourceStat> distractionSources(std::span<const SegmentSeconds> segments) {
  detail::DistractionTable table;
  for (const SegmentSeconds& entry : segments) detail::addDistraction(table, *entry.segment, entry.seconds);
  return detail::distractionSourceStats(table);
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
