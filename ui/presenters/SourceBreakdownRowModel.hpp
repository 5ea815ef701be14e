#pragma once

// One source in a breakdown of where time went, as the caller groups sources: its name and
// seconds, its dominant state, the rule a one-click classification would write and the one
// saved for it, and whether it stands for several sources together.

#include <optional>
#include <string>

#include "model/Records.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

struct SourceBreakdownRowModel {
  std::string name{};
  double seconds = 0;
  std::optional<SessionState> dominantState{};
  std::optional<RuleTarget> ruleTarget{};
  std::optional<RuleClassification> savedClassification{};
  bool showsRuleEditor = false;
  bool isAggregate = false;

  // "<kind>:<match value>" with a rule target, else the name; then "-true" or "-false" for
  // the aggregate flag, so a source and a summary row of one name never collide.
  std::string id() const;

  bool operator==(const SourceBreakdownRowModel&) const = default;
};

}  // namespace lanternmoss
