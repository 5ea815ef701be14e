#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lanternmoss {

// An absolute URL (RFC 3986) split into its parts. Nothing is percent-decoded; the
// scheme and the host are lowercased, since both are compared without regard to case.
struct Url {
  std::string text;  // as given
  std::string scheme;
  // The parts after "//"; a URL such as "mailto:a@b" has none of them.
  bool hasAuthority = false;
  std::optional<std::string> userInfo;
  std::string host;                   // an IPv6 literal keeps its brackets
  std::optional<std::uint16_t> port;  // only when written
  std::string path;
  std::optional<std::string> query;     // without the "?"
  std::optional<std::string> fragment;  // without the "#"

  // The written port, else the scheme's usual one (80 for http, 443 for https), else none.
  std::optional<std::uint16_t> effectivePort() const;
  // "scheme://host[:port]" with the port only when written.
  std::string schemeAndAuthority() const;

  bool operator==(const Url&) const = default;
};

// The URL written in `text`, or none when the text is not an absolute URL: it needs a
// scheme, and every character must be one a URL may hold (no spaces, no characters
// outside ASCII, "%" only before two hexadecimal digits).
std::optional<Url> parseUrl(std::string_view text);

// The same, but a relative reference counts too ("/c/x?token=y", "x", "//host/path"); it has
// an empty scheme. Empty text is the empty reference. A colon in the first segment makes it
// a scheme, so "x:y" is read as an absolute URL.
std::optional<Url> parseUrlReference(std::string_view text);

}  // namespace lanternmoss
