#include "ui/presenters/SessionSnapshotRowPresentation.hpp"

#include <algorithm>
#include <utility>

#include "model/FormattingDates.hpp"
#include "model/FormattingDurations.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

double SessionSnapshotRowPresentation::trackedSeconds(const SessionBreakdown& b) {
  return b.focused + b.neutral + b.attention + b.phone + b.digital + b.away + b.unknown;
}

SessionState SessionSnapshotRowPresentation::dominantState(const SessionBreakdown& b) {
  const std::pair<SessionState, double> candidates[] = {
      {SessionState::focused, b.focused},
      {SessionState::neutral, b.neutral},
      {SessionState::phoneDistraction, b.phone},
      {SessionState::digitalDistraction, b.digital},
      {SessionState::away, b.away},
      {SessionState::unknown, b.unknown},
  };
  std::pair<SessionState, double> dominant = candidates[0];
  for (const auto& candidate : candidates)
    if (candidate.second > dominant.second) dominant = candidate;
  return dominant.first;
}

SessionSnapshotRowPresentation SessionSnapshotRowPresentation::make(const SessionSnapshot& snapshot, bool isSelected,
                                                                    const LocaleContext& locale) {
  const SessionBreakdown& breakdown = snapshot.breakdown;
  const double tracked = trackedSeconds(breakdown);
  const double rate = tracked > 0 ? breakdown.focused / tracked : 0;
  const bool setupOnly = tracked == 0 && breakdown.setup > 0;
  const SessionState dominant = dominantState(breakdown);

  SessionSnapshotRowPresentation row;
  row.title = sessionTitle(snapshot.session.goalText, snapshot.session.startedAt, locale);
  row.dateText = mediumDateFormatter(locale).string(snapshot.session.startedAt);
  row.focusRateText = percentText(rate);
  row.focusRateTint = tracked > 0 && rate >= kGoodFocusRate ? NamedColor::green : NamedColor::secondary;
  row.pill.state = dominant;
  row.pill.labelOverride = setupOnly ? std::string("Setup") : stateStyle(dominant).title;
  if (setupOnly) row.pill.systemImageOverride = "camera.aperture"_symbol;
  row.durationText = clockDurationText(tracked + breakdown.setup);
  row.sourceText = snapshot.primarySource.value_or("No dominant distraction source");
  row.isSelected = isSelected;
  return row;
}

}  // namespace lanternmoss
