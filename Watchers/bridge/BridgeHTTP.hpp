#pragma once

// The loopback bridge's small HTTP/1.1 dialect: one request per connection, read by a
// parser of our own, answered with a fixed JSON body. Pure functions over bytes, so every
// case can be tried without a socket.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lanternmoss {

// Head, blank line and body together may not be longer than this.
inline constexpr std::size_t kBridgeRequestByteLimit = 32768;
// The most one read from a connection takes at a time.
inline constexpr std::size_t kBridgeReadChunkBytes = 65536;

struct BridgeHTTPRequest {
  std::string method;  // as sent
  std::string path;    // as sent, query included
  // Lowercased name to trimmed value; a repeated name keeps its last value.
  std::map<std::string, std::string> headers;
  std::string body;

  bool operator==(const BridgeHTTPRequest&) const = default;
};

enum class BridgeHTTPParseStatus {
  complete,    // `request` holds the request
  incomplete,  // more bytes are needed
  malformed,
  tooLarge,
};

struct BridgeHTTPParseResult {
  BridgeHTTPParseStatus status = BridgeHTTPParseStatus::incomplete;
  std::optional<BridgeHTTPRequest> request;  // only when complete

  bool operator==(const BridgeHTTPParseResult&) const = default;
};

// Reads the request at the start of the bytes received so far. Bytes after a complete
// request are ignored. A Content-Length that is not a decimal integer, is negative or does
// not fit in 64 bits is malformed; one that reaches past the byte limit is too large.
BridgeHTTPParseResult parseBridgeHTTPRequest(std::string_view bytes);

// A header value for comparison: trimmed of white space and line breaks, lowercased;
// none when nothing is left or there was no value.
std::optional<std::string> normalizedHeaderValue(const std::optional<std::string>& value);

// Whether a peer's address, written as text, is this machine's loopback.
bool isLoopbackEndpoint(std::string_view host);

// One answer: the status line's text ("200 OK"), a JSON body, and the origin whose
// cross-origin headers it carries, if one was accepted.
struct BridgeHTTPResponse {
  std::string status;
  std::string body;
  std::optional<std::string> origin;

  bool operator==(const BridgeHTTPResponse&) const = default;

  // The whole response as it goes on the wire; it always closes the connection.
  std::string bytes() const;
};

}  // namespace lanternmoss
