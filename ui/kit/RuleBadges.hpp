#pragma once

// The capsules that name a classification or a state: the rule chip of the rules list, the
// saved-rule badge ("Future: " and the classification) and the source's dominant-state badge.

#include "model/Vocabularies.hpp"
#include "ui/kit/CapsuleLabel.hpp"

namespace lanternmoss {

// The classification's title in caption medium on its colour at 0.16.
class RuleChip : public CapsuleLabel {
  Q_OBJECT

 public:
  explicit RuleChip(RuleClassification classification, QWidget* parent = nullptr);

  static CapsuleLabel::Look lookOf(RuleClassification classification);
};

// "Future: " and the title behind the sliders symbol, on the colour at 0.12 with a 0.18 line.
class SavedRuleBadge : public CapsuleLabel {
  Q_OBJECT

 public:
  explicit SavedRuleBadge(RuleClassification classification, QWidget* parent = nullptr);
};

// The state's title from the state table, on its colour at 0.12 with a 0.18 line.
class SourceStateBadge : public CapsuleLabel {
  Q_OBJECT

 public:
  explicit SourceStateBadge(SessionState state, QWidget* parent = nullptr);
};

}  // namespace lanternmoss
