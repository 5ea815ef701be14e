#include "platform/Ed25519.hpp"

#include <openssl/evp.h>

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

}  // namespace

Ed25519PublicKey::Ed25519PublicKey(std::string_view rawKey) {
  if (rawKey.size() != keyLength)
    throw Ed25519KeyError("An Ed25519 public key has 32 bytes, not " + std::to_string(rawKey.size()) + ".");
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
