#pragma once

// Percent-encoding and query items on top of Url, which keeps every part as written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Url.hpp"

namespace lanternmoss {

// One "name=value" item of a URL's query, percent-decoded. An item without "=" has no
// value; "name=" has an empty one.
struct UrlQueryItem {
  std::string name;
  std::optional<std::string> value;

  bool operator==(const UrlQueryItem&) const = default;
};

// Decodes "%XX" escapes; any other character, a broken escape included, stays as it is.
// "+" stays "+": it means a space only in HTML form bodies.
std::string percentDecode(std::string_view text);

// The path with every byte a URL path cannot hold (a space, "?", "#", "%", anything
// outside ASCII ...) percent-encoded; "/" stays a separator.
std::string percentEncodedPath(std::string_view path);

// The text without any "/" at either end; one in the middle stays.
std::string_view trimmingSlashes(std::string_view text);

// The query's items in order, names and values percent-decoded; none without a query.
std::vector<UrlQueryItem> urlQueryItems(const Url& url);

// The URL written from its parts: "scheme:[//[userinfo@]host[:port]]path[?query][#fragment]".
std::string urlText(const Url& url);

}  // namespace lanternmoss
