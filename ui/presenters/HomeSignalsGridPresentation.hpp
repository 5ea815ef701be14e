#pragma once

// The home screen's signals grid: during a session the camera and browser cards, the "Current
// Source" card while another application is in front, and the "Current Risk" and "Attention"
// quick signal cards; without a session only the setup cards that still lead somewhere, and
// no grid at all when nothing is left to set up.

#include <optional>
#include <string>
#include <vector>

#include "model/Records.hpp"
#include "ui/presenters/HomeSetupCardPresentation.hpp"

namespace lanternmoss {

enum class HomeSignalCard { camera, browser, currentSource, currentRisk, attention };

struct HomeQuickSignalValue {
  std::string title{};
  std::string value{};
  std::string detail{};
  NamedColor tint = NamedColor::secondary;
  std::string systemImage{};

  bool operator==(const HomeQuickSignalValue&) const = default;
};

struct HomeCurrentSourceValue {
  std::string activityLine{};
  // None: the card shows no classification buttons.
  std::optional<RuleTarget> target{};
  // What the target's own exact rule says, shown and told as the chosen button; none without one.
  std::optional<RuleClassification> savedClassification{};

  bool operator==(const HomeCurrentSourceValue&) const = default;
};

struct HomeSignalsGridPresentation {
  static constexpr int kColumnMinimum = 220;
  static constexpr const char* kCurrentSourceExplanation =
      "Only frontmost activity can count toward distraction rules. Mark it once here to update the live session "
      "immediately and save that choice in Rules.";

  // In grid order; empty: no grid.
  std::vector<HomeSignalCard> cards{};
  HomeSetupCardPresentation camera{};
  HomeSetupCardPresentation browser{};
  HomeCurrentSourceValue currentSource{};
  HomeQuickSignalValue currentRisk{};
  HomeQuickSignalValue attention{};

  static HomeSignalsGridPresentation of(const SessionView& coordinator);

  bool operator==(const HomeSignalsGridPresentation&) const = default;
};

// The camera or the browser still needs setting up.
bool needsSignalSetup(const SessionView& coordinator);

}  // namespace lanternmoss
