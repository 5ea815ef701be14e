#include "ui/presenters/SourceBreakdownRowModel.hpp"

#include "model/RuleTargetKey.hpp"

namespace lanternmoss {

std::string SourceBreakdownRowModel::id() const {
  std::string identity = ruleTarget ? ruleTargetKey(*ruleTarget) : name;
  return identity + (isAggregate ? "-true" : "-false");
}

}  // namespace lanternmoss
