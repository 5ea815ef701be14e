#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Watchers/bridge/BridgeSignature.hpp"
#include "platform/Base64.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/bridge/BridgeTestSupport.hpp"
#include "tests/support/HexText.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

using SafariBridge::DomainEvent;

using test::hexText;

// The HMAC-SHA256 in hex as the openssl command computes it over the file's bytes.
std::string opensslHmac(const std::vector<std::string>& keyArguments, const std::filesystem::path& file) {
  std::vector<std::string> command = {"openssl", "dgst", "-sha256"};
  command.insert(command.end(), keyArguments.begin(), keyArguments.end());
  command.push_back(file.string());
  const test::ProcessResult result = test::runProcess(command);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  const std::size_t equals = result.output.rfind("= ");
  if (equals == std::string::npos) return "(no digest in: " + result.output + ")";
  std::string digest = result.output.substr(equals + 2);
  while (!digest.empty() && (digest.back() == '\n' || digest.back() == '\r')) digest.pop_back();
  return digest;
}

struct CanonicalCase {
  std::string name;
  DomainEvent event;
  std::string canonical;
};

TEST(CanonicalEvent, CanonicalTextsAreExactAndTheirSignaturesAreWhatOpensslComputes) {
  const std::vector<CanonicalCase> cases = {
      {"without href and title, one second after 1970",
       {"Safari", "example.com", "https", std::nullopt, std::nullopt, 1.0, 0},
       R"({"browser":"Safari","domain":"example.com","emittedAt":1000,"sequence":0,"urlScheme":"https"})"},
      {"href with solidi, and a title",
       {"Chrome", "docs.example.com", "https", "https://docs.example.com/a/b?c=d#e", "Guide / Start", 1700000000.5, 7},
       R"({"browser":"Chrome","domain":"docs.example.com","emittedAt":1700000000500,)"
       R"("href":"https:\/\/docs.example.com\/a\/b?c=d#e","pageTitle":"Guide \/ Start","sequence":7,"urlScheme":"https"})"},
      {"only a title",
       {"Safari", "a.com", "http", std::nullopt, "Title", 1700000000.123, 1},
       R"({"browser":"Safari","domain":"a.com","emittedAt":1700000000123,"pageTitle":"Title","sequence":1,"urlScheme":"http"})"},
      {"control characters, quotation mark and backslash",
       {"Safari", "a.com", "https", std::nullopt, std::string("q\"b\\ \b\f\n\r\t \x01\x1f\x7f end\0", 19), 2.0, 2},
       R"({"browser":"Safari","domain":"a.com","emittedAt":2000,)"
       R"("pageTitle":"q\"b\\ \b\f\n\r\t \u0001\u001f)"
       "\x7f"
       R"( end\u0000","sequence":2,"urlScheme":"https"})"},
      {"non-ASCII written as itself",
       {"Arc", "bücher.example", "https", "https://bücher.example/ü", "Ünïcödé — 日本語 🎉", 1717171717.25, 9},
       R"({"browser":"Arc","domain":"bücher.example","emittedAt":1717171717250,)"
       R"("href":"https:\/\/bücher.example\/ü","pageTitle":"Ünïcödé — 日本語 🎉","sequence":9,"urlScheme":"https"})"},
      {"fractional milliseconds",
       {"Safari", "a.com", "https", std::nullopt, std::nullopt, 1700000000.1234, 3},
       R"({"browser":"Safari","domain":"a.com","emittedAt":1700000000123.4,"sequence":3,"urlScheme":"https"})"},
      {"a fraction of a millisecond after 1970",
       {"Safari", "a.com", "https", std::nullopt, std::nullopt, 0.0005, 0},
       R"({"browser":"Safari","domain":"a.com","emittedAt":0.5,"sequence":0,"urlScheme":"https"})"},
      {"largest sequence",
       {"Safari", "a.com", "https", std::nullopt, std::nullopt, 1717171717.0, 9223372036854775807},
       R"({"browser":"Safari","domain":"a.com","emittedAt":1717171717000,"sequence":9223372036854775807,"urlScheme":"https"})"},
  };
  test::TemporaryFolder folder;
  for (const CanonicalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto canonical = encodeCanonicalBridgeEvent(c.event);
    ASSERT_TRUE(canonical);
    EXPECT_EQ(*canonical, c.canonical);

    const auto signature = bridgeSignature(c.event, test::kTestSecret);
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->size(), 44u);
    EXPECT_EQ(signature->back(), '=');
    EXPECT_NE((*signature)[42], '=');
    const std::filesystem::path file = folder.path() / "canonical";
    test::writeFileBytes(file, *canonical);
    EXPECT_EQ(hexText(base64Decode(*signature).value_or("")), opensslHmac({"-hmac", test::kTestKeyText}, file));
  }
}

TEST(CanonicalEvent, AKeyOfAnyBytesIsUsedWhole) {
  const std::string key("\x00\x01\xfe\xff lanternmoss \x00 key of forty bytes....", 40);
  const auto signature = bridgeSignature(test::sampleEvent(), base64Encode(key));
  ASSERT_TRUE(signature);
  test::TemporaryFolder folder;
  test::writeFileBytes(folder.path() / "canonical", *encodeCanonicalBridgeEvent(test::sampleEvent()));
  EXPECT_EQ(hexText(*base64Decode(*signature)),
            opensslHmac({"-mac", "HMAC", "-macopt", "hexkey:" + hexText(key)}, folder.path() / "canonical"));
}

TEST(CanonicalEvent, AnEventWithoutAFiniteTimeHasNoCanonicalTextAndNoSignature) {
  for (const double time : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e308}) {
    DomainEvent event = test::sampleEvent();
    event.emittedAt = time;
    EXPECT_EQ(encodeCanonicalBridgeEvent(event), std::nullopt) << time;
    EXPECT_EQ(bridgeSignature(event, test::kTestSecret), std::nullopt);
    EXPECT_EQ(SafariBridge::signedUserInfo(event, test::kTestSecret), std::nullopt);
  }
}

TEST(SignedUserInfo, AddsTheSignatureToTheSevenEntriesOnlyWithAUsableSecret) {
  const DomainEvent event = test::sampleEvent();
  const auto signed_ = SafariBridge::signedUserInfo(event, test::kTestSecret);
  ASSERT_TRUE(signed_);
  Json expected = SafariBridge::userInfo(event);
  expected["bridgeSignature"] = *bridgeSignature(event, test::kTestSecret);
  EXPECT_EQ(*signed_, expected);
  EXPECT_EQ(signed_->size(), 8u);

  EXPECT_EQ(SafariBridge::signedUserInfo(event, std::nullopt), std::nullopt);
  EXPECT_EQ(SafariBridge::signedUserInfo(event, "not base64!"), std::nullopt);
}

struct VerifyCase {
  std::string name;
  std::function<void(Json& userInfo)> change;
  std::optional<std::string> secret = test::kTestSecret;
  bool verifies = false;
};

TEST(VerifiedUserInfo, OnlyAnUnchangedEventUnderTheSameSecretVerifies) {
  const test::FakeClock clock(1'800'000'000.0);
  const DomainEvent event = test::sampleEvent();
  const auto nothing = [](Json&) {};
  const std::vector<VerifyCase> cases = {
      {"as signed", nothing, test::kTestSecret, true},
      {"domain differing only in case and white space", [](Json& u) { u["domain"] = "  DOCS.Example.COM\n"; },
       test::kTestSecret, true},
      {"signature with white space and a line break around it",
       [](Json& u) { u["bridgeSignature"] = " \n" + u["bridgeSignature"].get<std::string>() + "\r\n "; },
       test::kTestSecret, true},
      {"extra entries ignored", [](Json& u) { u["other"] = 1; }, test::kTestSecret, true},
      {"another secret", nothing, test::kOtherSecret},
      {"no secret", nothing, std::nullopt},
      {"secret not base64", nothing, "bGFudGVybm1vc3M"},
      {"domain changed", [](Json& u) { u["domain"] = "evil.example.com"; }},
      {"sequence changed", [](Json& u) { u["sequence"] = 43; }},
      {"time changed", [](Json& u) { u["emittedAt"] = 1717171717.5; }},
      {"title dropped", [](Json& u) { u["pageTitle"] = ""; }},
      {"browser renamed", [](Json& u) { u["browser"] = "safari"; }},
      {"signature missing", [](Json& u) { u.erase("bridgeSignature"); }},
      {"signature blank", [](Json& u) { u["bridgeSignature"] = "  "; }},
      {"signature not a string", [](Json& u) { u["bridgeSignature"] = 1; }},
      {"signature not base64", [](Json& u) { u["bridgeSignature"] = "****"; }},
      {"signature a byte short",
       [](Json& u) {
         u["bridgeSignature"] = base64Encode(base64Decode(u["bridgeSignature"].get<std::string>())->substr(0, 31));
       }},
      {"signature a byte long",
       [](Json& u) {
         u["bridgeSignature"] = base64Encode(*base64Decode(u["bridgeSignature"].get<std::string>()) + "x");
       }},
      {"unreadable event", [](Json& u) { u.erase("browser"); }},
  };
  for (const VerifyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Json userInfo = *SafariBridge::signedUserInfo(event, test::kTestSecret);
    c.change(userInfo);
    const auto verified = SafariBridge::verifiedEventFromUserInfo(&userInfo, c.secret, clock);
    if (c.verifies)
      EXPECT_EQ(verified, event);
    else
      EXPECT_EQ(verified, std::nullopt);
  }
  EXPECT_EQ(SafariBridge::verifiedEventFromUserInfo(nullptr, test::kTestSecret, clock), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss
