#include "platform/UrlComponents.hpp"

#include <algorithm>
#include <cctype>

namespace lanternmoss {
namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelimiter(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }
bool isPathCharacter(char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@'; }

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), lower);
  return text;
}

// Whether every character is allowed by `allowed` or is part of a valid escape.
template <class Allowed>
bool isEncodedText(std::string_view text, Allowed allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      if (i + 2 >= text.size()) return false;
      if (!isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
      i += 2;
    } else if (!allowed(text[i])) {
      return false;
    }
  }
  return true;
}

bool isValidHost(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    const std::string_view inside = host.substr(1, host.size() - 2);
    return std::all_of(inside.begin(), inside.end(), [](char c) { return isHexDigit(c) || c == ':' || c == '.'; });
  }
  return isEncodedText(host, [](char c) { return isUnreserved(c) || isSubDelimiter(c); });
}

std::optional<std::uint16_t> parsePort(std::string_view text, bool& valid) {
  valid = true;
  if (text.empty()) return std::nullopt;
  if (text.size() > 5 || !std::all_of(text.begin(), text.end(), isDigit)) {
    valid = false;
    return std::nullopt;
  }
  const long value = std::stol(std::string(text));
  if (value > 65535) {
    valid = false;
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<UrlComponents> UrlComponents::parse(std::string_view text) {
  UrlComponents url;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0])) return std::nullopt;
  url.scheme = std::string(text.substr(0, colon));
  if (!std::all_of(url.scheme.begin(), url.scheme.end(),
                   [](char c) { return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; }))
    return std::nullopt;
  std::string_view rest = text.substr(colon + 1);

  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.encodedFragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    url.encodedQuery = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      url.encodedUserInfo = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    // The port follows the last ":" that is not inside an IP literal's brackets.
    const std::size_t closing = authority.rfind(']');
    const std::size_t portColon = authority.rfind(':');
    std::string_view host = authority;
    if (portColon != std::string_view::npos && (closing == std::string_view::npos || portColon > closing)) {
      bool valid = false;
      url.port = parsePort(authority.substr(portColon + 1), valid);
      if (!valid) return std::nullopt;
      host = authority.substr(0, portColon);
    }
    if (!isValidHost(host)) return std::nullopt;
    url.encodedHost = std::string(host);
  }
  url.encodedPath = std::string(rest);

  const auto pathCharacter = [](char c) { return isPathCharacter(c) || c == '/'; };
  const auto queryCharacter = [](char c) { return isPathCharacter(c) || c == '/' || c == '?'; };
  if (url.encodedUserInfo &&
      !isEncodedText(*url.encodedUserInfo, [](char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':'; }))
    return std::nullopt;
  if (!isEncodedText(url.encodedPath, pathCharacter)) return std::nullopt;
  if (url.encodedQuery && !isEncodedText(*url.encodedQuery, queryCharacter)) return std::nullopt;
  if (url.encodedFragment && !isEncodedText(*url.encodedFragment, queryCharacter)) return std::nullopt;
  return url;
}

std::string UrlComponents::lowercasedScheme() const { return lowercased(scheme); }

std::optional<std::string> UrlComponents::lowercasedHost() const {
  if (!encodedHost) return std::nullopt;
  return lowercased(percentDecode(*encodedHost));
}

std::string UrlComponents::path() const { return percentDecode(encodedPath); }

void UrlComponents::setPath(std::string_view path) {
  static constexpr char digits[] = "0123456789ABCDEF";
  encodedPath.clear();
  for (const char c : path) {
    if (isPathCharacter(c) || c == '/') {
      encodedPath += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      encodedPath += '%';
      encodedPath += digits[byte >> 4];
      encodedPath += digits[byte & 15];
    }
  }
}

std::vector<UrlQueryItem> UrlComponents::queryItems() const {
  std::vector<UrlQueryItem> items;
  if (!encodedQuery || encodedQuery->empty()) return items;
  std::string_view query = *encodedQuery;
  while (true) {
    const std::size_t ampersand = query.find('&');
    const std::string_view item = query.substr(0, ampersand);
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos)
      items.push_back({percentDecode(item), std::nullopt});
    else
      items.push_back({percentDecode(item.substr(0, equals)), percentDecode(item.substr(equals + 1))});
    if (ampersand == std::string_view::npos) break;
    query.remove_prefix(ampersand + 1);
  }
  return items;
}

std::string UrlComponents::string() const {
  std::string text = scheme + ":";
  if (encodedHost) {
    text += "//";
    if (encodedUserInfo) text += *encodedUserInfo + "@";
    text += *encodedHost;
    if (port) text += ":" + std::to_string(*port);
  }
  text += encodedPath;
  if (encodedQuery) text += "?" + *encodedQuery;
  if (encodedFragment) text += "#" + *encodedFragment;
  return text;
}

}  // namespace lanternmoss
