#include "ui/presenters/SessionVerdict.hpp"

#include <vector>

#include "model/FormattingDurations.hpp"
#include "ui/presenters/SessionSnapshotRowPresentation.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

double SessionVerdict::trackedSeconds(const SessionBreakdown& breakdown) {
  return SessionSnapshotRowPresentation::trackedSeconds(breakdown);
}

double SessionVerdict::interruptionSeconds(const SessionBreakdown& b) {
  return b.attention + b.phone + b.digital + b.away;
}

SessionVerdict SessionVerdict::of(const SessionSnapshot& snapshot) {
  const SessionBreakdown& b = snapshot.breakdown;
  const double tracked = trackedSeconds(b);
  const double interruption = interruptionSeconds(b);
  SessionVerdict verdict;
  verdict.detail = stateDetailSentences(snapshot);
  const auto decide = [&](const char* title, std::string symbol, NamedColor tint) {
    verdict.title = title;
    verdict.systemImage = std::move(symbol);
    verdict.tint = tint;
    return verdict;
  };
  if (tracked == 0)
    return decide("This session has not accumulated enough data yet.", "clock.badge.questionmark.fill"_symbol,
                  NamedColor::yellow);
  if (interruption > b.focused)
    return decide("This session was interrupted more than it was focused.", "exclamationmark.triangle.fill"_symbol,
                  NamedColor::orange);
  if (b.unknown > 0 && b.unknown >= interruption)
    return decide("This session stayed focused, but some time could not be classified.",
                  "questionmark.circle.fill"_symbol, NamedColor::yellow);
  if (b.neutral > 0 && interruption == 0)
    return decide("This session stayed clean, but some time was neutral instead of focused.",
                  "minus.circle.fill"_symbol, NamedColor::blue);
  if (tracked > 0 && b.focused / tracked >= kMostlyCleanFocusRate)
    return decide("This session stayed mostly clean.", "sparkles"_symbol, NamedColor::green);
  return decide("This session had interruptions, but focus still led overall.", "minus.circle.fill"_symbol,
                NamedColor::orange);
}

std::string SessionVerdict::stateDetailSentences(const SessionSnapshot& snapshot) {
  const SessionBreakdown& b = snapshot.breakdown;
  const std::optional<std::string>& goal = snapshot.session.goalText;
  if (trackedSeconds(b) == 0 && b.setup > 0) {
    const std::string setup = "Setup time was " + clockDurationText(b.setup) + ".";
    return goal ? "Goal: " + *goal + ". " + setup : setup;
  }
  std::vector<std::string> sentences;
  if (goal) sentences.push_back("Goal: " + *goal + ".");
  sentences.push_back("Focused time was " + clockDurationText(b.focused) + ".");
  const auto add = [&](double seconds, const char* what) {
    if (seconds > 0) sentences.push_back(std::string(what) + " time was " + clockDurationText(seconds) + ".");
  };
  add(b.phone, "Phone");
  add(b.digital, "Digital distraction");
  add(b.neutral, "Neutral");
  add(b.away, "Away");
  add(b.unknown, "Unclassified");
  // Attention time has no sentence of its own: it only counts as an interruption.
  if (interruptionSeconds(b) == 0) sentences.push_back("No interruption time was recorded.");
  add(b.setup, "Setup");
  std::string text;
  for (const std::string& sentence : sentences) text += (text.empty() ? "" : " ") + sentence;
  return text;
}

}  // namespace lanternmoss
