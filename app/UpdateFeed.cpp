#include "app/UpdateFeed.hpp"

#include <charconv>
#include <vector>

#include "model/Json.hpp"
#include "platform/Base64.hpp"
#include "platform/Ed25519.hpp"
#include "platform/Url.hpp"
#include "services/DeploymentConfiguration.hpp"

namespace lanternmoss {

namespace {

std::vector<long long> versionParts(std::string_view text) {
  std::vector<long long> parts;
  while (true) {
    const auto dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    long long value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    parts.push_back(error == std::errc() && end == part.data() + part.size() ? value : 0);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace

int compareVersions(std::string_view left, std::string_view right) {
  const auto a = versionParts(left);
  const auto b = versionParts(right);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const long long x = i < a.size() ? a[i] : 0;
    const long long y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

UpdateFeed UpdateFeed::configured(const BundleInfo& bundle, const Environment& environment) {
  const auto url = validatedHTTPURL(configurationValue(kUpdateFeedURLKey, bundle, environment));
  if (!url) throw UpdateFeedError("The update feed address is not configured.");
  const auto keyText = configurationValue(kUpdateSigningKeyKey, bundle, environment);
  const auto key = keyText ? base64Decode(*keyText) : std::nullopt;
  if (!key || key->size() != Ed25519PublicKey::keyLength)
    throw UpdateFeedError("The update feed's signing key is not configured.");
  return UpdateFeed{url->text, *key};
}

std::string UpdateFeed::signedText(const UpdateFeedItem& item) {
  return "lanternmoss-update\n" + item.version + "\n" + item.page;
}

std::optional<UpdateFeedItem> UpdateFeed::newerItem(std::string_view document, std::string_view currentVersion) const {
  Json feed;
  try {
    feed = parseJson(document);
  } catch (const std::exception&) {
    throw UpdateFeedError("The update feed could not be read.");
  }
  if (!feed.is_object() || !feed.contains("items") || !feed["items"].is_array())
    throw UpdateFeedError("The update feed could not be read.");
  const Ed25519PublicKey key(publicKey);
  std::optional<UpdateFeedItem> newest;
  for (const Json& entry : feed["items"]) {
    if (!entry.is_object()) continue;
    const auto text = [&](const char* name) -> std::optional<std::string> {
      const auto found = entry.find(name);
      if (found == entry.end() || !found->is_string()) return std::nullopt;
      return found->get<std::string>();
    };
    const auto version = text("version");
    const auto page = text("page");
    const auto signature = text("signature");
    if (!version || !page || !signature) continue;
    const UpdateFeedItem item{*version, *page};
    // Only a page of the web may be opened from the feed.
    if (!validatedHTTPURL(item.page)) continue;
    const auto signatureBytes = base64Decode(*signature);
    if (!signatureBytes || !key.isValidSignature(*signatureBytes, signedText(item))) continue;
    if (compareVersions(item.version, currentVersion) <= 0) continue;
    if (!newest || compareVersions(item.version, newest->version) > 0) newest = item;
  }
  return newest;
}

}  // namespace lanternmoss
