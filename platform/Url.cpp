#include "platform/Url.hpp"

#include <algorithm>
#include <cctype>

namespace lanternmoss {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Unreserved, reserved and "%": every character RFC 3986 lets a URL hold.
bool isUrlCharacter(char c) {
  if (isAlpha(c) || isDigit(c)) return true;
  static constexpr std::string_view others = "-._~:/?#[]@!$&'()*+,;=%";
  return others.find(c) != std::string_view::npos;
}

bool hasOnlyUrlCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isUrlCharacter(text[i])) return false;
    if (text[i] == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) return false;
  }
  return true;
}

std::string lowercasedAscii(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// Splits "user@host:port" into the URL's fields; false when the host or port is malformed.
bool parseAuthority(std::string_view authority, Url& url) {
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    url.userInfo = std::string(authority.substr(0, at));
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
    }
  } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (!host.starts_with('[') && host.find_first_of("[]") != std::string_view::npos) return false;
  url.host = lowercasedAscii(host);
  if (port.empty()) return true;  // "host:" is allowed and means the usual port
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit)) return false;
  const int value = std::stoi(std::string(port));
  if (value > 65535) return false;
  url.port = static_cast<std::uint16_t>(value);
  return true;
}

// An absolute URL, or with `requireScheme` false also a relative reference ("/c/x?token=y",
// "x", "//host/path"), whose scheme then stays empty.
std::optional<Url> parseReference(std::string_view text, bool requireScheme) {
  if (!hasOnlyUrlCharacters(text)) return std::nullopt;
  Url url;
  url.text = std::string(text);
  std::string_view rest = text;
  // A colon before the first "/", "?" or "#" ends a scheme; in a relative reference's first
  // segment it is not allowed at all, since it would read as one.
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos && colon < text.find_first_of("/?#")) {
    if (colon == 0 || !isAlpha(text.front())) return std::nullopt;
    const std::string_view scheme = text.substr(0, colon);
    for (const char c : scheme)
      if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    url.scheme = lowercasedAscii(scheme);
    rest = text.substr(colon + 1);
  } else if (requireScheme) {
    return std::nullopt;
  }
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    url.hasAuthority = true;
    if (!parseAuthority(authority, url)) return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  // Brackets belong only around an IPv6 host.
  if (rest.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  url.path = std::string(rest);
  return url;
}

}  // namespace

std::optional<std::uint16_t> Url::effectivePort() const {
  if (port) return port;
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

std::string Url::schemeAndAuthority() const {
  std::string written = scheme + "://" + host;
  if (port) written += ":" + std::to_string(*port);
  return written;
}

std::optional<Url> parseUrl(std::string_view text) { return parseReference(text, true); }

std::optional<Url> parseUrlReference(std::string_view text) { return parseReference(text, false); }

}  // namespace lanternmoss
