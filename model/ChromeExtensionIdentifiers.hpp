#pragma once

// Chrome extension identifiers as deployments list them (CHROME_EXTENSION_IDS): read the
// same way by the bridge server's allow-list and by the native-messaging host's installer,
// so that both accept exactly the same extensions.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lanternmoss {

inline constexpr std::string_view kChromeExtensionOriginScheme = "chrome-extension://";

// Whether the text is an extension identifier as Chrome makes them: exactly 32 letters from
// "a" to "p". Anything else ("null", "*", a whole origin) would let other pages through.
bool isChromeExtensionIdentifier(std::string_view text);

struct ChromeExtensionIdentifierList {
  // The identifiers, lowercased, each once.
  std::set<std::string> identifiers;
  // The entries that are not identifiers, as written, in order.
  std::vector<std::string> refused;
};

// The entries of a list separated by commas, semicolons, spaces, tabs and line breaks; empty
// entries are skipped and letter case does not count.
ChromeExtensionIdentifierList chromeExtensionIdentifiers(std::string_view list);

}  // namespace lanternmoss
