#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/RawValue.hpp"

namespace lanternmoss {

struct HttpHeader {
  std::string name;
  std::string value;

  bool operator==(const HttpHeader&) const = default;
};

// In the order written; a name may appear more than once.
using HttpHeaders = std::vector<HttpHeader>;

// Whether two header names (or other ASCII words of HTTP) are the same, letters of either case
// alike.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// The first value under the name, which is compared without regard to ASCII case.
std::optional<std::string> httpHeaderValue(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  std::string method = "GET";
  // An absolute http or https URL with a host.
  std::string url;
  HttpHeaders headers;
  std::string body;
  // The whole exchange, from sending to the last byte of the body, must finish in this time.
  double timeoutSeconds = 30;
  // A longer response body fails the exchange with bodyTooLarge; no more of it is kept.
  std::size_t maximumResponseBytes = 4 * 1024 * 1024;

  bool operator==(const HttpRequest&) const = default;
};

// Any status the server answers with, 4xx and 5xx included: only the caller knows what
// a status means to it.
struct HttpResponse {
  int status = 0;
  HttpHeaders headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const { return httpHeaderValue(headers, name); }
  bool isSuccess() const { return status >= 200 && status < 300; }

  bool operator==(const HttpResponse&) const = default;
};

enum class HttpErrorKind {
  invalidRequest,    // the request was not sent: bad method, URL or header
  connectionFailed,  // no answer: name lookup, refused or reset connection, TLS failure
  timedOut,          // the exchange took longer than the request's time-out
  truncatedBody,     // the server stopped in the middle of its answer
  bodyTooLarge,      // the answer is longer than the request allows
  redirectRefused,   // a redirect to another origin (scheme, host or port), or too many
};

template <>
struct RawValues<HttpErrorKind> {
  static constexpr std::string_view typeName = "HttpErrorKind";
  static constexpr std::array table{rawCase(HttpErrorKind::invalidRequest, "invalid_request"),
                                    rawCase(HttpErrorKind::connectionFailed, "connection_failed"),
                                    rawCase(HttpErrorKind::timedOut, "timed_out"),
                                    rawCase(HttpErrorKind::truncatedBody, "truncated_body"),
                                    rawCase(HttpErrorKind::bodyTooLarge, "body_too_large"),
                                    rawCase(HttpErrorKind::redirectRefused, "redirect_refused")};
  static constexpr bool withoutJsonCoding = true;
};

struct HttpError {
  HttpErrorKind kind = HttpErrorKind::connectionFailed;
  // What went wrong, without the URL or anything of the request, so it may be logged.
  std::string description;

  bool operator==(const HttpError&) const = default;
};

using HttpResult = std::variant<HttpResponse, HttpError>;

// The reason a request cannot be sent at all, or none when it can: the method must be
// an HTTP token, the URL an absolute http or https URL with a host, header names tokens
// and header values free of line breaks and NUL, the time-out positive and finite. The
// headers that frame the message (Host, Content-Length, Transfer-Encoding, Connection) are
// the transport's own.
std::optional<HttpError> invalidHttpRequest(const HttpRequest& request);

// The HTTPS client: one request, one answer. Cookies, caches and credentials are never
// used, redirects are followed only within the request's origin, and the response body
// is capped. The request carries the caller's headers and what HTTP needs, nothing else (no
// user agent). Sending never waits for the network.
class HttpTransport {
 public:
  using Completion = std::function<void(HttpResult)>;

  virtual ~HttpTransport() = default;

  // Starts the exchange and returns at once; may be called from any thread. The
  // completion runs exactly once, later, on the main loop the transport was made with,
  // also for a request that could not be sent. A transport destroyed with exchanges in
  // flight drops their completions, so a completion must hold its owner weakly.
  virtual void send(HttpRequest request, Completion completion) = 0;
};

}  // namespace lanternmoss
