// Whatever a local peer sends, the bridge server's reading of it must hold together: a
// finished peer always gets an answer, bytes after a complete request change nothing,
// only an allowed origin is ever echoed, and only a well-formed event is handed on.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "Watchers/bridge/BridgeHTTP.hpp"
#include "Watchers/bridge/LocalBrowserBridgeServer.hpp"
#include "tests/fuzz/FuzzSupport.hpp"

using namespace lanternmoss;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::FixedClock clock;
  static const std::set<std::string> origins{"chrome-extension://abcdefghijklmnopabcdefghijklmnop",
                                             "chrome-extension://ponmlkjihgfedcbaponmlkjihgfedcba"};
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const BridgeHTTPParseResult parsed = parseBridgeHTTPRequest(bytes);
  require(parsed.request.has_value() == (parsed.status == BridgeHTTPParseStatus::complete));
  if (parsed.request) {
    require(parsed.request->body.size() <= kBridgeRequestByteLimit);
    require(parseBridgeHTTPRequest(std::string(bytes) + "GET / HTTP/1.1\r\n\r\n") == parsed);
  }

  for (const bool peerFinished : {false, true}) {
    const auto exchange = LocalBrowserBridgeServer::handleReceived(bytes, peerFinished, origins, clock);
    if (!exchange) {
      require(!peerFinished && parsed.status == BridgeHTTPParseStatus::incomplete);
      continue;
    }
    const BridgeHTTPResponse& response = exchange->response;
    if (response.origin) require(origins.contains(*response.origin));
    require(exchange->event.has_value() == (response.status == "200 OK"));
    if (exchange->event) {
      require(!exchange->event->domain.empty() && !exchange->event->browser.empty());
      require(exchange->event->urlScheme == "http" || exchange->event->urlScheme == "https");
      require(exchange->event->sequence >= 0);
    }
    require(exchange->error.has_value() == (response.status == "500 Internal Server Error"));
    const std::string wire = response.bytes();
    require(wire.starts_with("HTTP/1.1 " + response.status + "\r\n") && wire.ends_with("\r\n\r\n" + response.body));
  }
  return 0;
}
