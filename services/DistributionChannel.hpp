#pragma once

#include <array>
#include <string_view>

#include "model/RawValue.hpp"

namespace lanternmoss {

// Where this build of the application is distributed. Parsing a channel is an exact,
// case-sensitive match on the raw value (fromRawValue); anything else is no channel.
enum class DistributionChannel { website, appStore, debug, internalBuild };

template <>
struct RawValues<DistributionChannel> {
  static constexpr std::string_view typeName = "DistributionChannel";
  static constexpr std::array table{
      rawCase(DistributionChannel::website, "website"), rawCase(DistributionChannel::appStore, "app_store"),
      rawCase(DistributionChannel::debug, "debug"), rawCase(DistributionChannel::internalBuild, "internal")};
};

}  // namespace lanternmoss
