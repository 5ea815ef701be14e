#pragma once

// How a rule classification is titled and coloured wherever it is drawn: productive green,
// neutral blue, distracting orange, each titled by its raw value capitalised.

#include <array>
#include <string>

#include "model/Vocabularies.hpp"
#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

struct ClassificationStyle {
  std::string title;
  NamedColor tint = NamedColor::blue;

  bool operator==(const ClassificationStyle&) const = default;
};

const ClassificationStyle& classificationStyle(RuleClassification classification);

// The order of the classification buttons.
inline constexpr std::array<RuleClassification, 3> kClassificationButtonOrder{
    RuleClassification::productive, RuleClassification::neutral, RuleClassification::distracting};

// "Classify " and the target's label: the accessible name of a row of classification buttons.
std::string classifyAccessibilityLabel(const std::string& displayLabel);

}  // namespace lanternmoss
