#pragma once

// The private half of an Ed25519 key pair, made at run time, so tests sign the bundles and
// links they feed to the code that verifies them.

#include <memory>
#include <string>
#include <string_view>

namespace lanternmoss::test {

class Ed25519SigningKey {
 public:
  // A fresh random key pair.
  static Ed25519SigningKey generate();
  // The key pair of a 32-byte private seed (RFC 8032 secret key).
  static Ed25519SigningKey fromSeed(std::string_view seed);

  // The 32 raw public key bytes, and the same in standard base64 (the configured form).
  std::string publicKey() const;
  std::string publicKeyBase64() const;

  // The 64-byte signature over the message.
  std::string sign(std::string_view message) const;

 private:
  struct Key;
  explicit Ed25519SigningKey(std::shared_ptr<const Key> key) : key_(std::move(key)) {}
  std::shared_ptr<const Key> key_;
};

// Base64url without padding, the form signed links and bundles carry.
std::string base64UrlText(std::string_view bytes);

}  // namespace lanternmoss::test
