#include "coordinator/ChallengeDisplayName.hpp"

#include "model/FormattingUnicode.hpp"

namespace lanternmoss {

namespace {

constexpr std::size_t kMaximumDisplayNameCharacters = 40;
constexpr std::size_t kMaximumTitleCharacters = 96;

// Counted in grapheme clusters, so an emoji with its modifiers is never cut apart.
std::string normalized(std::string_view text, std::string_view fallback, std::size_t maximumCharacters) {
  const std::string trimmed = trimmingWhitespaceAndNewlines(text);
  if (trimmed.empty()) return std::string(fallback);
  return prefixOfCharacters(trimmed, maximumCharacters);
}

}  // namespace

std::string normalizedChallengeDisplayName(std::string_view name) {
  return normalized(name, "Someone", kMaximumDisplayNameCharacters);
}

std::string normalizedChallengeTitle(std::string_view title) {
  return normalized(title, "Study Sprint", kMaximumTitleCharacters);
}

std::string initialChallengeDisplayName(const UserDefaults& defaults, std::string_view loginName) {
  const std::optional<std::string> saved = defaults.stringValue(std::string(kChallengeDisplayNameDefaultsKey));
  return normalizedChallengeDisplayName(saved ? std::string_view(*saved) : loginName);
}

}  // namespace lanternmoss
