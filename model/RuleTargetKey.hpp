#pragma once

#include <string>

#include "model/Records.hpp"

namespace lanternmoss {

// "<kind raw value>:<match value>", the value unchanged: what names a classified source
// wherever sources are listed or remembered.
std::string ruleTargetKey(const RuleTarget& target);

}  // namespace lanternmoss
