// The update feed: only items signed with the configured key count, and only a newer version
// is offered; a document that is no feed is an error.

#include <gtest/gtest.h>

#include "app/UpdateFeed.hpp"
#include "model/Json.hpp"
#include "platform/Base64.hpp"
#include "tests/support/Ed25519SigningKey.hpp"

namespace lanternmoss::test {
namespace {

Json signedItem(const Ed25519SigningKey& key, const std::string& version, const std::string& page) {
  return Json{{"version", version},
              {"page", page},
              {"signature", base64Encode(key.sign(UpdateFeed::signedText({version, page})))}};
}

TEST(UpdateFeed, OffersTheNewestSignedVersionAboveTheRunningOne) {
  const Ed25519SigningKey key = Ed25519SigningKey::generate();
  const Ed25519SigningKey stranger = Ed25519SigningKey::generate();
  const UpdateFeed feed{"https://updates.example/feed.json", key.publicKey()};
  Json forged = signedItem(stranger, "9.0", "https://evil.example/9.0");
  Json tampered = signedItem(key, "0.4", "https://updates.example/0.4");
  tampered["page"] = "https://evil.example/0.4";
  const Json document{{"items", Json::array({signedItem(key, "0.2", "https://updates.example/0.2"),
                                             signedItem(key, "0.10", "https://updates.example/0.10"), forged, tampered,
                                             signedItem(key, "0.9", "https://updates.example/0.9"),
                                             signedItem(key, "1.0", "file:///etc/passwd"), Json("not an item")})}};
  EXPECT_EQ(feed.newerItem(writeJson(document), "0.1"), (UpdateFeedItem{"0.10", "https://updates.example/0.10"}));
  EXPECT_EQ(feed.newerItem(writeJson(document), "0.10"), std::nullopt);
  EXPECT_EQ(feed.newerItem(R"({"items":[]})", "0.1"), std::nullopt);
}

TEST(UpdateFeed, ADocumentThatIsNoFeedIsAnError) {
  const UpdateFeed feed{"https://updates.example/feed.json", Ed25519SigningKey::generate().publicKey()};
  for (const char* document : {"", "not json", "[]", R"({"items":{}})", R"({"entries":[]})"})
    EXPECT_THROW(feed.newerItem(document, "0.1"), UpdateFeedError) << document;
}

TEST(UpdateFeed, VersionsCompareByTheirNumbers) {
  EXPECT_LT(compareVersions("0.9", "0.10"), 0);
  EXPECT_EQ(compareVersions("1.0", "1"), 0);
  EXPECT_GT(compareVersions("2.0.1", "2.0"), 0);
  EXPECT_LT(compareVersions("1.x", "1.1"), 0);
}

TEST(UpdateFeed, IsConfiguredOnlyWithAWebAddressAndAKey) {
  const Ed25519SigningKey key = Ed25519SigningKey::generate();
  const BundleInfo bundle(std::vector<std::filesystem::path>{});
  const UpdateFeed feed = UpdateFeed::configured(bundle, Environment{{"SUFeedURL", "https://updates.example/feed.json"},
                                                                     {"SUPublicEDKey", key.publicKeyBase64()}});
  EXPECT_EQ(feed.url, "https://updates.example/feed.json");
  EXPECT_EQ(feed.publicKey, key.publicKey());
  EXPECT_THROW(UpdateFeed::configured(bundle, Environment{{"SUPublicEDKey", key.publicKeyBase64()}}), UpdateFeedError);
  EXPECT_THROW(UpdateFeed::configured(bundle, Environment{{"SUFeedURL", "https://updates.example/feed.json"},
                                                          {"SUPublicEDKey", "c2hvcnQ="}}),
               UpdateFeedError);
}

}  // namespace
}  // namespace lanternmoss::test
