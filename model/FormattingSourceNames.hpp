#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lanternmoss {

// Bundle-identifier parts that never name an application (compared lower-cased).
inline constexpr std::array<std::string_view, 31> bundleIDStopWords{
    "ai",      "app", "application", "browser", "cc",        "ch", "client", "co", "com",   "console", "de",
    "desktop", "dev", "edu",         "editor",  "extension", "fr", "helper", "io", "jp",    "mac",     "macos",
    "md",      "me",  "net",         "org",     "osx",       "tv", "uk",     "us", "viewer"};

// One part of a source label, trimmed; the login window (any letter case) becomes "Lock Screen".
std::string normalizedSourceLabelPart(std::string_view text);

// A source label whose parts are separated by middle dots, each part cleaned as above and the
// parts rejoined with " · ".
std::string normalizedSourceLabel(std::string_view text);

// The application's own name when it has one, else a readable name made from the most telling
// part of its bundle identifier ("com.acme.photo_editor-2go" -> "Photo Editor 2 Go").
std::string displayNameForBundleID(std::string_view bundleID, const std::optional<std::string>& name);

// "photo_editor-2go" -> "Photo Editor 2 Go": dashes and underscores become blanks, letters and
// digits are parted, and every word is title-cased by titleCaseToken. Camel case is not split.
std::string humaniseIdentifier(std::string_view identifier);

// A word with its first character upper-cased, unless it already has a capital; a few words
// have fixed spellings ("ios" -> "iOS", "pdf" -> "PDF").
std::string titleCaseToken(std::string_view token);

}  // namespace lanternmoss
