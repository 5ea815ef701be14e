#include "ui/presenters/DashboardSourceRows.hpp"

#include <algorithm>

#include "model/FormattingDates.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "model/FormattingUnicode.hpp"
#include "ui/presenters/SourceDominantState.hpp"

namespace lanternmoss {

namespace {

std::vector<SourceDisplayStat> usageStats(const std::vector<UsageSourceStat>& sources) {
  std::vector<SourceDisplayStat> stats;
  stats.reserve(sources.size());
  for (const UsageSourceStat& source : sources)
    stats.push_back({source.name, source.seconds, dominantState(source.stateBreakdown)});
  return stats;
}

}  // namespace

const std::vector<SourceCardTab>& allSourceCardTabs() {
  static const std::vector<SourceCardTab> tabs{SourceCardTab::apps, SourceCardTab::websites,
                                               SourceCardTab::distractions};
  return tabs;
}

const std::vector<SessionSourceTab>& allSessionSourceTabs() {
  static const std::vector<SessionSourceTab> tabs{SessionSourceTab::apps, SessionSourceTab::websites};
  return tabs;
}

std::string_view rawValue(SourceCardTab tab) {
  switch (tab) {
    case SourceCardTab::apps:
      return "apps";
    case SourceCardTab::websites:
      return "websites";
    case SourceCardTab::distractions:
      return "distractions";
  }
  return "apps";
}

std::string_view rawValue(SessionSourceTab tab) { return tab == SessionSourceTab::websites ? "websites" : "apps"; }

std::string_view title(SourceCardTab tab) {
  switch (tab) {
    case SourceCardTab::apps:
      return "Apps";
    case SourceCardTab::websites:
      return "Websites";
    case SourceCardTab::distractions:
      return "Distractions";
  }
  return "Apps";
}

std::string_view title(SessionSourceTab tab) { return tab == SessionSourceTab::websites ? "Websites" : "Apps"; }

std::optional<SourceCardTab> sourceCardTabFromRawValue(std::string_view text) {
  for (SourceCardTab tab : allSourceCardTabs())
    if (rawValue(tab) == text) return tab;
  return std::nullopt;
}

std::optional<SessionSourceTab> sessionSourceTabFromRawValue(std::string_view text) {
  for (SessionSourceTab tab : allSessionSourceTabs())
    if (rawValue(tab) == text) return tab;
  return std::nullopt;
}

std::vector<SourceBreakdownRowModel> sourceRows(const std::vector<SourceDisplayStat>& stats, std::size_t limit,
                                                bool showsAll) {
  const bool folds = !showsAll && stats.size() > limit;
  const std::size_t own = folds ? limit : stats.size();
  std::vector<SourceBreakdownRowModel> rows;
  rows.reserve(own + (folds ? 1 : 0));
  for (std::size_t i = 0; i < own; ++i)
    rows.push_back({.name = stats[i].name, .seconds = stats[i].seconds, .dominantState = stats[i].dominantState});
  if (folds) {
    double rest = 0;
    for (std::size_t i = limit; i < stats.size(); ++i) rest += stats[i].seconds;
    rows.push_back(
        {.name = "More (" + std::to_string(stats.size() - limit) + ")", .seconds = rest, .isAggregate = true});
  }
  return rows;
}

double totalSourceSeconds(const std::vector<SourceDisplayStat>& stats) {
  double total = 0;
  for (const SourceDisplayStat& stat : stats) total += stat.seconds;
  return total;
}

std::vector<SourceDisplayStat> DashboardSourcesPresentation::stats(const AnalyticsPeriodSnapshot& snapshot,
                                                                   SourceCardTab tab) {
  switch (tab) {
    case SourceCardTab::apps:
      return usageStats(snapshot.appSources);
    case SourceCardTab::websites:
      return usageStats(snapshot.websiteSources);
    case SourceCardTab::distractions: {
      std::vector<SourceDisplayStat> stats;
      for (const DistractionSourceStat& source : snapshot.distractionSources)
        stats.push_back({source.name, source.seconds, std::nullopt});
      return stats;
    }
  }
  return {};
}

DashboardSourcesPresentation DashboardSourcesPresentation::make(const AnalyticsPeriodSnapshot& snapshot,
                                                                SourceCardTab tab) {
  DashboardSourcesPresentation p;
  const std::vector<SourceDisplayStat> all = stats(snapshot, tab);
  p.rows = sourceRows(all, kRowLimit, false);
  p.totalSeconds = totalSourceSeconds(all);
  switch (tab) {
    case SourceCardTab::apps:
      p.emptyText = "No app data yet.";
      break;
    case SourceCardTab::websites:
      p.emptyText = "No website data yet.";
      break;
    case SourceCardTab::distractions:
      p.emptyText = "No distraction data yet.";
      break;
  }
  p.sessionBreakdownEnabled = !snapshot.sessionUsageSnapshots.empty();
  return p;
}

std::optional<std::string> SessionBreakdownSheetPresentation::resolvedSessionUsageID(
    const AnalyticsPeriodSnapshot& snapshot, const std::optional<std::string>& selected,
    const std::optional<FocusSessionRecord>& currentSession) {
  const auto& usages = snapshot.sessionUsageSnapshots;
  const auto listed = [&](const std::string& id) {
    return std::any_of(usages.begin(), usages.end(), [&](const SessionUsageSnapshot& u) { return u.session.id == id; });
  };
  if (selected && listed(*selected)) return selected;
  if (currentSession && listed(currentSession->id)) return currentSession->id;
  if (!usages.empty()) return usages.front().session.id;
  return std::nullopt;
}

SessionBreakdownSheetPresentation SessionBreakdownSheetPresentation::make(
    const AnalyticsPeriodSnapshot& snapshot, const std::optional<std::string>& selected,
    const std::optional<FocusSessionRecord>& currentSession, SessionSourceTab tab, const LocaleContext& locale) {
  SessionBreakdownSheetPresentation p;
  p.isEmpty = snapshot.sessionUsageSnapshots.empty();
  const std::optional<std::string> resolved = resolvedSessionUsageID(snapshot, selected, currentSession);
  const SessionUsageSnapshot* matched = nullptr;
  for (const SessionUsageSnapshot& usage : snapshot.sessionUsageSnapshots) {
    p.choices.push_back({usage.session.id, sessionTitle(usage.session.goalText, usage.session.startedAt, locale)});
    if (!matched && resolved && usage.session.id == *resolved) matched = &usage;
  }
  p.selectedID = resolved.value_or("");
  p.cardTitle = matched ? sessionTitle(matched->session.goalText, matched->session.startedAt, locale) : kTitle;
  p.cardSubtitle = "Only the portion inside " + lowercased(snapshot.title) + " is counted.";
  p.dateLine = matched ? mediumDateFormatter(locale).string(matched->session.startedAt) : snapshot.detail;
  p.detailLine = snapshot.detail;
  std::vector<SourceDisplayStat> stats;
  if (matched) stats = usageStats(tab == SessionSourceTab::apps ? matched->appSources : matched->websiteSources);
  p.rows = sourceRows(stats, 0, true);
  p.totalSeconds = totalSourceSeconds(stats);
  p.emptyText =
      tab == SessionSourceTab::apps ? "No app data yet for this session." : "No website data yet for this session.";
  return p;
}

}  // namespace lanternmoss
