#include "Watchers/bridge/BridgeHTTP.hpp"

#include <cstdint>
#include <limits>
#include <vector>

#include "model/FormattingUnicode.hpp"
#include "model/Utf8.hpp"

namespace lanternmoss {
namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

std::vector<std::string_view> splitLines(std::string_view head) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = head.find(kLineBreak);
    lines.push_back(head.substr(0, end));
    if (end == std::string_view::npos) return lines;
    head.remove_prefix(end + kLineBreak.size());
  }
}

// The pieces between spaces; runs of spaces give no empty pieces.
std::vector<std::string_view> splitAtSpaces(std::string_view line) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    if (end > start) pieces.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// Name and value of a header line: split once at a colon, empty pieces dropped before the
// split counts, so ":x" and "Name:" give one piece and are no header at all.
std::optional<std::pair<std::string_view, std::string_view>> splitHeaderLine(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t colon = line.find(':', start);
    if (colon == std::string_view::npos) return std::nullopt;
    if (colon > start) {
      const std::string_view rest = line.substr(colon + 1);
      if (rest.empty()) return std::nullopt;
      return std::pair{line.substr(start, colon - start), rest};
    }
    start = colon + 1;
  }
  return std::nullopt;
}

// A decimal integer: an optional sign and ASCII digits, nothing else; none when it does
// not fit in 64 bits.
std::optional<std::int64_t> decimalInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate towards the negative side, whose range is one larger.
  std::int64_t value = 0;
  constexpr std::int64_t kMinimum = std::numeric_limits<std::int64_t>::min();
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (value < (kMinimum + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  if (value == kMinimum) return std::nullopt;
  return -value;
}

}  // namespace

BridgeHTTPParseResult parseBridgeHTTPRequest(std::string_view bytes) {
  const std::size_t headEnd = bytes.find(kHeadEnd);
  if (headEnd == std::string_view::npos) return {BridgeHTTPParseStatus::incomplete, std::nullopt};
  const std::string_view head = bytes.substr(0, headEnd);
  if (!isValidUtf8(head)) return {BridgeHTTPParseStatus::malformed, std::nullopt};

  const std::vector<std::string_view> lines = splitLines(head);
  const std::vector<std::string_view> requestLine = splitAtSpaces(lines.front());
  if (requestLine.size() < 2) return {BridgeHTTPParseStatus::malformed, std::nullopt};
  BridgeHTTPRequest request;
  request.method = std::string(requestLine[0]);
  request.path = std::string(requestLine[1]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto header = splitHeaderLine(lines[i]);
    if (!header) continue;
    request.headers[lowercased(trimmingWhitespaceAndNewlines(header->first))] =
        trimmingWhitespaceAndNewlines(header->second);
  }

  std::uint64_t bodyLength = 0;
  if (const auto it = request.headers.find("content-length"); it != request.headers.end()) {
    const auto length = decimalInteger(it->second);
    if (!length || *length < 0) return {BridgeHTTPParseStatus::malformed, std::nullopt};
    bodyLength = static_cast<std::uint64_t>(*length);
  }
  const std::size_t bodyStart = headEnd + kHeadEnd.size();
  if (bodyStart > kBridgeRequestByteLimit || bodyLength > kBridgeRequestByteLimit - bodyStart)
    return {BridgeHTTPParseStatus::tooLarge, std::nullopt};
  if (bytes.size() - bodyStart < bodyLength) return {BridgeHTTPParseStatus::incomplete, std::nullopt};
  request.body = std::string(bytes.substr(bodyStart, bodyLength));
  return {BridgeHTTPParseStatus::complete, std::move(request)};
}

std::optional<std::string> normalizedHeaderValue(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::string text = lowercased(trimmingWhitespaceAndNewlines(*value));
  if (text.empty()) return std::nullopt;
  return text;
}

bool isLoopbackEndpoint(std::string_view host) { return host == "127.0.0.1" || host == "::1" || host == "localhost"; }

std::string BridgeHTTPResponse::bytes() const {
  std::string out = "HTTP/1.1 " + status + "\r\n";
  if (origin) {
    out += "Access-Control-Allow-Origin: " + *origin + "\r\n";
    out += "Access-Control-Allow-Methods: POST, OPTIONS\r\n";
    out += "Access-Control-Allow-Headers: content-type, x-lanternmoss-bridge-origin\r\n";
    out += "Vary: Origin\r\n";
  }
  out += "Content-Type: application/json\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out += body;
  return out;
}

}  // namespace lanternmoss
