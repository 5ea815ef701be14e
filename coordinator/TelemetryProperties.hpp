#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace lanternmoss {

using TelemetryValue = std::variant<std::string, bool, std::int64_t, double>;
using TelemetryProperties = std::map<std::string, TelemetryValue>;

}  // namespace lanternmoss
