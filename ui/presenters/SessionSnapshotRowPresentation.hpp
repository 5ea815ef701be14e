#pragma once

// A session's summary row: its title and date, its focus rate (green from 65 % of tracked
// time), its dominant state as a pill with the time, and its main distraction source. Setup
// time counts in the duration but not in the rate or the dominant state; a session with only
// setup time reads "Setup".

#include <string>

#include "model/AnalyticsSnapshots.hpp"
#include "model/LocaleContext.hpp"
#include "ui/presenters/NamedColor.hpp"
#include "ui/presenters/StatePillPresentation.hpp"

namespace lanternmoss {

struct SessionSnapshotRowPresentation {
  static constexpr double kGoodFocusRate = 0.65;

  std::string title{};
  std::string dateText{};
  std::string focusRateText{};
  NamedColor focusRateTint = NamedColor::secondary;
  StatePillPresentation pill{};
  std::string durationText{};
  std::string sourceText{};
  bool isSelected = false;

  static SessionSnapshotRowPresentation make(const SessionSnapshot& snapshot, bool isSelected,
                                             const LocaleContext& locale);

  // Every state's seconds but setup's.
  static double trackedSeconds(const SessionBreakdown& breakdown);
  // The longest of focused, neutral, phone, digital, away and unknown, earlier on ties;
  // attention-required time never decides.
  static SessionState dominantState(const SessionBreakdown& breakdown);

  bool operator==(const SessionSnapshotRowPresentation&) const = default;
};

}  // namespace lanternmoss
