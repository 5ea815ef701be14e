#pragma once

// The browser bridge's event and everything that travels with it between the browser
// extensions, the native-messaging host and the application. Compiled into both the
// application and the host, so it depends on model/ and platform/ only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/Date.hpp"
#include "model/Json.hpp"
#include "platform/Clock.hpp"

namespace lanternmoss::SafariBridge {

// Which page the active browser tab shows.
struct DomainEvent {
  std::string browser;                   // "Safari", "Chrome" or the sender's own name; never empty
  std::string domain;                    // trimmed and lowercased; never empty
  std::string urlScheme;                 // "http" or "https"
  std::optional<std::string> href;       // never empty when present
  std::optional<std::string> pageTitle;  // never empty when present
  Date emittedAt = 0;
  std::int64_t sequence = 0;  // the sender's running number, 0 or more

  bool operator==(const DomainEvent&) const = default;
};

// JSON form inside the pasteboard envelope; emittedAt takes the coding's date form.
void encodeJson(JsonObjectWriter& out, const DomainEvent& event);
DomainEvent decodeJson(const JsonObjectReader& in, JsonTag<DomainEvent>);

inline constexpr std::string_view domainDidChangeNotificationName = "com.velmora.Lanternmoss.browserDomainDidChange";
inline constexpr std::string_view signatureUserInfoKey = "bridgeSignature";
inline constexpr std::string_view activePageMessageType = "active_page";

// Readers of one value as found in a message or user info (null when missing). None of
// them fails loudly: a value of another type reads as absent.

// A string trimmed of white space and new lines, when something is left.
std::optional<std::string> trimmedString(const Json* value);
// As trimmedString, then lowercased (Unicode).
std::optional<std::string> lowercasedTrimmedString(const Json* value);
// As trimmedString; "safari" gives "Safari", "chrome" and "google chrome" give "Chrome"
// (in any letter case); any other name comes back trimmed, its case unchanged.
std::optional<std::string> normalizedBrowserName(const Json* value);
// The browser's name as a log line may show it: "Safari" or "Chrome" as they are, anything
// else "other", since the sender chooses the text and could put anything there.
std::string_view loggableBrowserName(std::string_view browser);
// A finite number as a double. Booleans and numeric strings are not numbers.
std::optional<double> doubleValue(const Json* value);
// A number as a 64-bit integer, a fraction cut off toward zero; none when it does not fit.
std::optional<std::int64_t> intValue(const Json* value);
// A number of milliseconds since 1970 as a date; anything else gives the clock's now.
Date emittedAtFromMilliseconds(const Json* value, const Clock& clock);

// A browser extension's message: {"type": "active_page", "domain", "urlScheme", and
// optionally "browser", "href", "title", "emittedAtMs", "sequence"}. None when it is not
// an object, not of that type, has no domain or a scheme other than http or https.
std::optional<DomainEvent> parseNativeMessage(const Json& message, const Clock& clock);

// The user-info form read back; none without a browser or domain, or with a scheme other
// than http or https.
std::optional<DomainEvent> parseUserInfo(const Json& userInfo, const Clock& clock);

// The notification's user info: exactly the seven fields, an absent href or pageTitle as
// the empty string, emittedAt as seconds since 1970.
Json userInfo(const DomainEvent& event);

// The user info with "bridgeSignature" added; none without a usable secret or when the
// event has no canonical text.
std::optional<Json> signedUserInfo(const DomainEvent& event, const std::optional<std::string>& secret);

// The event of a signed user info whose signature holds under the secret, as its parser
// reads it; none for anything else.
std::optional<DomainEvent> verifiedEventFromUserInfo(const Json* userInfo, const std::optional<std::string>& secret,
                                                     const Clock& clock);

}  // namespace lanternmoss::SafariBridge
