#pragma once

// The plain-sentence judgement of one past session that heads its detail: a headline with its
// symbol and tint, and the sentences that explain it. Tracked time is every state's time but
// setup's; interruption time is attention, phone, digital and away time (neutral and unknown
// time interrupt nothing). Comparisons are on the exact values.

#include <string>

#include "model/AnalyticsSnapshots.hpp"
#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

struct SessionVerdict {
  // A session at or above this share of focused tracked time stayed mostly clean.
  static constexpr double kMostlyCleanFocusRate = 0.65;

  std::string title{};
  std::string detail{};
  NamedColor tint = NamedColor::yellow;
  std::string systemImage{};

  // The first of six rules that holds decides; the detail is stateDetailSentences.
  static SessionVerdict of(const SessionSnapshot& snapshot);

  // "Goal: …. Focused time was …." and one sentence per kind of time the session had; a
  // session of setup time alone says only that.
  static std::string stateDetailSentences(const SessionSnapshot& snapshot);

  static double trackedSeconds(const SessionBreakdown& breakdown);
  static double interruptionSeconds(const SessionBreakdown& breakdown);

  bool operator==(const SessionVerdict&) const = default;
};

}  // namespace lanternmoss
