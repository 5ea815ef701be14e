#include "model/RuleTargetKey.hpp"

namespace lanternmoss {

std::string ruleTargetKey(const RuleTarget& target) {
  return std::string(rawValue(target.kind)) + ":" + target.matchValue;
}

}  // namespace lanternmoss
