#pragma once

// The update feed named by SUFeedURL: a JSON document listing released versions, each with the
// page to download it from and an Ed25519 signature (SUPublicEDKey's key) over both. Only
// signed items count; nothing is ever downloaded or installed from it.
//
//   {"items": [{"version": "0.3", "page": "https://…", "signature": "<base64>"}]}
//
// The signature covers the bytes "lanternmoss-update\n" + version + "\n" + page.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/BundleInfo.hpp"
#include "platform/Configuration.hpp"

namespace lanternmoss {

class UpdateFeedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UpdateFeedItem {
  std::string version;
  std::string page;

  bool operator==(const UpdateFeedItem&) const = default;
};

struct UpdateFeed {
  std::string url;
  // The raw 32-byte public key.
  std::string publicKey;

  // SUFeedURL and SUPublicEDKey (base64) as configured; throws UpdateFeedError when either is
  // missing or malformed.
  static UpdateFeed configured(const BundleInfo& bundle, const Environment& environment);

  // The newest signed item whose version is greater than `currentVersion`; none when there is
  // no such item. Throws UpdateFeedError when the document is not a feed.
  std::optional<UpdateFeedItem> newerItem(std::string_view document, std::string_view currentVersion) const;

  // The text the signature covers.
  static std::string signedText(const UpdateFeedItem& item);
};

// Compares dotted numeric versions ("0.10" is newer than "0.9"; missing parts count as 0): <0,
// 0 or >0. A part that is not a number compares as 0.
int compareVersions(std::string_view left, std::string_view right);

}  // namespace lanternmoss
