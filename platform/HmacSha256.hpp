#pragma once

#include <string>
#include <string_view>

namespace lanternmoss {

inline constexpr std::size_t kHmacSha256Length = 32;

// HMAC-SHA256 (RFC 2104) of the message under the key: 32 bytes.
std::string hmacSha256(std::string_view key, std::string_view message);

// Whether `code` is the HMAC-SHA256 of the message under the key. Compares in constant
// time; a code of any length other than 32 bytes never matches.
bool hmacSha256Matches(std::string_view key, std::string_view message, std::string_view code);

}  // namespace lanternmoss
