#include "ui/presenters/ClassificationStyle.hpp"

namespace lanternmoss {

const ClassificationStyle& classificationStyle(RuleClassification classification) {
  static const ClassificationStyle productive{"Productive", NamedColor::green};
  static const ClassificationStyle neutral{"Neutral", NamedColor::blue};
  static const ClassificationStyle distracting{"Distracting", NamedColor::orange};
  switch (classification) {
    case RuleClassification::productive:
      return productive;
    case RuleClassification::neutral:
      return neutral;
    case RuleClassification::distracting:
      return distracting;
  }
  return neutral;
}

std::string classifyAccessibilityLabel(const std::string& displayLabel) { return "Classify " + displayLabel; }

}  // namespace lanternmoss
