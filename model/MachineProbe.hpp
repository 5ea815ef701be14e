#pragma once

// Reading the machine's named system values. The platform hands over a value's bytes
// as the machine holds them (an integer in its native 4-byte form); these functions
// read them back the way both readers are defined, and pick the default sampling mode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/Vocabularies.hpp"

namespace lanternmoss {

inline constexpr std::string_view kArm64SystemValue = "hw.optional.arm64";
inline constexpr std::string_view kModelSystemValue = "hw.model";
// The running operating system's version text, such as "12" or "22.04".
inline constexpr std::string_view kOSProductVersionSystemValue = "kern.osproductversion";

// The bytes up to the first zero byte (all of them when there is none), decoded as
// UTF-8 with each invalid sequence replaced by U+FFFD.
std::string systemValueText(std::string_view bytes);

// The value read into a zero-initialised 4-byte integer, sign-extended; none when the
// value has more than 4 bytes and so does not fit.
std::optional<std::int64_t> systemValueInt32(std::string_view bytes);

// The bytes of a 4-byte integer value, as the readers above expect them.
std::string systemValueBytes(std::int32_t value);

// `standard` on Apple silicon ("hw.optional.arm64" reads 1), `batterySaver` otherwise,
// including when the value cannot be read.
SamplingMode defaultSamplingMode(std::optional<std::int64_t> arm64Value);

}  // namespace lanternmoss
