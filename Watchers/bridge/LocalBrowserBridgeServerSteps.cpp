// The server's steps that need no socket: origin, routing and the reading of a buffer.

#include "Watchers/bridge/LocalBrowserBridgeServer.hpp"
#include "model/Json.hpp"

namespace lanternmoss {
namespace {

const std::string kRejected = R"({"ok":false})";
const std::string kAccepted = R"({"ok":true})";

std::optional<std::string> header(const std::map<std::string, std::string>& headers, const std::string& name) {
  const auto it = headers.find(name);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

// A browser never sends a wildcard origin, and "null" stands for any sandboxed or
// opaque origin, so neither may ever pass, whatever the configuration holds.
bool isAllowed(const std::string& origin, const std::set<std::string>& allowedOrigins) {
  return origin != "null" && origin.find('*') == std::string::npos && allowedOrigins.contains(origin);
}

BridgeExchange answer(std::string status, std::string body, std::optional<std::string> origin) {
  return {BridgeHTTPResponse{std::move(status), std::move(body), std::move(origin)}, std::nullopt, std::nullopt};
}

}  // namespace

std::optional<std::string> LocalBrowserBridgeServer::resolveOrigin(const std::map<std::string, std::string>& headers,
                                                                   const std::set<std::string>& allowedOrigins) {
  if (allowedOrigins.empty()) return std::nullopt;
  const auto origin = normalizedHeaderValue(header(headers, "origin"));
  if (origin && !isAllowed(*origin, allowedOrigins)) return std::nullopt;
  const auto bridgeOrigin = normalizedHeaderValue(header(headers, "x-lanternmoss-bridge-origin"));
  if (bridgeOrigin && isAllowed(*bridgeOrigin, allowedOrigins)) return bridgeOrigin;
  return origin;
}

BridgeExchange LocalBrowserBridgeServer::route(const BridgeHTTPRequest& request,
                                               const std::set<std::string>& allowedOrigins, const Clock& clock) {
  auto origin = resolveOrigin(request.headers, allowedOrigins);
  if (!origin) return answer("403 Forbidden", kRejected, std::nullopt);
  if (request.method == "OPTIONS") return answer("204 No Content", "", std::move(origin));
  if (request.method != "POST" || request.path != "/browser-domain")
    return answer("404 Not Found", kRejected, std::move(origin));

  Json message;
  try {
    message = parseJson(request.body);
  } catch (const JsonError&) {
  }
  if (!message.is_object() && !message.is_array()) {
    // The parser's own message may quote the page's data; the report names only the kind.
    BridgeExchange exchange = answer("500 Internal Server Error", kRejected, std::move(origin));
    exchange.error = LocalBrowserBridgeServerError(LocalBrowserBridgeServerError::Kind::bodyNotJson,
                                                   "The browser extension sent a request body that is not JSON.");
    return exchange;
  }
  std::optional<SafariBridge::DomainEvent> event;
  if (message.is_object()) event = SafariBridge::parseNativeMessage(message, clock);
  if (!event) return answer("400 Bad Request", kRejected, std::move(origin));
  BridgeExchange exchange = answer("200 OK", kAccepted, std::move(origin));
  exchange.event = std::move(event);
  return exchange;
}

std::optional<BridgeExchange> LocalBrowserBridgeServer::handleReceived(std::string_view buffer, bool peerFinished,
                                                                       const std::set<std::string>& allowedOrigins,
                                                                       const Clock& clock) {
  if (buffer.size() > kBridgeRequestByteLimit) return answer("413 Payload Too Large", kRejected, std::nullopt);
  BridgeHTTPParseResult parsed = parseBridgeHTTPRequest(buffer);
  switch (parsed.status) {
    case BridgeHTTPParseStatus::complete:
      return route(*parsed.request, allowedOrigins, clock);
    case BridgeHTTPParseStatus::malformed:
      return answer("400 Bad Request", kRejected, std::nullopt);
    case BridgeHTTPParseStatus::tooLarge:
      return answer("413 Payload Too Large", kRejected, std::nullopt);
    case BridgeHTTPParseStatus::incomplete:
      break;
  }
  if (peerFinished) return answer("400 Bad Request", kRejected, std::nullopt);
  return std::nullopt;
}

}  // namespace lanternmoss
