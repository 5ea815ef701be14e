#include "coordinator/ChallengeDisplayName.hpp"

#include "model/FormattingUnicode.hpp"

namespace lanternmoss {

namespace {
constexpr std::size_t kMaximumDisplayNameCharacters = 40;
}  // namespace

std::string normalizedChallengeDisplayName(std::string_view name) {
  const std::string trimmed = trimmingWhitespaceAndNewlines(name);
  if (trimmed.empty()) return "Someone";
  return prefixOfCharacters(trimmed, kMaximumDisplayNameCharacters);
}

std::string initialChallengeDisplayName(const UserDefaults& defaults, std::string_view loginName) {
  const std::optional<std::string> saved = defaults.stringValue(std::string(kChallengeDisplayNameDefaultsKey));
  return normalizedChallengeDisplayName(saved ? std::string_view(*saved) : loginName);
}

}  // namespace lanternmoss
