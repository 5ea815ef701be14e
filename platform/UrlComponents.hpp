#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanternmoss {

// One "name=value" item of a URL's query, percent-decoded. An item without "=" has no
// value; "name=" has an empty one.
struct UrlQueryItem {
  std::string name;
  std::optional<std::string> value;

  bool operator==(const UrlQueryItem&) const = default;
};

// An absolute URL split into its RFC 3986 components. The encoded members hold the text
// exactly as written (percent escapes kept), so that writing the URL back changes only
// what was changed.
struct UrlComponents {
  std::string scheme;                          // as written; compare it lowercased
  std::optional<std::string> encodedUserInfo;  // before "@" in the authority
  std::optional<std::string> encodedHost;      // present exactly when there is an authority ("//")
  std::optional<std::uint16_t> port;
  std::string encodedPath;
  std::optional<std::string> encodedQuery;     // after "?", without it
  std::optional<std::string> encodedFragment;  // after "#", without it

  // None unless the text is an absolute URL of RFC 3986: a scheme, then only characters
  // each component may hold, valid percent escapes and a port of at most 65535. No white
  // space, control or non-ASCII character is accepted anywhere.
  static std::optional<UrlComponents> parse(std::string_view text);

  std::string lowercasedScheme() const;
  // The host percent-decoded and lowercased; none when there is no authority.
  std::optional<std::string> lowercasedHost() const;
  std::string path() const;

  // Sets the path from unencoded text: every byte a path cannot hold (a space, "?", "#",
  // "%", non-ASCII ...) is percent-encoded; "/" stays a separator.
  void setPath(std::string_view path);

  // The query's items in order; names and values percent-decoded. "+" is kept as it is
  // (it is not a space outside HTML forms). Empty when there is no query.
  std::vector<UrlQueryItem> queryItems() const;

  // "scheme:[//authority]path[?query][#fragment]".
  std::string string() const;

  bool operator==(const UrlComponents&) const = default;
};

// Decodes "%XX" escapes; other characters stay. An escape that is not two hex digits
// is kept as written.
std::string percentDecode(std::string_view text);

}  // namespace lanternmoss
