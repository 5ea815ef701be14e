#pragma once

// The "Current Source" card of the home signals grid: the activity the live session is judging
// now, why marking it matters, and, when it can be classified, the three buttons that save an
// exact rule for it and apply it to the live session at once. The button of the target's saved
// exact rule shows and tells that it is the chosen one; each click saves its classification
// again.

#include <functional>

#include "ui/kit/DashboardCard.hpp"
#include "ui/presenters/HomeSignalsGridPresentation.hpp"

class QLabel;

namespace lanternmoss {

class QuickRuleClassificationBar;
class SymbolLabel;

class LiveSourceClassificationCard : public DashboardCard {
  Q_OBJECT

 public:
  LiveSourceClassificationCard(const HomeCurrentSourceValue& value, std::function<void(RuleClassification)> onSelect,
                               QWidget* parent = nullptr);

  void setValue(const HomeCurrentSourceValue& value);
  SymbolLabel& activity() const { return *activity_; }
  QLabel& explanation() const { return *explanation_; }
  // Hidden while there is nothing to classify.
  QuickRuleClassificationBar& bar() const { return *bar_; }

 private:
  std::optional<HomeCurrentSourceValue> value_;
  SymbolLabel* activity_ = nullptr;
  QLabel* explanation_ = nullptr;
  QuickRuleClassificationBar* bar_ = nullptr;
};

}  // namespace lanternmoss
