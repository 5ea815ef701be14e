#pragma once

// Three buttons, Productive, Neutral and Distracting, sharing one row, with which the user
// classifies one app or site in a click: the one control for it wherever it is offered (the
// home screen's current source, the tray panel, a session's sources). The saved classification,
// if any, is marked with a checkmark, a stronger fill and a wider edge, and told to assistive
// technologies as the checked button; a click hands the button's classification to the caller,
// also when it is the selected one, and the bar waits to be told the new saved value. Each
// button's edge is its colour, which stands 3:1 or more from the surfaces it is on.
//
// The compact look (the tray panel, 372 points wide) pads the titles less.

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "model/Records.hpp"
#include "ui/kit/Palette.hpp"

namespace lanternmoss {

struct QuickRuleClassificationLook {
  bool compact = false;
};

class QuickRuleClassificationButton : public QAbstractButton {
  Q_OBJECT

 public:
  using Look = QuickRuleClassificationLook;

  QuickRuleClassificationButton(RuleClassification classification, QWidget* parent = nullptr, Look look = {});

  RuleClassification classification() const { return classification_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  // The edge as drawn: the classification's colour.
  QColor edgeColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int horizontalPadding() const;
  int verticalPadding() const;

  Appearance appearance_;
  RuleClassification classification_;
  Look look_;
  bool selected_ = false;
};

class QuickRuleClassificationBar : public QWidget {
  Q_OBJECT

 public:
  QuickRuleClassificationBar(RuleTarget ruleTarget, std::optional<RuleClassification> selectedClassification,
                             std::function<void(RuleClassification)> onSelect, QWidget* parent = nullptr,
                             QuickRuleClassificationLook look = {});

  void setRuleTarget(RuleTarget ruleTarget, std::optional<RuleClassification> selectedClassification);
  const RuleTarget& ruleTarget() const { return ruleTarget_; }
  const std::vector<QuickRuleClassificationButton*>& buttons() const { return buttons_; }
  QuickRuleClassificationButton* button(RuleClassification classification) const;
  std::optional<RuleClassification> selectedClassification() const;

 private:
  RuleTarget ruleTarget_;
  std::function<void(RuleClassification)> onSelect_;
  std::vector<QuickRuleClassificationButton*> buttons_;
};

}  // namespace lanternmoss
