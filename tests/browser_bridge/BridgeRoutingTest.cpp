#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Watchers/LocalBrowserBridgeServer.hpp"
#include "tests/support/FakeClock.hpp"

namespace lanternmoss {
namespace {

using SafariBridge::DomainEvent;
using ErrorKind = LocalBrowserBridgeServerError::Kind;

const std::string kExtension = "chrome-extension://abcdefghijklmnopabcdefghijklmnop";
const std::string kOtherExtension = "chrome-extension://ponmlkjihgfedcbaponmlkjihgfedcba";
const std::set<std::string> kAllowed{kExtension, kOtherExtension};
const std::string kOk = R"({"ok":true})";
const std::string kNotOk = R"({"ok":false})";
constexpr Date kNow = 1'800'000'000.0;

const std::string kMessage =
    R"({"type":"active_page","browser":"Chrome","domain":"docs.example.com","urlScheme":"https",)"
    R"("href":"https://docs.example.com/guide","title":"Guide","emittedAtMs":1717171717250,"sequence":9})";
const DomainEvent kEvent{"Chrome", "docs.example.com", "https", "https://docs.example.com/guide",
                         "Guide",  1717171717.25,      9};

std::string post(const std::string& body, const std::string& headers = "Origin: " + kExtension + "\r\n",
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
      {"event accepted", post(kMessage), "200 OK", kOk, kExtension, kEvent},
      {"blanks around every field",
       post(R"({"type":"active_page","browser":"  google CHROME ","domain":" \n Docs.Example.COM\t",)"
            R"("urlScheme":"  HTTPS ","href":"  https://docs.example.com/guide ","title":"\u2003Guide  ",)"
            R"("emittedAtMs":1717171717250,"sequence":9})"),
       "200 OK", kOk, kExtension, kEvent},
      {"blank before the type", post(R"({"type":" active_page","domain":"a.com","urlScheme":"https"})"),
       "400 Bad Request", kNotOk, kExtension},
      {"preflight", preflight("Origin: " + kExtension + "\r\n"), "204 No Content", "", kExtension},
      {"preflight to any path", preflight("Origin: " + kExtension + "\r\n", "/anything?at=all"), "204 No Content", "",
       kExtension},
      {"preflight from a mixed-case origin, echoed lowercased",
       preflight("Origin:  Chrome-Extension://ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP \r\n"), "204 No Content", "",
       kExtension},
      {"preflight from a refused origin", preflight("Origin: https://evil.example\r\n"), "403 Forbidden", kNotOk,
       std::nullopt},
      {"preflight with no origin at all", preflight(""), "403 Forbidden", kNotOk, std::nullopt},
      {"preflight while nothing is allowed",
       preflight("Origin: " + kExtension + "\r\n"),
       "403 Forbidden",
       kNotOk,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {}},
      {"refused origin wins over an allowed bridge origin",
       post(kMessage, "Origin: https://evil.example\r\nX-Lanternmoss-Bridge-Origin: " + kExtension + "\r\n"),
       "403 Forbidden", kNotOk, std::nullopt},
      {"an allowed bridge origin alone suffices", post(kMessage, "X-Lanternmoss-Bridge-Origin: " + kExtension + "\r\n"),
       "200 OK", kOk, kExtension, kEvent},
      {"an allowed bridge origin is preferred to the origin",
       post(kMessage, "Origin: " + kExtension + "\r\nX-Lanternmoss-Bridge-Origin: " + kOtherExtension + "\r\n"),
       "200 OK", kOk, kOtherExtension, kEvent},
      {"a refused bridge origin leaves the allowed origin",
       post(kMessage, "Origin: " + kExtension + "\r\nX-Lanternmoss-Bridge-Origin: chrome-extension://zzz\r\n"),
       "200 OK", kOk, kExtension, kEvent},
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
      {"GET", post("", "Origin: " + kExtension + "\r\n", "/browser-domain", "GET"), "404 Not Found", kNotOk,
       kExtension},
      {"method in lower case", post(kMessage, "Origin: " + kExtension + "\r\n", "/browser-domain", "post"),
       "404 Not Found", kNotOk, kExtension},
      {"path with a query", post(kMessage, "Origin: " + kExtension + "\r\n", "/browser-domain?x=1"), "404 Not Found",
       kNotOk, kExtension},
      {"path in other case", post(kMessage, "Origin: " + kExtension + "\r\n", "/Browser-Domain"), "404 Not Found",
       kNotOk, kExtension},
      {"body an array", post("[]"), "400 Bad Request", kNotOk, kExtension},
      {"body an empty object", post("{}"), "400 Bad Request", kNotOk, kExtension},
      {"body of another type", post(R"({"type":"tab_closed","domain":"a.com","urlScheme":"https"})"), "400 Bad Request",
       kNotOk, kExtension},
      {"scheme ftp", post(R"({"type":"active_page","domain":"a.com","urlScheme":"ftp"})"), "400 Bad Request", kNotOk,
       kExtension},
      {"empty body", post(""), "500 Internal Server Error", kNotOk, kExtension, std::nullopt, ErrorKind::bodyNotJson},
      {"body a JSON fragment", post("5"), "500 Internal Server Error", kNotOk, kExtension, std::nullopt,
       ErrorKind::bodyNotJson},
      {"body cut off", post(R"({"type":"active_page","title":"My private diary)"), "500 Internal Server Error", kNotOk,
       kExtension, std::nullopt, ErrorKind::bodyNotJson},
      {"body not UTF-8", post("{\"title\":\"\xff\"}"), "500 Internal Server Error", kNotOk, kExtension, std::nullopt,
       ErrorKind::bodyNotJson},
      {"malformed request", "POST\r\n\r\n", "400 Bad Request", kNotOk, std::nullopt},
      {"malformed Content-Length", post(kMessage).replace(post(kMessage).find("Content-Length: ") + 16, 3, "9x9"),
       "400 Bad Request", kNotOk, std::nullopt},
      {"huge Content-Length",
       "POST /browser-domain HTTP/1.1\r\nOrigin: " + kExtension + "\r\nContent-Length: 4294967297\r\n\r\n{}",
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
      post(R"({"type":"active_page","domain":"a.com","urlScheme":"http"})"), false, kAllowed, clock);
  ASSERT_TRUE(exchange && exchange->event);
  EXPECT_EQ(*exchange->event, (DomainEvent{"Safari", "a.com", "http", std::nullopt, std::nullopt, kNow, 0}));
}

TEST(BridgeRouting, ARequestArrivingByteByByteIsAnsweredOnceItsLastByteIsIn) {
  const test::FakeClock clock(kNow);
  const std::string bytes = post(kMessage);
  std::string buffer;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    buffer += bytes[i];
    ASSERT_FALSE(LocalBrowserBridgeServer::handleReceived(buffer, false, kAllowed, clock).has_value()) << i;
  }
  buffer += bytes.back();
  const auto exchange = LocalBrowserBridgeServer::handleReceived(buffer, false, kAllowed, clock);
  ASSERT_TRUE(exchange.has_value());
  EXPECT_EQ(exchange->event, kEvent);
}

TEST(BridgeRouting, ARequestThatNeverFinishesWaitsUntilThePeerStopsAndThenGets400) {
  const test::FakeClock clock(kNow);
  for (const std::string& partial :
       {std::string(), std::string("POST /browser-domain HTTP/1.1\r\nOrigin: ") + kExtension,
        post(kMessage).substr(0, post(kMessage).size() - 1)}) {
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
