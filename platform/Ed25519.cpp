#include "platform/Ed25519.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <string>

namespace lanternmoss {

struct Ed25519PublicKey::Key {
  explicit Key(EVP_PKEY* key) : pkey(key) {}
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() { EVP_PKEY_free(pkey); }
  EVP_PKEY* pkey;
};

namespace {

const unsigned char* bytes(std::string_view text) {
  static const unsigned char empty = 0;
  return text.empty() ? &empty : reinterpret_cast<const unsigned char*>(text.data());
}

using Encoding = std::array<unsigned char, Ed25519PublicKey::keyLength>;

// The y coordinates, little-endian, of the eight points of small order, also as the
// non-canonical p and p + 1; x is only the top bit, so it is left out of the comparison.
constexpr std::array<Encoding, 7> kSmallOrderY = {{
    {0x00},  // 0: order 4
    {0x01},  // 1: the identity
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0,
     0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},  // order 8
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f,
     0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},  // order 8
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},  // p - 1: order 2
    {0xed, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},  // p, as 0
    {0xee, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},  // p + 1, as 1
}};

// A key of small order lets a signature made without its private key pass (with the
// identity, R = identity and S = 0 verify for every message).
bool hasSmallOrder(std::string_view rawKey) {
  Encoding y{};
  std::copy(rawKey.begin(), rawKey.end(), y.begin());
  y.back() &= 0x7f;
  return std::find(kSmallOrderY.begin(), kSmallOrderY.end(), y) != kSmallOrderY.end();
}

}  // namespace

Ed25519PublicKey::Ed25519PublicKey(std::string_view rawKey) {
  if (rawKey.size() != keyLength)
    throw Ed25519KeyError("An Ed25519 public key has 32 bytes, not " + std::to_string(rawKey.size()) + ".");
  if (hasSmallOrder(rawKey))
    throw Ed25519KeyError("The Ed25519 public key is of small order, so it would accept forged signatures.");
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(rawKey), rawKey.size());
  if (pkey == nullptr) throw Ed25519KeyError("The Ed25519 public key could not be read.");
  key_ = std::make_shared<const Key>(pkey);
}

bool Ed25519PublicKey::isValidSignature(std::string_view signature, std::string_view message) const {
  if (signature.size() != signatureLength) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context) throw std::bad_alloc();
  // Ed25519 hashes internally, so it takes no digest and is verified in one shot.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key_->pkey) != 1) return false;
  return EVP_DigestVerify(context.get(), bytes(signature), signature.size(), bytes(message), message.size()) == 1;
}

}  // namespace lanternmoss
