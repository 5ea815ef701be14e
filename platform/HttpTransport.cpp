#include "platform/HttpTransport.hpp"

#include <cmath>

#include "platform/Url.hpp"

namespace lanternmoss {
namespace {

// RFC 9110 token: what methods and header names are made of.
bool isToken(std::string_view text) {
  if (text.empty()) return false;
  static constexpr std::string_view symbols = "!#$%&'*+-.^_`|~";
  for (const char c : text) {
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric && symbols.find(c) == std::string_view::npos) return false;
  }
  return true;
}

HttpError invalid(std::string description) { return {HttpErrorKind::invalidRequest, std::move(description)}; }

}  // namespace

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::optional<std::string> httpHeaderValue(const HttpHeaders& headers, std::string_view name) {
  for (const HttpHeader& header : headers)
    if (equalIgnoringAsciiCase(header.name, name)) return header.value;
  return std::nullopt;
}

std::optional<HttpError> invalidHttpRequest(const HttpRequest& request) {
  if (!isToken(request.method)) return invalid("The request method is not a valid HTTP method.");
  const std::optional<Url> url = parseUrl(request.url);
  if (!url || (url->scheme != "http" && url->scheme != "https") || !url->hasAuthority || url->host.empty())
    return invalid("The request URL is not an absolute http or https URL.");
  for (const HttpHeader& header : request.headers) {
    if (!isToken(header.name)) return invalid("A request header has an invalid name.");
    if (header.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return invalid("A request header value holds a line break or NUL.");
    for (const std::string_view framing : {"Host", "Content-Length", "Transfer-Encoding", "Connection"})
      if (equalIgnoringAsciiCase(header.name, framing))
        return invalid("The request header " + std::string(framing) + " is the transport's own.");
  }
  if (!std::isfinite(request.timeoutSeconds) || request.timeoutSeconds <= 0)
    return invalid("The request time-out must be a positive number of seconds.");
  return std::nullopt;
}

}  // namespace lanternmoss
