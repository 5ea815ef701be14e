#pragma once

// The name challenge partners see: what the user saved, else the account's login name, tidied
// the same way wherever a name enters; and the title of a room to create, tidied alike.

#include <string>
#include <string_view>

#include "platform/UserDefaults.hpp"

namespace lanternmoss {

inline constexpr std::string_view kChallengeDisplayNameDefaultsKey = "challenge_display_name";

// Trimmed of white space and new lines; "Someone" when nothing is left, else at most its first
// 40 user-perceived characters.
std::string normalizedChallengeDisplayName(std::string_view name);

// Trimmed of white space and new lines; "Study Sprint" when nothing is left, else at most its
// first 96 user-perceived characters.
std::string normalizedChallengeTitle(std::string_view title);

// The name saved in the user defaults, else `loginName`, normalized.
std::string initialChallengeDisplayName(const UserDefaults& defaults, std::string_view loginName);

}  // namespace lanternmoss
