#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Watchers/bridge/BridgeHTTP.hpp"

namespace lanternmoss {
namespace {

using Status = BridgeHTTPParseStatus;
using Headers = std::map<std::string, std::string>;

struct ParseCase {
  std::string name;
  std::string bytes;
  Status status;
  BridgeHTTPRequest request = {};  // compared when complete
};

BridgeHTTPRequest request(std::string method, std::string path, Headers headers, std::string body = "") {
  return {std::move(method), std::move(path), std::move(headers), std::move(body)};
}

TEST(BridgeHTTPParsing, ReadsRequestsByTheBridgeRulesAndRefusesWhatBreaksThem) {
  const std::vector<ParseCase> cases = {
      {"head only, no headers", "GET /x HTTP/1.1\r\n\r\n", Status::complete, request("GET", "/x", {})},
      {"no head end yet", "POST /browser-domain HTTP/1.1\r\nContent-Length: 2\r\n", Status::incomplete},
      {"nothing at all", "", Status::incomplete},
      {"body read to its length, the rest ignored",
       "POST /browser-domain HTTP/1.1\r\nContent-Length: 4\r\n\r\n{}{}GARBAGE", Status::complete,
       request("POST", "/browser-domain", {{"content-length", "4"}}, "{}{}")},
      {"body still coming", "POST /b HTTP/1.1\r\nContent-Length: 5\r\n\r\n{}", Status::incomplete},
      {"several spaces in the request line, no version", "OPTIONS    /a?b=c   \r\n\r\n", Status::complete,
       request("OPTIONS", "/a?b=c", {})},
      {"request line of one word", "POST\r\n\r\n", Status::malformed},
      {"empty request line", "\r\n\r\n", Status::malformed},
      {"tabs do not separate", "POST\t/browser-domain\r\n\r\n", Status::malformed},
      {"header names lowercased and trimmed, values trimmed, a later one wins",
       "POST /p HTTP/1.1\r\n  ORIGIN  :  chrome-extension://ABC \r\nOrigin: second\r\nX-Ümlaut: 1\r\n\r\n",
       Status::complete, request("POST", "/p", {{"origin", "second"}, {"x-ümlaut", "1"}})},
      {"colon splits once; empty pieces before it are dropped",
       "GET / HTTP/1.1\r\nHost: 127.0.0.1:41073\r\n::Odd::value\r\n\r\n", Status::complete,
       request("GET", "/", {{"host", "127.0.0.1:41073"}, {"odd", ":value"}})},
      {"lines without a name and a value are skipped", "GET / HTTP/1.1\r\nNoColon\r\nNothing-After:\r\n:lonely\r\n\r\n",
       Status::complete, request("GET", "/", {})},
      {"Content-Length with nothing after the colon is no header", "POST /p HTTP/1.1\r\nContent-Length:\r\n\r\nxyz",
       Status::complete, request("POST", "/p", {})},
      {"Content-Length of spaces only is an empty value", "POST /p HTTP/1.1\r\nContent-Length:   \r\n\r\n",
       Status::malformed},
      {"Content-Length +5", "POST /p HTTP/1.1\r\nContent-Length: +5\r\n\r\nhello", Status::complete,
       request("POST", "/p", {{"content-length", "+5"}}, "hello")},
      {"Content-Length -0 is zero", "POST /p HTTP/1.1\r\ncontent-length: -0\r\n\r\n", Status::complete,
       request("POST", "/p", {{"content-length", "-0"}})},
      {"Content-Length with leading zeros", "POST /p HTTP/1.1\r\ncontent-length: 0003\r\n\r\nabc", Status::complete,
       request("POST", "/p", {{"content-length", "0003"}}, "abc")},
      {"Content-Length negative", "POST /p HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Status::malformed},
      {"Content-Length 5x", "POST /p HTTP/1.1\r\nContent-Length: 5x\r\n\r\nhello", Status::malformed},
      {"Content-Length in hex", "POST /p HTTP/1.1\r\nContent-Length: 0x5\r\n\r\nhello", Status::malformed},
      {"Content-Length with inner space", "POST /p HTTP/1.1\r\nContent-Length: 1 2\r\n\r\n", Status::malformed},
      {"Content-Length sign only", "POST /p HTTP/1.1\r\nContent-Length: +\r\n\r\n", Status::malformed},
      {"Content-Length in Arabic-Indic digits", "POST /p HTTP/1.1\r\nContent-Length: \u0665\r\n\r\nhello",
       Status::malformed},
      {"Content-Length at the 64-bit limit is only too large",
       "POST /p HTTP/1.1\r\nContent-Length: 9223372036854775807\r\n\r\n", Status::tooLarge},
      {"Content-Length one past the 64-bit limit is refused, not wrapped",
       "POST /p HTTP/1.1\r\nContent-Length: 9223372036854775808\r\n\r\n", Status::malformed},
      {"Content-Length that would wrap to a small number",
       "POST /p HTTP/1.1\r\nContent-Length: 18446744073709551618\r\n\r\nab", Status::malformed},
      {"Content-Length far below the 64-bit limit",
       "POST /p HTTP/1.1\r\nContent-Length: -99999999999999999999999\r\n\r\n", Status::malformed},
      {"head that is not UTF-8", "POST /p HTTP/1.1\r\nX: \xff\xfe\r\n\r\n", Status::malformed},
      {"body that is not UTF-8 is still a body", "POST /p HTTP/1.1\r\nContent-Length: 2\r\n\r\n\xff\xfe",
       Status::complete, request("POST", "/p", {{"content-length", "2"}}, "\xff\xfe")},
      // A head of 43 bytes: the whole request is 32768 bytes, then one more.
      {"32768 bytes in all", "POST /p HTTP/1.1\r\nContent-Length: 32725\r\n\r\n" + std::string(32725, 'b'),
       Status::complete, request("POST", "/p", {{"content-length", "32725"}}, std::string(32725, 'b'))},
      {"32769 bytes in all", "POST /p HTTP/1.1\r\nContent-Length: 32726\r\n\r\n" + std::string(32726, 'b'),
       Status::tooLarge},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BridgeHTTPParseResult result = parseBridgeHTTPRequest(c.bytes);
    EXPECT_EQ(result.status, c.status);
    if (c.status == Status::complete) {
      ASSERT_TRUE(result.request.has_value());
      EXPECT_EQ(*result.request, c.request);
    } else {
      EXPECT_FALSE(result.request.has_value());
    }
  }
}

// A head of `headSize` bytes (blank line included) with a body that fills the rest.
std::string requestOfSize(std::size_t total, std::size_t bodySize) {
  const std::string start =
      "POST /browser-domain HTTP/1.1\r\nContent-Length: " + std::to_string(bodySize) + "\r\nX-Pad: ";
  const std::string end = "\r\n\r\n";
  std::string head = start + std::string(total - bodySize - start.size() - end.size(), 'p') + end;
  return head + std::string(bodySize, 'b');
}

TEST(BridgeHTTPParsing, AcceptsARequestOfExactlyTheLimitAndNotOneByteMore) {
  const std::string atLimit = requestOfSize(kBridgeRequestByteLimit, 20000);
  ASSERT_EQ(atLimit.size(), kBridgeRequestByteLimit);
  const auto accepted = parseBridgeHTTPRequest(atLimit);
  ASSERT_EQ(accepted.status, Status::complete);
  EXPECT_EQ(accepted.request->body.size(), 20000u);

  // Judged from the declared length, before the body has arrived.
  const std::string overLimit = requestOfSize(kBridgeRequestByteLimit + 1, 20000);
  EXPECT_EQ(parseBridgeHTTPRequest(overLimit.substr(0, overLimit.size() - 20000)).status, Status::tooLarge);
  EXPECT_EQ(parseBridgeHTTPRequest(overLimit).status, Status::tooLarge);
  // A head alone that ends past the limit.
  const std::string longHead = requestOfSize(kBridgeRequestByteLimit + 10, 0);
  EXPECT_EQ(parseBridgeHTTPRequest(longHead).status, Status::tooLarge);
}

TEST(BridgeHTTPParsing, NormalizesHeaderValuesForComparison) {
  EXPECT_EQ(normalizedHeaderValue(" \t Chrome-Extension://ABC\u2028"), "chrome-extension://abc");
  EXPECT_EQ(normalizedHeaderValue("   "), std::nullopt);
  EXPECT_EQ(normalizedHeaderValue(""), std::nullopt);
  EXPECT_EQ(normalizedHeaderValue(std::nullopt), std::nullopt);
}

TEST(BridgeHTTPParsing, OnlyTheLoopbackNamesCountAsLoopback) {
  for (const char* host : {"127.0.0.1", "::1", "localhost"}) EXPECT_TRUE(isLoopbackEndpoint(host)) << host;
  for (const char* host : {"127.0.0.2", "::ffff:127.0.0.1", "0:0:0:0:0:0:0:1", "192.168.1.20", "fd00::2", "LOCALHOST",
                           "localhost.", "", "0.0.0.0"})
    EXPECT_FALSE(isLoopbackEndpoint(host)) << host;
}

TEST(BridgeHTTPParsing, WritesTheResponseHeadInItsFixedOrder) {
  EXPECT_EQ((BridgeHTTPResponse{"204 No Content", "", "chrome-extension://abc"}.bytes()),
            "HTTP/1.1 204 No Content\r\n"
            "Access-Control-Allow-Origin: chrome-extension://abc\r\n"
            "Access-Control-Allow-Methods: POST, OPTIONS\r\n"
            "Access-Control-Allow-Headers: content-type, x-lanternmoss-bridge-origin\r\n"
            "Vary: Origin\r\n"
            "Content-Type: application/json\r\n"
            "Content-Length: 0\r\n"
            "Connection: close\r\n"
            "\r\n");
  EXPECT_EQ((BridgeHTTPResponse{"403 Forbidden", R"({"ok":false})", std::nullopt}.bytes()),
            "HTTP/1.1 403 Forbidden\r\n"
            "Content-Type: application/json\r\n"
            "Content-Length: 12\r\n"
            "Connection: close\r\n"
            "\r\n"
            R"({"ok":false})");
}

}  // namespace
}  // namespace lanternmoss
