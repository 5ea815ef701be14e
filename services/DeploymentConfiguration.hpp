#pragma once

// Typed readers of the deployment keys. Every key goes through configurationValue: the
// environment first, then the information files; trimmed; empty or "$(" means absent.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "model/ChromeExtensionIdentifiers.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/Configuration.hpp"
#include "platform/Url.hpp"

namespace lanternmoss {

// The challenge service when no valid CHALLENGE_API_BASE_URL is configured anywhere: a name
// in the reserved ".invalid" domain, so that calls fail as an unreachable server would.
inline constexpr std::string_view kFallbackChallengeAPIBaseURL = "https://challenges.lanternmoss.invalid/api/v1";

// The update controller's two keys: the feed's URL and its signing public key.
inline constexpr std::string_view kUpdateFeedURLKey = "SUFeedURL";
inline constexpr std::string_view kUpdateSigningKeyKey = "SUPublicEDKey";

// The text, trimmed, as an absolute URL whose scheme is http or https in any letter
// case; no host or path is required. None for absent, blank or other text.
std::optional<Url> validatedHTTPURL(const std::optional<std::string>& text);

// CHALLENGE_API_BASE_URL when it is a valid http(s) URL. A configured value that is not is
// ignored: the value shipped in the information files stands in, and when that is not
// valid either, kFallbackChallengeAPIBaseURL.
Url challengeAPIBaseURL(const BundleInfo& bundle, const Environment& environment);

// True only when DISTRIBUTION_CHANNEL is exactly "website", the update feed's URL is a
// valid http(s) URL and the signing key is present.
bool shouldEnableUpdater(const BundleInfo& bundle, const Environment& environment);

// One "chrome-extension://<id>" origin per distinct identifier in CHROME_EXTENSION_IDS, read
// with chromeExtensionIdentifiers: an entry that is not an identifier allows nothing. A
// configured list replaces the one shipped in the information files; a list with no
// identifier in it allows no origin.
std::set<std::string> allowedChromeExtensionOrigins(const BundleInfo& bundle, const Environment& environment);

}  // namespace lanternmoss
