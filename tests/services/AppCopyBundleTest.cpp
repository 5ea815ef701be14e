#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/Iso8601.hpp"
#include "platform/Base64.hpp"
#include "platform/Ed25519.hpp"
#include "services/AppCopyBundle.hpp"
#include "services/AppCopyBundleStore.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/Ed25519SigningKey.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/SignedServiceInputs.hpp"

namespace lanternmoss {
namespace {

using test::base64UrlText;
using test::copyBundleEnvelope;
using test::Ed25519SigningKey;
using test::signedCopyBundle;
using Reason = AppCopyBundleLoadError::Reason;

const Date kBundleNow = *parseIso8601("2025-03-15T12:00:00Z");

constexpr std::string_view kExperiments = R"([
  {"key":"session_start_copy_v1","variants":[
    {"id":"outcome_framed","strings":{"session_start_prompt_title":"Begin with the end in mind"}}]}])";

std::string payloadJson(std::string_view issuedAt = "2025-03-01T00:00:00Z",
                        std::string_view expiresAt = "2025-04-01T00:00:00Z",
                        std::string_view schema = "app_copy_bundle_v1", std::string_view experiments = kExperiments) {
  return R"({"schema_version":")" + std::string(schema) + R"(","bundle_version":"2025.03.1","issued_at":")" +
         std::string(issuedAt) + R"(","expires_at":")" + std::string(expiresAt) + R"(","experiments":)" +
         std::string(experiments) + ",\"extra\":true}";
}

class SignedCopyBundles : public ::testing::Test {
 protected:
  Environment keyed() const { return {{"COPY_BUNDLE_PUBLIC_KEY", key.publicKeyBase64()}}; }
  std::string sign(std::string_view payload) const { return base64UrlText(key.sign(payload)); }

  const Ed25519SigningKey key = Ed25519SigningKey::generate();
  const Ed25519SigningKey otherKey = Ed25519SigningKey::generate();
  const BundleInfo noFiles{{}};
};

TEST_F(SignedCopyBundles, AGoodBundleYieldsItsPayload) {
  const AppCopyBundlePayload payload =
      verifyCopyBundle(signedCopyBundle(key, payloadJson()), noFiles, keyed(), kBundleNow);
  EXPECT_EQ(payload.schemaVersion, "app_copy_bundle_v1");
  EXPECT_EQ(payload.bundleVersion, "2025.03.1");
  EXPECT_EQ(payload.issuedAt, *parseIso8601("2025-03-01T00:00:00Z"));
  EXPECT_EQ(payload.expiresAt, *parseIso8601("2025-04-01T00:00:00Z"));
  ASSERT_EQ(payload.experiments.size(), 1u);
  EXPECT_EQ(payload.experiments[0].variants[0].strings.at("session_start_prompt_title"), "Begin with the end in mind");
}

TEST_F(SignedCopyBundles, EachCheckFailsWithItsOwnErrorInOrder) {
  const std::string good = payloadJson();
  const std::string goodPayload = base64UrlText(good);
  const std::string goodSignature = sign(good);
  const auto signedWith = [&](const std::string& payload) {
    return copyBundleEnvelope("1", base64UrlText(payload), sign(payload));
  };
  struct Case {
    const char* name;
    std::string body;
    AppCopyBundleLoadError expected;
    Environment environment;
  };
  const Environment keys = keyed();
  const std::vector<Case> cases = {
      {"not JSON", "<html>", AppCopyBundleLoadError(Reason::malformedEnvelope), keys},
      {"a JSON array", "[]", AppCopyBundleLoadError(Reason::malformedEnvelope), keys},
      {"no signature key", R"({"version":1,"payload":")" + goodPayload + R"("})",
       AppCopyBundleLoadError(Reason::malformedEnvelope), keys},
      {"version as text", copyBundleEnvelope(R"("1")", goodPayload, goodSignature),
       AppCopyBundleLoadError(Reason::malformedEnvelope), keys},
      {"fractional version", copyBundleEnvelope("1.5", goodPayload, goodSignature),
       AppCopyBundleLoadError(Reason::malformedEnvelope), keys},
      {"version 2", copyBundleEnvelope("2", goodPayload, goodSignature), AppCopyBundleLoadError::unsupportedVersion(2),
       keys},
      {"version 2 is found before a broken signature", copyBundleEnvelope("2", goodPayload, "!!"),
       AppCopyBundleLoadError::unsupportedVersion(2), keys},
      {"payload not base64url", copyBundleEnvelope("1", goodPayload + "*", goodSignature),
       AppCopyBundleLoadError(Reason::malformedPayload), keys},
      {"payload with a line break",
       copyBundleEnvelope("1", goodPayload.substr(0, 8) + "\\n" + goodPayload.substr(8), goodSignature),
       AppCopyBundleLoadError(Reason::malformedPayload), keys},
      {"signature not base64url", copyBundleEnvelope("1", goodPayload, goodSignature.substr(1) + "."),
       AppCopyBundleLoadError(Reason::malformedSignature), keys},
      {"signature with a space", copyBundleEnvelope("1", goodPayload, " " + goodSignature),
       AppCopyBundleLoadError(Reason::malformedSignature), keys},
      {"no key configured", signedCopyBundle(key, good), AppCopyBundleLoadError(Reason::missingPublicKey), {}},
      {"a placeholder key",
       signedCopyBundle(key, good),
       AppCopyBundleLoadError(Reason::missingPublicKey),
       {{"COPY_BUNDLE_PUBLIC_KEY", "$(COPY_BUNDLE_PUBLIC_KEY)"}}},
      {"a key in base64url",
       signedCopyBundle(key, good),
       AppCopyBundleLoadError(Reason::missingPublicKey),
       {{"COPY_BUNDLE_PUBLIC_KEY", base64UrlText(key.publicKey())}}},
      {"a broken copy key hides a good attribution key",
       signedCopyBundle(key, good),
       AppCopyBundleLoadError(Reason::missingPublicKey),
       {{"COPY_BUNDLE_PUBLIC_KEY", "not base64"}, {"INSTALL_ATTRIBUTION_PUBLIC_KEY", key.publicKeyBase64()}}},
      {"another key's signature", signedCopyBundle(otherKey, good), AppCopyBundleLoadError(Reason::invalidSignature),
       keys},
      {"signed over the base64url text", copyBundleEnvelope("1", goodPayload, sign(goodPayload)),
       AppCopyBundleLoadError(Reason::invalidSignature), keys},
      {"a 63-byte signature", copyBundleEnvelope("1", goodPayload, base64UrlText(key.sign(good).substr(0, 63))),
       AppCopyBundleLoadError(Reason::invalidSignature), keys},
      {"an unsigned payload of another schema is refused for its signature",
       copyBundleEnvelope("1", base64UrlText(payloadJson("2025-03-01T00:00:00Z", "2025-04-01T00:00:00Z", "v9")),
                          goodSignature),
       AppCopyBundleLoadError(Reason::invalidSignature), keys},
      {"signed bytes that are not JSON", signedWith("not json"), AppCopyBundleLoadError(Reason::malformedPayload),
       keys},
      {"signed payload without experiments",
       signedWith(R"({"schema_version":"app_copy_bundle_v1",)"
                  R"("bundle_version":"1","issued_at":"2025-03-01T00:00:00Z",)"
                  R"("expires_at":"2025-04-01T00:00:00Z"})"),
       AppCopyBundleLoadError(Reason::malformedPayload), keys},
      {"a date with a fraction", signedWith(payloadJson("2025-03-01T00:00:00.5Z")),
       AppCopyBundleLoadError(Reason::malformedPayload), keys},
      {"an offset without its colon", signedWith(payloadJson("2025-03-01T01:00:00+0100")),
       AppCopyBundleLoadError(Reason::malformedPayload), keys},
      {"a text where strings belong",
       signedWith(payloadJson("2025-03-01T00:00:00Z", "2025-04-01T00:00:00Z", "app_copy_bundle_v1",
                              R"([{"key":"k","variants":[{"id":"c","strings":{"a":1}}]}])")),
       AppCopyBundleLoadError(Reason::malformedPayload), keys},
      {"another schema", signedWith(payloadJson("2025-03-01T00:00:00Z", "2025-04-01T00:00:00Z", "app_copy_bundle_v2")),
       AppCopyBundleLoadError::unsupportedSchema("app_copy_bundle_v2"), keys},
      {"issued after it expires, both in the future",
       signedWith(payloadJson("2026-01-02T00:00:00Z", "2026-01-01T23:59:59Z")),
       AppCopyBundleLoadError(Reason::invalidIssueWindow), keys},
      {"expired a second ago", signedWith(payloadJson("2025-03-01T00:00:00Z", "2025-03-15T11:59:59Z")),
       AppCopyBundleLoadError(Reason::expired), keys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      verifyCopyBundle(c.body, noFiles, c.environment, kBundleNow);
      ADD_FAILURE() << "accepted";
    } catch (const AppCopyBundleLoadError& error) {
      EXPECT_EQ(error, c.expected);
      EXPECT_STREQ(error.what(), c.expected.what());
    }
  }
}

TEST_F(SignedCopyBundles, DescriptionsAreTheUserFacingTexts) {
  const std::vector<std::pair<AppCopyBundleLoadError, std::string>> texts = {
      {AppCopyBundleLoadError::unsupportedVersion(2), "The copy bundle envelope version 2 is not supported."},
      {AppCopyBundleLoadError::unsupportedSchema("app_copy_bundle_v2"),
       "The copy bundle schema app_copy_bundle_v2 is not supported."},
      {AppCopyBundleLoadError(Reason::missingPublicKey), "The copy bundle public key is missing."},
      {AppCopyBundleLoadError(Reason::malformedEnvelope), "The copy bundle envelope is malformed."},
      {AppCopyBundleLoadError(Reason::malformedPayload), "The copy bundle payload is malformed."},
      {AppCopyBundleLoadError(Reason::malformedSignature), "The copy bundle signature is malformed."},
      {AppCopyBundleLoadError(Reason::invalidSignature), "The copy bundle signature verification failed."},
      {AppCopyBundleLoadError(Reason::invalidIssueWindow), "The copy bundle issue window is invalid."},
      {AppCopyBundleLoadError(Reason::expired), "The copy bundle has expired."},
  };
  for (const auto& [error, text] : texts) EXPECT_EQ(error.what(), text);
}

TEST_F(SignedCopyBundles, BoundariesAndKeySourcesThatPass) {
  const std::string good = payloadJson();
  const auto accepted = [&](const std::string& body, const Environment& environment, const BundleInfo& bundle) {
    return verifyCopyBundle(body, bundle, environment, kBundleNow).bundleVersion == "2025.03.1";
  };
  EXPECT_TRUE(
      accepted(signedCopyBundle(key, payloadJson("2025-03-15T12:00:00Z", "2025-03-15T12:00:00Z")), keyed(), noFiles))
      << "expiring right now, issued right now";
  EXPECT_TRUE(
      accepted(signedCopyBundle(key, payloadJson("2030-01-01T00:00:00Z", "2030-01-01T00:00:00Z")), keyed(), noFiles))
      << "issued in the future";
  EXPECT_TRUE(accepted(signedCopyBundle(key, payloadJson("2025-03-15T13:00:00+01:00", "2025-03-15T12:00:00Z")), keyed(),
                       noFiles))
      << "an offset with its colon";
  EXPECT_TRUE(accepted(copyBundleEnvelope("1", base64Encode(good), base64Encode(key.sign(good))), keyed(), noFiles))
      << "padded standard base64";
  EXPECT_TRUE(
      accepted(signedCopyBundle(key, good), {{"INSTALL_ATTRIBUTION_PUBLIC_KEY", key.publicKeyBase64()}}, noFiles))
      << "the attribution key as fallback";

  test::TemporaryFolder folder;
  test::writeFileBytes(folder.path() / "Info.json", R"({"COPY_BUNDLE_PUBLIC_KEY":")" + key.publicKeyBase64() + "\"}");
  EXPECT_TRUE(accepted(signedCopyBundle(key, good), {{"COPY_BUNDLE_PUBLIC_KEY", " "}},
                       BundleInfo({folder.path() / "Info.json"})))
      << "the key from the information dictionary";
}

TEST_F(SignedCopyBundles, AKeyOfTheWrongLengthFailsWithTheCryptographyError) {
  const Environment shortKey{{"COPY_BUNDLE_PUBLIC_KEY", base64Encode(key.publicKey().substr(0, 31))}};
  EXPECT_THROW(verifyCopyBundle(signedCopyBundle(key, payloadJson()), noFiles, shortKey, kBundleNow), Ed25519KeyError);
}

TEST(CopyOverrides, KeepOnlyKnownExperimentsTheirVariantsAndTheirOwnFields) {
  AppCopyBundlePayload payload;
  payload.experiments = {
      {"browser_setup_copy_v1",
       {
           {"privacy_first",
            {{"browser_setup_banner_detail", "  Private by design.\n"}, {"session_start_prompt_title", "Not mine"}}},
           {"outcome_framed", {{"browser_setup_banner_detail", "Variant of the other experiment"}}},
           {"control", {{"browser_setup_banner_detail", " \n\t\xc2\xa0"}}},
       }},
      {"unknown_experiment", {{"control", {{"browser_setup_banner_detail", "Unknown"}}}}},
      {"session_start_copy_v1",
       {
           {"outcome_framed", {{"session_start_prompt_title", "First"}, {"unknown_field", "x"}}},
           {"bogus", {{"session_start_prompt_title", "Unknown variant"}}},
           {"outcome_framed", {{"session_start_prompt_title", "Second"}, {"session_start_prompt_detail", "Detail"}}},
       }},
  };
  const CopyOverrides expected = {
      {ExperimentKey::browserSetupCopyV1,
       {{ExperimentVariant::privacyFirst, {{AppCopyField::browserSetupBannerDetail, "  Private by design.\n"}}}}},
      {ExperimentKey::sessionStartCopyV1,
       {{ExperimentVariant::outcomeFramed,
         {{AppCopyField::sessionStartPromptTitle, "Second"}, {AppCopyField::sessionStartPromptDetail, "Detail"}}}}},
  };
  EXPECT_EQ(buildCopyOverrides(payload), expected);
}

class KeptCopyBundle : public SignedCopyBundles {
 protected:
  std::filesystem::path file() const { return folder.path() / "Optimizer" / "CopyBundles" / "app-copy-bundle.json"; }
  AppCopyBundleStore store(Environment environment) const {
    return AppCopyBundleStore(noFiles, std::move(environment), file(), clock);
  }

  test::TemporaryFolder folder;
  test::FakeClock clock{kBundleNow};
};

TEST_F(KeptCopyBundle, NoFileMeansBuiltInTextsAndNoError) {
  const AppCopyBundleStore copy = store(keyed());
  EXPECT_TRUE(copy.overrides().empty());
  EXPECT_EQ(copy.activeBundleVersion(), std::nullopt);
  EXPECT_EQ(copy.lastLoadError(), std::nullopt);
  EXPECT_EQ(AppCopyBundleStore::copyString(ExperimentKey::sessionStartCopyV1, ExperimentVariant::outcomeFramed,
                                           AppCopyField::sessionStartPromptTitle, &copy),
            "Start a Focus Session");
}

TEST_F(KeptCopyBundle, AVerifiedFileOverridesOnlyItsOwnVariantAndFieldUntilItExpires) {
  test::writeFileBytes(file(), signedCopyBundle(key, payloadJson()));
  AppCopyBundleStore copy = store(keyed());
  EXPECT_EQ(copy.lastLoadError(), std::nullopt);
  EXPECT_EQ(copy.activeBundleVersion(), "2025.03.1");
  const auto text = [&](ExperimentVariant variant, AppCopyField field) {
    return AppCopyBundleStore::copyString(ExperimentKey::sessionStartCopyV1, variant, field, &copy);
  };
  EXPECT_EQ(text(ExperimentVariant::outcomeFramed, AppCopyField::sessionStartPromptTitle),
            "Begin with the end in mind");
  EXPECT_EQ(text(ExperimentVariant::control, AppCopyField::sessionStartPromptTitle), "Start Focus Session");
  EXPECT_EQ(text(ExperimentVariant::outcomeFramed, AppCopyField::sessionStartPromptHeadline),
            "What outcome should this session support?");

  clock.set(*parseIso8601("2025-04-01T00:00:01Z"));
  copy.reload();
  EXPECT_EQ(copy.lastLoadError(), AppCopyBundleLoadError(Reason::expired));
  EXPECT_TRUE(copy.overrides().empty());
  EXPECT_EQ(copy.activeBundleVersion(), std::nullopt);
  EXPECT_EQ(text(ExperimentVariant::outcomeFramed, AppCopyField::sessionStartPromptTitle), "Start a Focus Session");
}

TEST_F(KeptCopyBundle, AFileThatCannotBeUsedLeavesNoOverridesAndItsReason) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    Environment environment;
    AppCopyBundleLoadError expected;
  };
  const std::string good = signedCopyBundle(key, payloadJson());
  const std::vector<Case> cases = {
      {"no key any more",
       [&] { test::writeFileBytes(file(), good); },
       {},
       AppCopyBundleLoadError(Reason::missingPublicKey)},
      {"a key of the wrong length",
       [&] { test::writeFileBytes(file(), good); },
       {{"COPY_BUNDLE_PUBLIC_KEY", base64Encode(std::string(31, 'k'))}},
       AppCopyBundleLoadError(Reason::malformedEnvelope)},
      {"a folder where the file belongs",
       [&] {
         std::filesystem::remove(file());
         std::filesystem::create_directories(file());
       },
       keyed(), AppCopyBundleLoadError(Reason::malformedEnvelope)},
      {"a file larger than any bundle",
       [&] {
         std::filesystem::remove_all(file());
         test::writeFileBytes(file(), good + std::string(AppCopyBundleStore::maximumFileSize, ' '));
       },
       keyed(), AppCopyBundleLoadError(Reason::malformedEnvelope)},
      {"a truncated file",
       [&] {
         std::filesystem::remove_all(file());
         test::writeFileBytes(file(), good.substr(0, good.size() / 2));
       },
       keyed(), AppCopyBundleLoadError(Reason::malformedEnvelope)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    const AppCopyBundleStore copy = store(c.environment);
    EXPECT_EQ(copy.lastLoadError(), c.expected);
    EXPECT_TRUE(copy.overrides().empty());
    EXPECT_EQ(copy.activeBundleVersion(), std::nullopt);
  }
}

TEST_F(KeptCopyBundle, ReloadReplacesWhatAnEarlierLoadFound) {
  AppCopyBundleStore copy = store(keyed());
  test::writeFileBytes(file(), "garbage");
  copy.reload();
  EXPECT_EQ(copy.lastLoadError(), AppCopyBundleLoadError(Reason::malformedEnvelope));
  test::writeFileBytes(file(), signedCopyBundle(key, payloadJson()));
  copy.reload();
  EXPECT_EQ(copy.lastLoadError(), std::nullopt);
  EXPECT_EQ(copy.activeBundleVersion(), "2025.03.1");
  std::filesystem::remove(file());
  copy.reload();
  EXPECT_EQ(copy.lastLoadError(), std::nullopt);
  EXPECT_EQ(copy.activeBundleVersion(), std::nullopt);
  EXPECT_TRUE(copy.overrides().empty());
}

TEST(KeptCopyBundleFile, LiesInTheCopyBundleFolderOfTheSupportFolder) {
  test::TemporaryFolder data;
  const test::ScopedEnvironment home("XDG_DATA_HOME", data.path().string());
  EXPECT_EQ(defaultAppCopyBundleFile(),
            data.path() / "Lanternmoss" / "Optimizer" / "CopyBundles" / "app-copy-bundle.json");
  EXPECT_TRUE(std::filesystem::is_directory(defaultAppCopyBundleFile().parent_path()));
}

}  // namespace
}  // namespace lanternmoss
