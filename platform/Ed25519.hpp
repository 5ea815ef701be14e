#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace lanternmoss {

// Raw key bytes that are not an Ed25519 public key.
class Ed25519KeyError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// An Ed25519 (RFC 8032, pure) public key, for checking signatures made elsewhere with
// the matching private key.
class Ed25519PublicKey {
 public:
  static constexpr std::size_t keyLength = 32;
  static constexpr std::size_t signatureLength = 64;

  // The 32 raw key bytes; throws Ed25519KeyError for any other length, for a point of small
  // order (which would accept forgeries) and for bytes the cryptography library refuses.
  explicit Ed25519PublicKey(std::string_view rawKey);

  // Whether `signature` is this key's signature over exactly `message`. A signature of
  // any length but 64 bytes never verifies.
  bool isValidSignature(std::string_view signature, std::string_view message) const;

 private:
  struct Key;
  std::shared_ptr<const Key> key_;
};

}  // namespace lanternmoss
