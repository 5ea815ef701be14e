#include "tests/support/Ed25519SigningKey.hpp"

#include <openssl/evp.h>

#include <stdexcept>

#include "platform/Base64.hpp"

namespace lanternmoss::test {

struct Ed25519SigningKey::Key {
  explicit Key(EVP_PKEY* key) : pkey(key) {
    if (pkey == nullptr) throw std::runtime_error("could not make an Ed25519 key");
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() { EVP_PKEY_free(pkey); }
  EVP_PKEY* pkey;
};

Ed25519SigningKey Ed25519SigningKey::generate() {
  return Ed25519SigningKey(std::make_shared<const Key>(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")));
}

Ed25519SigningKey Ed25519SigningKey::fromSeed(std::string_view seed) {
  return Ed25519SigningKey(std::make_shared<const Key>(EVP_PKEY_new_raw_private_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(seed.data()), seed.size())));
}

std::string Ed25519SigningKey::publicKey() const {
  std::string key(32, '\0');
  std::size_t length = key.size();
  if (EVP_PKEY_get_raw_public_key(key_->pkey, reinterpret_cast<unsigned char*>(key.data()), &length) != 1 ||
      length != 32)
    throw std::runtime_error("could not read the Ed25519 public key");
  return key;
}

std::string Ed25519SigningKey::publicKeyBase64() const { return base64Encode(publicKey()); }

std::string Ed25519SigningKey::sign(std::string_view message) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::string signature(64, '\0');
  std::size_t length = signature.size();
  static const unsigned char empty = 0;
  const auto* data = message.empty() ? &empty : reinterpret_cast<const unsigned char*>(message.data());
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_->pkey) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data,
                     message.size()) != 1 ||
      length != 64)
    throw std::runtime_error("could not sign with the Ed25519 key");
  return signature;
}

std::string base64UrlText(std::string_view bytes) {
  std::string text = base64Encode(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

}  // namespace lanternmoss::test
