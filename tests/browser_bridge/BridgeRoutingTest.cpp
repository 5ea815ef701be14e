#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Watchers/bridge/LocalBrowserBridgeServer.hpp"
#include "tests/support/FakeClock.hpp"

namespace lanternmoss {
namespace {

using SafariBridge::DomainEvent;
using ErrorKind = LocalBrowserBridgeServerError::Kind;

const std::string kRoutingExtension = "chrome-extension://abcdefghijklmnopabcdefghijklmnop";
const std::string kOtherExtension = "chrome-extension://ponmlkjihgfedcbaponmlkjihgfedcba";
const std::set<std::string> kAllowed{kRoutingExtension, kOtherExtension};
const std::string kOk = R"({"ok":true})";
const std::string kNotOk = R"({"ok":false})";
constexpr Date kNow = 1'800'000'000.0;

const std::string kRoutedMessage =
    R"({"type":"active_page","browser":"Chrome","domain":"docs.example.com","urlScheme":"https",)"
    R"("href":"https://docs.example.com/guide","title":"Guide","emittedAtMs":1717171717250,"sequence":9})";
const DomainEvent kRoutedEvent{"Chrome", "docs.example.com", "https", "https://docs.example.com/guide",
                               "Guide",  1717171717.25,      9};

std::string bridgePost(const std::string& body, const std::string& headers = "Origin: " + kRoutingExtension + "\r\n",
                       const std::string& path = "/browser-domain", const std::string& method = "POST") {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:41073\r\n" + headers +
         "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string preflight(const std::string& headers, const std::string& path = "/browser-domain") {
  return "OPTIONS " + path + " HTTP/1.1\r\n" + headers + "Access-Control-Request-Method: POST\r\n\r\n";
}

struct RouteCase {
  std::string name;
  std::string bytes;
  std::string status;
  std::string body;
  std::optional<std::string> origin;
  std::optional<DomainEvent> event = std::nullopt;
  std::optional<ErrorKind> error = std::nullopt;
  std::set<std::string> allowed = kAllowed;
};

TEST(BridgeRouting, AnswersEveryKindOfRequestWithItsStatusBodyAndCrossOriginHeaders) {
  const std::vector<RouteCase> cases = {
      {"event accepted", bridgePost(kRoutedMessage), "200 OK", kOk, kRoutingExtension, kRoutedEvent},
      {"blanks around every field",
       bridgePost(R"({"type":"active_page","browser":"  google CHROME ","domain":" \n Docs.Example.COM\t",)"
                  R"("urlScheme":"  HTTPS ","href":"  https://docs.example.com/guide ","title":"\u2003Guide  ",)"
                  R"("emittedAtMs":1717171717250,"sequence":9})"),
       "200 OK", kOk, kRoutingExtension, kRoutedEvent},
      {"blank before the type", bridgePost(R"({"type":" active_page","domain":"a.com","urlScheme":"https"})"),
       "400 Bad Request", kNotOk, kRoutingExtension},
      {"preflight", preflight("Origin: " + kRoutingExtension + "\r\n"), "204 No Content", "", kRoutingExtension},
      {"preflight to any path", preflight("Origin: " + kRoutingExtension + "\r\n", "/anything?at=all"),
       "204 No Content", "", kRoutingExtension},
      {"preflight from a mixed-case origin, echoed lowercased",
       preflight("Origin:  Chrome-Extension://ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP \r\n"), "204 No Content", "",
       kRoutingExtension},
      {"preflight from a refused origin", preflight("Origin: https://evil.example\r\n"), "403 Forbidden", kNotOk,
       std::nullopt},
      {"preflight with no origin at all", preflight(""), "403 Forbidden", kNotOk, std::nullopt},
      {"preflight while nothing is allowed",
       preflight("Origin: " + kRoutingExtension + "\r\n"),
       "403 Forbidden",
       kNotOk,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {}},
      {"refused origin wins over an allowed bridge origin",
       bridgePost(kRoutedMessage,
                  "Origin: https://evil.example\r\nX-Lanternmoss-Bridge-Origin: " + kRoutingExtension + "\r\n"),
       "403 Forbidden", kNotOk, std::nullopt},
      {"an allowed bridge origin alone suffices",
       bridgePost(kRoutedMessage, "X-Lanternmoss-Bridge-Origin: " + kRoutingExtension + "\r\n"), "200 OK", kOk,
       kRoutingExtension, kRoutedEvent},
      {"an allowed bridge origin is preferred to the origin",
       bridgePost(kRoutedMessage,
                  "Origin: " + kRoutingExtension + "\r\nX-Lanternmoss-Bridge-Origin: " + kOtherExtension + "\r\n"),
       "200 OK", kOk, kOtherExtension, kRoutedEvent},
      {"a refused bridge origin leaves the allowed origin",
       bridgePost(kRoutedMessage,
                  "Origin: " + kRoutingExtension + "\r\nX-Lanternmoss-Bridge-Origin: chrome-extension://zzz\r\n"),
       "200 OK", kOk, kRoutingExtension, kRoutedEvent},
      {"the null origin even when configured",
       preflight("Origin: null\r\n"),
       "403 Forbidden",
       kNotOk,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {"null"}},
      {"a wildcard even when configured",
       preflight("Origin: *\r\nX-Lanternmoss-Bridge-Origin: *\r\n"),
       "403 Forbidden",
       kNotOk,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {"*", "chrome-extension://*"}},
      {"a wildcard extension even when configured",
       preflight("Origin: chrome-extension://*\r\n"),
       "403 Forbidden",
       kNotOk,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {"chrome-extension://*"}},
      {"GET", bridgePost("", "Origin: " + kRoutingExtension + "\r\n", "/browser-domain", "GET"), "404 Not Found",
       kNotOk, kRoutingExtension},
      {"method in lower case",
       bridgePost(kRoutedMessage, "Origin: " + kRoutingExtension + "\r\n", "/browser-domain", "post"), "404 Not Found",
       kNotOk, kRoutingExtension},
      {"path with a query", bridgePost(kRoutedMessage, "Origin: " + kRoutingExtension + "\r\n", "/browser-domain?x=1"),
       "404 Not Found", kNotOk, kRoutingExtension},
      {"path in other case", bridgePost(kRoutedMessage, "Origin: " + kRoutingExtension + "\r\n", "/Browser-Domain"),
       "404 Not Found", kNotOk, kRoutingExtension},
      {"body an array", bridgePost("[]"), "400 Bad Request", kNotOk, kRoutingExtension},
      {"body an empty object", bridgePost("{}"), "400 Bad Request", kNotOk, kRoutingExtension},
      {"body of another type", bridgePost(R"({"type":"tab_closed","domain":"a.com","urlScheme":"https"})"),
       "400 Bad Request", kNotOk, kRoutingExtension},
      {"scheme ftp", bridgePost(R"({"type":"active_page","domain":"a.com","urlScheme":"ftp"})"), "400 Bad Request",
       kNotOk, kRoutingExtension},
      {"empty body", bridgePost(""), "500 Internal Server Error", kNotOk, kRoutingExtension, std::nullopt,
       ErrorKind::bodyNotJson},
      {"body a JSON fragment", bridgePost("5"), "500 Internal Server Error", kNotOk, kRoutingExtension, std::nullopt,
       ErrorKind::bodyNotJson},
      {"body cut off", bridgePost(R"({"type":"active_page","title":"My private diary)"), "500 Internal Server Error",
       kNotOk, kRoutingExtension, std::nullopt, ErrorKind::bodyNotJson},
      {"body not UTF-8", bridgePost("{\"title\":\"\xff\"}"), "500 Internal Server Error", kNotOk, kRoutingExtension,
       std::nullopt, ErrorKind::bodyNotJson},
      {"malformed request", "POST\r\n\r\n", "400 Bad Request", kNotOk, std::nullopt},
      {"malformed Content-Length",
       bridgePost(kRoutedMessage).replace(bridgePost(kRoutedMessage).find("Content-Length: ") + 16, 3, "9x9"),
       "400 Bad Request", kNotOk, std::nullopt},
      {"huge Content-Length",
       "POST /browser-domain HTTP/1.1\r\nOrigin: " + kRoutingExtension + "\r\nContent-Length: 4294967297\r\n\r\n{}",
       "413 Payload Too Large", kNotOk, std::nullopt},
      {"more than the limit without a head end", std::string(kBridgeRequestByteLimit + 1, 'A'), "413 Payload Too Large",
       kNotOk, std::nullopt},
      {"32769 bytes without a head end", std::string(32769, 'A'), "413 Payload Too Large", kNotOk, std::nullopt},
  };
  const test::FakeClock clock(kNow);
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto exchange = LocalBrowserBridgeServer::handleReceived(c.bytes, false, c.allowed, clock);
    ASSERT_TRUE(exchange.has_value());
    EXPECT_EQ(exchange->response, (BridgeHTTPResponse{c.status, c.body, c.origin}));
    EXPECT_EQ(exchange->event, c.event);
    ASSERT_EQ(exchange->error.has_value(), c.error.has_value());
    if (c.error) {
      EXPECT_EQ(exchange->error->kind(), *c.error);
      // What goes to the crash report never quotes the page.
      EXPECT_EQ(std::string(exchange->error->what()), "The browser extension sent a request body that is not JSON.");
    }
  }
}

TEST(BridgeRouting, AnEventWithoutATimeIsStampedWithTheClock) {
  const test::FakeClock clock(kNow);
  const auto exchange = LocalBrowserBridgeServer::handleReceived(
      bridgePost(R"({"type":"active_page","domain":"a.com","urlScheme":"http"})"), false, kAllowed, clock);
  ASSERT_TRUE(exchange && exchange->event);
  EXPECT_EQ(*exchange->event, (DomainEvent{"Safari", "a.com", "http", std::nullopt, std::nullopt, kNow, 0}));
}

TEST(BridgeRouting, ARequestArrivingByteByByteIsAnsweredOnceItsLastByteIsIn) {
  const test::FakeClock clock(kNow);
  const std::string bytes = bridgePost(kRoutedMessage);
  std::string buffer;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    buffer += bytes[i];
    ASSERT_FALSE(LocalBrowserBridgeServer::handleReceived(buffer, false, kAllowed, clock).has_value()) << i;
  }
  buffer += bytes.back();
  const auto exchange = LocalBrowserBridgeServer::handleReceived(buffer, false, kAllowed, clock);
  ASSERT_TRUE(exchange.has_value());
  EXPECT_EQ(exchange->event, kRoutedEvent);
}

TEST(BridgeRouting, ARequestThatNeverFinishesWaitsUntilThePeerStopsAndThenGets400) {
  const test::FakeClock clock(kNow);
  for (const std::string& partial :
       {std::string(), std::string("POST /browser-domain HTTP/1.1\r\nOrigin: ") + kRoutingExtension,
        bridgePost(kRoutedMessage).substr(0, bridgePost(kRoutedMessage).size() - 1)}) {
    SCOPED_TRACE(partial);
    EXPECT_FALSE(LocalBrowserBridgeServer::handleReceived(partial, false, kAllowed, clock).has_value());
    const auto exchange = LocalBrowserBridgeServer::handleReceived(partial, true, kAllowed, clock);
    ASSERT_TRUE(exchange.has_value());
    EXPECT_EQ(exchange->response, (BridgeHTTPResponse{"400 Bad Request", kNotOk, std::nullopt}));
    EXPECT_FALSE(exchange->event.has_value());
  }
}

}  // namespace
}  // namespace lanternmoss
