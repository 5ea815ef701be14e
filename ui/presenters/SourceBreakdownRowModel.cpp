#include "ui/presenters/SourceBreakdownRowModel.hpp"

namespace lanternmoss {

std::string SourceBreakdownRowModel::id() const {
  std::string identity = ruleTarget ? std::string(rawValue(ruleTarget->kind)) + ":" + ruleTarget->matchValue : name;
  return identity + (isAggregate ? "-true" : "-false");
}

}  // namespace lanternmoss
