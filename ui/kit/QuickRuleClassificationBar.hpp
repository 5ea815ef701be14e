#pragma once

// Three buttons, Productive, Neutral and Distracting, sharing one row, with which the user
// classifies one app or site in a click. The saved classification, if any, is marked with a
// checkmark and a stronger fill; a click hands the button's classification to the caller,
// also when it is the selected one, and the bar waits to be told the new saved value.

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "model/Records.hpp"
#include "ui/kit/Palette.hpp"

namespace lanternmoss {

class QuickRuleClassificationButton : public QAbstractButton {
  Q_OBJECT

 public:
  QuickRuleClassificationButton(RuleClassification classification, QWidget* parent = nullptr);

  RuleClassification classification() const { return classification_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  RuleClassification classification_;
  bool selected_ = false;
};

class QuickRuleClassificationBar : public QWidget {
  Q_OBJECT

 public:
  QuickRuleClassificationBar(RuleTarget ruleTarget, std::optional<RuleClassification> selectedClassification,
                             std::function<void(RuleClassification)> onSelect, QWidget* parent = nullptr);

  void setRuleTarget(RuleTarget ruleTarget, std::optional<RuleClassification> selectedClassification);
  const RuleTarget& ruleTarget() const { return ruleTarget_; }
  const std::vector<QuickRuleClassificationButton*>& buttons() const { return buttons_; }

 private:
  RuleTarget ruleTarget_;
  std::function<void(RuleClassification)> onSelect_;
  std::vector<QuickRuleClassificationButton*> buttons_;
};

}  // namespace lanternmoss
