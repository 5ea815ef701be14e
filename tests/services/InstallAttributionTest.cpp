#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/Iso8601.hpp"
#include "platform/Base64.hpp"
#include "platform/Ed25519.hpp"
#include "services/InstallAttribution.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/Ed25519SigningKey.hpp"
#include "tests/support/SignedServiceInputs.hpp"

namespace lanternmoss {
namespace {

using test::base64UrlText;
using test::Ed25519SigningKey;
using test::signedInstallAttributionLink;
using AttributionReason = InstallAttributionError::Reason;

const Date kAttributionNow = *parseIso8601("2025-03-15T12:00:00Z");

Json goodPayload() {
  return Json{{"version", 1},
              {"distribution_channel", "website"},
              {"acquisition_hint", "spring__newsletter"},
              {"decision_id", "d-2025.03:7=a"},
              {"utm_source", "newsletter"},
              {"utm_campaign", "spring_2025"},
              {"issued_at", "2025-03-01T00:00:00Z"},
              {"expires_at", "2025-04-01T00:00:00Z"},
              {"unknown_key", [] { return Json::array(); }()}};
}

class AttributionLinks : public ::testing::Test {
 protected:
  Environment keyed() const { return {{"INSTALL_ATTRIBUTION_PUBLIC_KEY", key.publicKeyBase64()}}; }
  std::string link(const Json& payload) const { return signedInstallAttributionLink(key, payload.dump()); }
  std::string link(std::function<void(Json&)> change) const {
    Json payload = goodPayload();
    change(payload);
    return link(payload);
  }
  std::optional<InstallAttributionRecord> verify(const std::string& url, const Environment& environment) const {
    return verifyInstallAttributionLink(url, kAttributionNow, noFiles, environment);
  }
  // The error a link fails with, or none when it passes.
  std::optional<InstallAttributionError> failure(const std::string& url, const Environment& environment) const {
    try {
      verify(url, environment);
      return std::nullopt;
    } catch (const InstallAttributionError& error) {
      return error;
    }
  }

  const Ed25519SigningKey key = Ed25519SigningKey::generate();
  const BundleInfo noFiles{{}};
};

TEST(InstallAttributionURL, RecognisesTheSchemeWithTheHostOrThePathInAnyCase) {
  struct Case {
    const char* url;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"lanternmoss://install-attribution?payload=a", true},
      {"LanternMoss://INSTALL-ATTRIBUTION", true},
      {"lanternmoss:///install-attribution/", true},
      {"lanternmoss:install-attribution", true},
      {"lanternmoss://elsewhere/Install-Attribution//", true},
      {"lanternmoss://challenge?token=abc", false},
      {"lanternmoss://install-attribution-v2", false},
      {"lanternmoss://host/install-attribution/extra", false},
      {"https://install-attribution/install-attribution", false},
      {"lanternmoss://host/%FF%FEinstall-attribution", false},
      {"lanternmoss://install%2Dattribution", true},
      {"not a url", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isInstallAttributionURL(c.url), c.expected) << c.url;
}

TEST_F(AttributionLinks, AGoodLinkGivesItsRecord) {
  const auto record = verify(link(goodPayload()), keyed());
  const InstallAttributionRecord expected{.distributionChannel = DistributionChannel::website,
                                          .acquisitionHint = "spring__newsletter",
                                          .decisionID = "d-2025.03:7=a",
                                          .utmSource = "newsletter",
                                          .utmMedium = std::nullopt,
                                          .utmCampaign = "spring_2025",
                                          .utmContent = std::nullopt,
                                          .issuedAt = *parseIso8601("2025-03-01T00:00:00Z"),
                                          .expiresAt = *parseIso8601("2025-04-01T00:00:00Z")};
  EXPECT_EQ(record, expected);
  EXPECT_EQ(
      encodeJsonText(expected),
      R"({"distribution_channel":"website","acquisition_hint":"spring__newsletter","decision_id":"d-2025.03:7=a",)"
      R"("utm_source":"newsletter","utm_campaign":"spring_2025","issued_at":"2025-03-01T00:00:00Z",)"
      R"("expires_at":"2025-04-01T00:00:00Z"})");
  EXPECT_EQ(decodeJsonText<InstallAttributionRecord>(encodeJsonText(expected)), expected);
}

TEST_F(AttributionLinks, OtherLinksGiveNoRecordAndNoError) {
  EXPECT_EQ(verify("lanternmoss://challenge?token=abc&payload=x&signature=y", keyed()), std::nullopt);
  EXPECT_EQ(verify("https://example.invalid/install-attribution", keyed()), std::nullopt);
}

TEST_F(AttributionLinks, EachCheckFailsWithItsOwnErrorInOrder) {
  const std::string payload = goodPayload().dump();
  const std::string payloadText = base64UrlText(payload);
  const std::string signatureText = base64UrlText(key.sign(payload));
  const std::string base = "lanternmoss://install-attribution?";
  const auto withVersion2 = [](Json& p) { p["version"] = 2; };
  Json version2 = goodPayload();
  withVersion2(version2);
  const std::string hint257(257, 'a');
  struct Case {
    const char* name;
    std::string url;
    InstallAttributionError expected;
  };
  const std::vector<Case> cases = {
      {"no query", base.substr(0, base.size() - 1), InstallAttributionError(AttributionReason::missingPayload)},
      {"a signature but no payload", base + "signature=" + signatureText,
       InstallAttributionError(AttributionReason::missingPayload)},
      {"a payload item without value", base + "payload&signature=" + signatureText,
       InstallAttributionError(AttributionReason::missingPayload)},
      {"the names are case-sensitive", base + "Payload=" + payloadText + "&signature=" + signatureText,
       InstallAttributionError(AttributionReason::missingPayload)},
      {"no signature", base + "payload=" + payloadText, InstallAttributionError(AttributionReason::missingSignature)},
      {"payload not base64url", base + "payload=" + payloadText + "*&signature=" + signatureText,
       InstallAttributionError(AttributionReason::malformedPayload)},
      {"a payload with a '+' read as a space would be refused: %20 is",
       base + "payload=%20" + payloadText + "&signature=" + signatureText,
       InstallAttributionError(AttributionReason::malformedPayload)},
      {"signature not base64url", base + "payload=" + payloadText + "&signature=" + signatureText + "~",
       InstallAttributionError(AttributionReason::malformedSignature)},
      {"another key's signature", signedInstallAttributionLink(Ed25519SigningKey::generate(), payload),
       InstallAttributionError(AttributionReason::invalidSignature)},
      {"a 63-byte signature",
       base + "payload=" + payloadText + "&signature=" + base64UrlText(key.sign(payload).substr(0, 63)),
       InstallAttributionError(AttributionReason::invalidSignature)},
      {"version 2 with a broken signature: the signature is checked first",
       base + "payload=" + base64UrlText(version2.dump()) + "&signature=" + signatureText,
       InstallAttributionError(AttributionReason::invalidSignature)},
      {"signed bytes that are not JSON", signedInstallAttributionLink(key, "version=1"),
       InstallAttributionError(AttributionReason::malformedRecord)},
      {"decision id missing", link([](Json& p) { p.erase("decision_id"); }),
       InstallAttributionError(AttributionReason::malformedRecord)},
      {"version as text", link([](Json& p) { p["version"] = "1"; }),
       InstallAttributionError(AttributionReason::malformedRecord)},
      {"an unknown channel word", link([](Json& p) { p["distribution_channel"] = "Website"; }),
       InstallAttributionError(AttributionReason::malformedRecord)},
      {"a date with a fraction", link([](Json& p) { p["issued_at"] = "2025-03-01T00:00:00.000Z"; }),
       InstallAttributionError(AttributionReason::malformedRecord)},
      {"a date without zone", link([](Json& p) { p["expires_at"] = "2025-04-01T00:00:00"; }),
       InstallAttributionError(AttributionReason::malformedRecord)},
      {"a campaign field that is a number", link([](Json& p) { p["utm_medium"] = 7; }),
       InstallAttributionError(AttributionReason::malformedRecord)},
      {"version 2", link(withVersion2), InstallAttributionError::unsupportedVersion(2)},
      {"version 2 before a foreign channel", link([](Json& p) {
         p["version"] = 2;
         p["distribution_channel"] = "debug";
       }),
       InstallAttributionError::unsupportedVersion(2)},
      {"channel app_store", link([](Json& p) { p["distribution_channel"] = "app_store"; }),
       InstallAttributionError::unsupportedDistributionChannel("app_store")},
      {"channel internal", link([](Json& p) { p["distribution_channel"] = "internal"; }),
       InstallAttributionError::unsupportedDistributionChannel("internal")},
      {"issued a second after it expires, both in the future", link([](Json& p) {
         p["issued_at"] = "2030-01-01T00:00:01Z";
         p["expires_at"] = "2030-01-01T00:00:00Z";
       }),
       InstallAttributionError(AttributionReason::invalidIssueWindow)},
      {"expired a second ago", link([](Json& p) { p["expires_at"] = "2025-03-15T11:59:59Z"; }),
       InstallAttributionError(AttributionReason::expired)},
      {"expired, with a bad hint", link([](Json& p) {
         p["expires_at"] = "2025-03-15T11:59:59Z";
         p["acquisition_hint"] = "";
       }),
       InstallAttributionError(AttributionReason::expired)},
      {"an empty hint", link([](Json& p) { p["acquisition_hint"] = ""; }),
       InstallAttributionError(AttributionReason::invalidAcquisitionHint)},
      {"a hint of 257 characters", link([&](Json& p) { p["acquisition_hint"] = hint257; }),
       InstallAttributionError(AttributionReason::invalidAcquisitionHint)},
      {"a hint with a space", link([](Json& p) { p["acquisition_hint"] = "spring news"; }),
       InstallAttributionError(AttributionReason::invalidAcquisitionHint)},
      {"a hint with a slash", link([](Json& p) { p["acquisition_hint"] = "a/b"; }),
       InstallAttributionError(AttributionReason::invalidAcquisitionHint)},
      {"a hint with a non-ASCII letter", link([](Json& p) { p["acquisition_hint"] = "caf\xc3\xa9"; }),
       InstallAttributionError(AttributionReason::invalidAcquisitionHint)},
      {"a hint ending in a line break", link([](Json& p) { p["acquisition_hint"] = "spring\n"; }),
       InstallAttributionError(AttributionReason::invalidAcquisitionHint)},
      {"a bad decision id", link([](Json& p) { p["decision_id"] = "d 1"; }),
       InstallAttributionError(AttributionReason::invalidDecisionID)},
      {"an empty utm_source", link([](Json& p) { p["utm_source"] = ""; }),
       InstallAttributionError::invalidAcquisitionField("utm_source")},
      {"utm_source and utm_content both bad", link([](Json& p) {
         p["utm_source"] = "a b";
         p["utm_content"] = "c d";
       }),
       InstallAttributionError::invalidAcquisitionField("utm_source")},
      {"a utm_medium of 129 characters", link([](Json& p) { p["utm_medium"] = std::string(129, 'm'); }),
       InstallAttributionError::invalidAcquisitionField("utm_medium")},
      {"utm_campaign with double underscores is fine but a comma is not",
       link([](Json& p) { p["utm_campaign"] = "a__b,c"; }),
       InstallAttributionError::invalidAcquisitionField("utm_campaign")},
      {"a bad utm_content", link([](Json& p) { p["utm_content"] = "?"; }),
       InstallAttributionError::invalidAcquisitionField("utm_content")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto error = failure(c.url, keyed());
    ASSERT_TRUE(error) << "accepted";
    EXPECT_EQ(*error, c.expected);
    EXPECT_STREQ(error->what(), c.expected.what());
  }
}

TEST_F(AttributionLinks, DescriptionsAreTheUserFacingTexts) {
  const std::vector<std::pair<InstallAttributionError, std::string>> texts = {
      {InstallAttributionError::unsupportedVersion(2), "Install attribution payload version 2 is not supported."},
      {InstallAttributionError::unsupportedDistributionChannel("app_store"),
       "Install attribution channel app_store is not supported."},
      {InstallAttributionError::invalidAcquisitionField("utm_source"),
       "Install attribution field utm_source is invalid."},
      {InstallAttributionError(AttributionReason::missingPayload), "Install attribution link is missing its payload."},
      {InstallAttributionError(AttributionReason::missingSignature),
       "Install attribution link is missing its signature."},
      {InstallAttributionError(AttributionReason::malformedPayload), "Install attribution payload is malformed."},
      {InstallAttributionError(AttributionReason::malformedSignature), "Install attribution signature is malformed."},
      {InstallAttributionError(AttributionReason::invalidSignature),
       "Install attribution signature verification failed."},
      {InstallAttributionError(AttributionReason::malformedRecord),
       "Install attribution payload could not be decoded."},
      {InstallAttributionError(AttributionReason::invalidAcquisitionHint),
       "Install attribution acquisition hint is invalid."},
      {InstallAttributionError(AttributionReason::invalidDecisionID), "Install attribution decision ID is invalid."},
      {InstallAttributionError(AttributionReason::invalidIssueWindow),
       "Install attribution payload has an invalid issue window."},
      {InstallAttributionError(AttributionReason::expired), "Install attribution link has expired."},
  };
  for (const auto& [error, text] : texts) EXPECT_EQ(error.what(), text);
}

TEST_F(AttributionLinks, BoundariesThatPass) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
  };
  const std::vector<Case> cases = {
      {"expiring right now, issued when it expires",
       [](Json& p) {
         p["issued_at"] = "2025-03-15T12:00:00Z";
         p["expires_at"] = "2025-03-15T12:00:00Z";
       }},
      {"issued in the future", [](Json& p) { p["issued_at"] = "2025-03-31T00:00:00Z"; }},
      {"an offset with its colon", [](Json& p) { p["expires_at"] = "2025-03-15T13:00:00+01:00"; }},
      {"a hint of 256 allowed characters", [](Json& p) { p["acquisition_hint"] = std::string(255, 'a') + "."; }},
      {"a utm_source of 128 characters", [](Json& p) { p["utm_source"] = std::string(128, '='); }},
      {"a null utm_medium", [](Json& p) { p["utm_medium"] = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NO_THROW(EXPECT_TRUE(verify(link(c.change), keyed())));
  }
  EXPECT_EQ(verify(link([](Json& p) { p["utm_medium"] = nullptr; }), keyed())->utmMedium, std::nullopt);
}

TEST_F(AttributionLinks, QueryItemsAreReadAfterPercentDecodingAndTheFirstOfANameCounts) {
  const std::string payload = goodPayload().dump();
  const std::string payloadText = base64UrlText(payload);
  const std::string signatureText = base64UrlText(key.sign(payload));
  const std::string base = "lanternmoss://install-attribution?";
  EXPECT_TRUE(verify(base + "payload=" + payloadText + "&payload=garbage*&signature=" + signatureText, keyed()));
  EXPECT_EQ(failure(base + "payload=garbage*&payload=" + payloadText + "&signature=" + signatureText, keyed()),
            InstallAttributionError(AttributionReason::malformedPayload));
  EXPECT_TRUE(
      verify(base + "utm=x&%70ayload=" + payloadText + "&signature=" + signatureText + "&signature=x", keyed()));
}

TEST_F(AttributionLinks, StandardBase64PaddedOrNotDecodesAndPlusIsNeverASpace) {
  // Grow an ignored key until the payload's standard base64 holds both "+" and "/".
  Json payload = goodPayload();
  std::string bytes, standard;
  for (int i = 0;; ++i) {
    ASSERT_LT(i, 300);
    payload["pad"] = std::string(static_cast<std::size_t>(i), '~') + "\xef\xbf\xbe?>";
    bytes = payload.dump();
    standard = base64Encode(bytes);
    if (standard.find('+') != std::string::npos && standard.find('/') != std::string::npos && standard.back() == '=')
      break;
  }
  const std::string signature = base64Encode(key.sign(bytes));
  const std::string base = "lanternmoss://install-attribution?payload=";
  std::string unpadded = standard;
  while (unpadded.back() == '=') unpadded.pop_back();
  std::string percentEncoded;
  for (const char c : standard)
    percentEncoded += c == '+' ? std::string("%2B") : c == '=' ? std::string("%3D") : std::string(1, c);
  for (const std::string& payloadText :
       std::vector<std::string>{standard, unpadded, percentEncoded, base64UrlText(bytes)}) {
    SCOPED_TRACE(payloadText);
    EXPECT_TRUE(verify(base + payloadText + "&signature=" + signature, keyed()));
  }
}

TEST_F(AttributionLinks, TheKeyComesFromTheEnvironmentOrTheInformationDictionaryAndMustBeStandardBase64) {
  const std::string url = link(goodPayload());
  test::TemporaryFolder folder;
  const auto info = [&](const std::string& json) {
    test::writeFileBytes(folder.path() / "Info.json", json);
    return BundleInfo({folder.path() / "Info.json"});
  };
  EXPECT_TRUE(verifyInstallAttributionLink(
      url, kAttributionNow, info(R"({"INSTALL_ATTRIBUTION_PUBLIC_KEY":")" + key.publicKeyBase64() + "\"}"), {}));
  EXPECT_TRUE(verifyInstallAttributionLink(url, kAttributionNow,
                                           info(R"({"INSTALL_ATTRIBUTION_PUBLIC_KEY":"not base64"})"), keyed()))
      << "the environment comes first";

  std::string urlSafeKey = base64UrlText(key.publicKey());
  const std::vector<std::pair<const char*, Environment>> refused = {
      {"no key", {}},
      {"a placeholder", {{"INSTALL_ATTRIBUTION_PUBLIC_KEY", "$(INSTALL_ATTRIBUTION_PUBLIC_KEY)"}}},
      {"not base64", {{"INSTALL_ATTRIBUTION_PUBLIC_KEY", "not base64"}}},
      {"base64url letters", {{"INSTALL_ATTRIBUTION_PUBLIC_KEY", std::string(43, '_') + "="}}},
  };
  for (const auto& [name, environment] : refused)
    EXPECT_EQ(failure(url, environment), InstallAttributionError(AttributionReason::malformedSignature)) << name;
  EXPECT_THROW(verify(url, {{"INSTALL_ATTRIBUTION_PUBLIC_KEY", base64Encode(key.publicKey().substr(0, 31))}}),
               Ed25519KeyError);
}

// Under the identity point as the key, the signature R = identity, S = 0 holds for every
// payload: whoever configures such a key lets anyone make links.
TEST_F(AttributionLinks, AKeyOfSmallOrderIsRefusedInsteadOfPassingAForgedLink) {
  const std::string identity = '\x01' + std::string(31, '\0');
  const std::string payload = goodPayload().dump();
  const std::string forged = "lanternmoss://install-attribution?payload=" + base64UrlText(payload) +
                             "&signature=" + base64UrlText(identity + std::string(32, '\0'));
  EXPECT_THROW(verify(forged, {{"INSTALL_ATTRIBUTION_PUBLIC_KEY", base64Encode(identity)}}), Ed25519KeyError);
}

TEST_F(AttributionLinks, TheShippedInformationDictionaryHoldsNoMadeUpKey) {
  // With no deployment key every link fails at the key step.
  const BundleInfo shipped({BundleInfo::programFolder() / "Info.json"});
  ASSERT_TRUE(std::filesystem::exists(BundleInfo::programFolder() / "Info.json"));
  try {
    verifyInstallAttributionLink(link(goodPayload()), kAttributionNow, shipped, {});
    ADD_FAILURE() << "accepted";
  } catch (const InstallAttributionError& error) {
    EXPECT_EQ(error, InstallAttributionError(AttributionReason::malformedSignature));
  }
}

TEST(AcquisitionToken, AllowsTokenCharactersJoinedByAnythingOfThemUpTo256) {
  for (const std::string& text :
       std::vector<std::string>{"a", "A-z_0.9:=", "one__two__three", "__", std::string(256, '-')})
    EXPECT_TRUE(matchesAcquisitionTokenPattern(text)) << text;
  for (const std::string& text : std::vector<std::string>{"", std::string(257, 'a'), "a b", "a/b", "a\n", "a,b",
                                                          "\xc3\xa9", std::string("a\0b", 3)})
    EXPECT_FALSE(matchesAcquisitionTokenPattern(text)) << text;
}

}  // namespace
}  // namespace lanternmoss
