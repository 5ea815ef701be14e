#pragma once

// Room tokens as people pass them around: pasted links of the challenge pages, links of the
// application's own scheme, bare tokens. A token names a room in every request path and lets
// anyone holding it join, so it is kept out of logs, crash reports and shown errors.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanternmoss {

// The host of the service's public challenge pages, whose links read "https://<host>/c/<token>".
inline constexpr std::string_view kChallengePageHost = "challenges.lanternmoss.invalid";
// The application's own scheme, and the host of its challenge links.
inline constexpr std::string_view kApplicationURLScheme = "lanternmoss";
inline constexpr std::string_view kChallengeLinkHost = "challenge";

// The token in pasted text, tried in this order: the first "token" query item of a link
// (absolute or relative) when it has a value, even an empty one; the path component after the
// first "c" or "challenge" component; else the text without the challenge pages' prefixes and
// without "/" at either end. The text is trimmed of white space first. May be empty.
std::string parseChallengeToken(std::string_view text);

// What an opened URL says as a challenge link of the application's own scheme.
struct ChallengeLink {
  // The first "token" query item's value, when it has a non-empty one.
  std::optional<std::string> token;

  bool operator==(const ChallengeLink&) const = default;
};

// A link whose scheme is the application's and whose host is "challenge" (both in any case);
// none for anything else, unparsable text included.
std::optional<ChallengeLink> challengeLink(std::string_view url);

// The text with each of the tokens replaced by "<redacted>" wherever it stands on its own,
// that is not inside a longer run of letters, digits, "-" or "_".
std::string redactingChallengeTokens(std::string_view text, const std::vector<std::string>& tokens);

}  // namespace lanternmoss
