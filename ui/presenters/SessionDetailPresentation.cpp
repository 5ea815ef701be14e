#include "ui/presenters/SessionDetailPresentation.hpp"

#include "model/FormattingDates.hpp"
#include "model/FormattingDurations.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "model/VocabularyTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

SessionStateBreakdownTile SessionStateBreakdownTile::make(const SessionStateBreakdownItem& item, double total) {
  SessionStateBreakdownTile tile;
  tile.item = item;
  tile.total = total;
  tile.durationText = clockDurationText(item.duration);
  tile.shareText = total > 0 ? percentText(item.duration / total) + " of session" : "No time recorded";
  return tile;
}

std::string SessionStateBreakdownTile::spokenText() const {
  return item.label + ", " + durationText + ", " + shareText;
}

double SessionDetailPresentation::allStateSeconds(const SessionBreakdown& b) {
  return SessionVerdict::trackedSeconds(b) + b.setup;
}

std::vector<SessionStateBreakdownItem> SessionDetailPresentation::breakdownItems(const SessionSnapshot& snapshot) {
  const SessionBreakdown& b = snapshot.breakdown;
  return {
      {"Focused", "checkmark.circle.fill"_symbol, NamedColor::green, b.focused},
      {"Neutral", "minus.circle.fill"_symbol, NamedColor::blue, b.neutral},
      {"Phone", "iphone.gen3.circle.fill"_symbol, NamedColor::red, b.phone},
      {"Digital", "exclamationmark.triangle.fill"_symbol, NamedColor::red, b.digital},
      {"Away", "person.crop.circle.badge.exclamationmark"_symbol, NamedColor::yellow, b.away},
      {"Unknown", "questionmark.circle.fill"_symbol, NamedColor::gray, b.unknown},
  };
}

std::string SessionDetailPresentation::timelineSubtitle(const SessionSnapshot& snapshot, const LocaleContext& locale) {
  const SessionBreakdown& b = snapshot.breakdown;
  const double tracked = SessionVerdict::trackedSeconds(b);
  std::string text = mediumDateFormatter(locale).string(snapshot.session.startedAt) + " \u2022 ";
  if (tracked == 0 && b.setup > 0) return text + clockDurationText(b.setup) + " total \u2022 Setup only";
  return text + clockDurationText(tracked + b.setup) + " total \u2022 " +
         percentText(tracked > 0 ? b.focused / tracked : 0) + " focused";
}

std::vector<SessionSummaryFact> SessionDetailPresentation::summaryFacts(
    const SessionSnapshot& snapshot, const std::vector<StateSegmentRecord>& segments) {
  return {
      {"Goal", snapshot.session.goalText.value_or("No goal set")},
      {"Primary Cause", snapshot.primarySource.value_or("No dominant distraction source")},
      {"Interruptions", std::to_string(snapshot.breakdown.interruptions)},
      {"Final State",
       segments.empty() ? std::string("Unknown") : stateDisplayLabel(segments.back().reason, segments.back().state)},
  };
}

SessionDetailPresentation SessionDetailPresentation::make(const SessionSnapshot& snapshot,
                                                          const std::vector<StateSegmentRecord>& segments,
                                                          const LocaleContext& locale) {
  SessionDetailPresentation detail;
  detail.verdict = SessionVerdict::of(snapshot);
  detail.timelineTitle = sessionTitle(snapshot.session.goalText, snapshot.session.startedAt, locale);
  detail.timelineCardSubtitle = timelineSubtitle(snapshot, locale);
  detail.shareSubject = kShareSubjectPrefix + detail.timelineTitle;
  detail.shareText = shareSummaryText(snapshot);
  const double total = allStateSeconds(snapshot.breakdown);
  for (const SessionStateBreakdownItem& item : breakdownItems(snapshot))
    detail.tiles.push_back(SessionStateBreakdownTile::make(item, total));
  detail.facts = summaryFacts(snapshot, segments);
  detail.hasEventLog = !snapshot.eventLog.empty();
  return detail;
}

}  // namespace lanternmoss
