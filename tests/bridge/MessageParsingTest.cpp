#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Watchers/bridge/SafariBridge.hpp"
#include "tests/bridge/BridgeTestSupport.hpp"

namespace lanternmoss {
namespace {

using SafariBridge::DomainEvent;

constexpr Date kNow = 1'800'000'000.0;

struct MessageCase {
  std::string name;
  std::string message;
  std::optional<DomainEvent> expected;
};

DomainEvent event(std::string browser, std::string domain, std::string scheme, Date emittedAt = kNow,
                  std::int64_t sequence = 0, std::optional<std::string> href = std::nullopt,
                  std::optional<std::string> title = std::nullopt) {
  return {std::move(browser), std::move(domain), std::move(scheme), std::move(href),
          std::move(title),   emittedAt,         sequence};
}

TEST(NativeMessage, ReadsAnActivePageMessageWithItsDefaultsAndRefusesEverythingElse) {
  const std::vector<MessageCase> cases = {
      {"full message",
       R"({"type":"active_page","browser":"Safari","domain":"docs.example.com","urlScheme":"https",
           "href":" https://docs.example.com/a ","title":" Guide ","emittedAtMs":1717171717250,"sequence":42,"extra":[1]})",
       event("Safari", "docs.example.com", "https", 1717171717.25, 42, "https://docs.example.com/a", "Guide")},
      {"type in capitals", R"({"type":"ACTIVE_PAGE","domain":"a.com","urlScheme":"https"})", std::nullopt},
      {"type with a leading space", R"({"type":" active_page","domain":"a.com","urlScheme":"https"})", std::nullopt},
      {"no type", R"({"domain":"a.com","urlScheme":"https"})", std::nullopt},
      {"type not a string", R"({"type":1,"domain":"a.com","urlScheme":"https"})", std::nullopt},
      {"empty message", R"({})", std::nullopt},
      {"not an object", R"(["active_page"])", std::nullopt},
      {"domain trimmed and lowercased",
       R"({"type":"active_page","domain":" \n Docs.EXAMPLE.com\t","urlScheme":"http"})",
       event("Safari", "docs.example.com", "http")},
      {"Unicode domain lowercased", R"({"type":"active_page","domain":"BÜCHER.Example","urlScheme":"http"})",
       event("Safari", "bücher.example", "http")},
      {"blank domain", R"({"type":"active_page","domain":" \u2003 ","urlScheme":"https"})", std::nullopt},
      {"no domain", R"({"type":"active_page","urlScheme":"https"})", std::nullopt},
      {"domain not a string", R"({"type":"active_page","domain":7,"urlScheme":"https"})", std::nullopt},
      {"scheme in capitals with spaces", R"({"type":"active_page","domain":"a.com","urlScheme":"  HTTPS "})",
       event("Safari", "a.com", "https")},
      {"ftp", R"({"type":"active_page","domain":"a.com","urlScheme":"ftp"})", std::nullopt},
      {"file", R"({"type":"active_page","domain":"a.com","urlScheme":"file"})", std::nullopt},
      {"no scheme", R"({"type":"active_page","domain":"a.com"})", std::nullopt},
      {"blank browser", R"({"type":"active_page","browser":"  ","domain":"a.com","urlScheme":"https"})",
       event("Safari", "a.com", "https")},
      {"Google Chrome in any case",
       R"({"type":"active_page","browser":" gOOGLE chrome ","domain":"a.com","urlScheme":"https"})",
       event("Chrome", "a.com", "https")},
      {"chrome", R"({"type":"active_page","browser":"CHROME","domain":"a.com","urlScheme":"https"})",
       event("Chrome", "a.com", "https")},
      {"safari", R"({"type":"active_page","browser":"safari","domain":"a.com","urlScheme":"https"})",
       event("Safari", "a.com", "https")},
      {"another browser as sent",
       R"({"type":"active_page","browser":" Arc Browser ","domain":"a.com","urlScheme":"https"})",
       event("Arc Browser", "a.com", "https")},
      {"blank title and href", R"({"type":"active_page","domain":"a.com","urlScheme":"https","title":" \n","href":""})",
       event("Safari", "a.com", "https")},
      {"pageTitle is not the message's key",
       R"({"type":"active_page","domain":"a.com","urlScheme":"https","pageTitle":"x"})",
       event("Safari", "a.com", "https")},
      {"half a second after 1970", R"({"type":"active_page","domain":"a.com","urlScheme":"https","emittedAtMs":500})",
       event("Safari", "a.com", "https", 0.5)},
      {"milliseconds as a string", R"({"type":"active_page","domain":"a.com","urlScheme":"https","emittedAtMs":"500"})",
       event("Safari", "a.com", "https", kNow)},
      {"milliseconds as a Boolean", R"({"type":"active_page","domain":"a.com","urlScheme":"https","emittedAtMs":true})",
       event("Safari", "a.com", "https", kNow)},
      {"sequence -5", R"({"type":"active_page","domain":"a.com","urlScheme":"https","sequence":-5})",
       event("Safari", "a.com", "https")},
      {"sequence 0", R"({"type":"active_page","domain":"a.com","urlScheme":"https","sequence":0})",
       event("Safari", "a.com", "https")},
      {"sequence 7.9", R"({"type":"active_page","domain":"a.com","urlScheme":"https","sequence":7.9})",
       event("Safari", "a.com", "https", kNow, 7)},
      {"sequence as a string", R"({"type":"active_page","domain":"a.com","urlScheme":"https","sequence":"7"})",
       event("Safari", "a.com", "https")},
      {"sequence beyond 64 bits", R"({"type":"active_page","domain":"a.com","urlScheme":"https","sequence":1e30})",
       event("Safari", "a.com", "https")},
      {"largest sequence",
       R"({"type":"active_page","domain":"a.com","urlScheme":"https","sequence":9223372036854775807})",
       event("Safari", "a.com", "https", kNow, 9223372036854775807)},
      {"unsigned beyond 64 bits",
       R"({"type":"active_page","domain":"a.com","urlScheme":"https","sequence":18446744073709551615})",
       event("Safari", "a.com", "https")},
  };
  const test::FakeClock clock(kNow);
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SafariBridge::parseNativeMessage(parseJson(c.message), clock), c.expected);
  }
}

TEST(UserInfo, ReadsTheUserInfoFormWithoutTheMessageDefaults) {
  const std::vector<MessageCase> cases = {
      {"full",
       R"({"browser":" Chrome ","domain":"A.com","urlScheme":"HTTP","href":"https://a.com/x","pageTitle":"T",
           "emittedAt":1717171717.25,"sequence":3,"bridgeSignature":"ignored here"})",
       event("Chrome", "a.com", "http", 1717171717.25, 3, "https://a.com/x", "T")},
      {"no browser", R"({"domain":"a.com","urlScheme":"https"})", std::nullopt},
      {"blank browser", R"({"browser":" ","domain":"a.com","urlScheme":"https"})", std::nullopt},
      {"browser not normalised", R"({"browser":"google chrome","domain":"a.com","urlScheme":"https"})",
       event("google chrome", "a.com", "https")},
      {"no domain", R"({"browser":"Safari","urlScheme":"https"})", std::nullopt},
      {"other scheme", R"({"browser":"Safari","domain":"a.com","urlScheme":"ftp"})", std::nullopt},
      {"empty texts read as absent",
       R"({"browser":"Safari","domain":"a.com","urlScheme":"https","href":"","pageTitle":""})",
       event("Safari", "a.com", "https")},
      {"seconds, not milliseconds", R"({"browser":"Safari","domain":"a.com","urlScheme":"https","emittedAt":12})",
       event("Safari", "a.com", "https", 12)},
      {"no time", R"({"browser":"Safari","domain":"a.com","urlScheme":"https","emittedAt":"12"})",
       event("Safari", "a.com", "https", kNow)},
      {"negative sequence", R"({"browser":"Safari","domain":"a.com","urlScheme":"https","sequence":-1})",
       event("Safari", "a.com", "https")},
      {"not an object", R"("Safari")", std::nullopt},
  };
  const test::FakeClock clock(kNow);
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SafariBridge::parseUserInfo(parseJson(c.message), clock), c.expected);
  }
}

TEST(UserInfo, TheUserInfoFormHasSevenTypedEntriesAndReadsBackToTheSameEvent) {
  const test::FakeClock clock(kNow);
  const DomainEvent full = test::sampleEvent();
  const Json info = SafariBridge::userInfo(full);
  EXPECT_EQ(
      writeJson(info, {.sortKeys = true, .escapeSlashes = false}),
      R"({"browser":"Safari","domain":"docs.example.com","emittedAt":1717171717.25,)"
      R"("href":"https://docs.example.com/guide/start","pageTitle":"Getting started","sequence":42,"urlScheme":"https"})");
  EXPECT_TRUE(info["emittedAt"].is_number_float());
  EXPECT_TRUE(info["sequence"].is_number_integer());
  EXPECT_EQ(SafariBridge::parseUserInfo(info, clock), full);

  // A blank title became absent when the message was read; the user info carries it as
  // an empty string, which reads back as absent again.
  const auto fromMessage = SafariBridge::parseNativeMessage(
      parseJson(R"({"type":"active_page","domain":"a.com","urlScheme":"https","title":"   ","emittedAtMs":1000})"),
      clock);
  ASSERT_TRUE(fromMessage);
  const Json bare = SafariBridge::userInfo(*fromMessage);
  EXPECT_EQ(bare["pageTitle"], "");
  EXPECT_EQ(bare["href"], "");
  EXPECT_EQ(bare.size(), 7u);
  EXPECT_EQ(SafariBridge::parseUserInfo(bare, clock), fromMessage);
}

}  // namespace
}  // namespace lanternmoss
