#include "platform/HmacSha256.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <climits>
#include <stdexcept>

namespace lanternmoss {

std::string hmacSha256(std::string_view key, std::string_view message) {
  if (key.size() > INT_MAX) throw std::length_error("HMAC key too long");
  unsigned char code[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // An empty key is a valid HMAC key; HMAC() only needs a non-null pointer for it.
  static const unsigned char empty = 0;
  const void* keyBytes = key.empty() ? static_cast<const void*>(&empty) : static_cast<const void*>(key.data());
  const auto* messageBytes = reinterpret_cast<const unsigned char*>(message.empty() ? "" : message.data());
  if (HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()), messageBytes, message.size(), code, &length) ==
          nullptr ||
      length != kHmacSha256Length)
    throw std::runtime_error("HMAC-SHA256 is not available");
  return std::string(reinterpret_cast<const char*>(code), length);
}

bool hmacSha256Matches(std::string_view key, std::string_view message, std::string_view code) {
  if (code.size() != kHmacSha256Length) return false;
  const std::string expected = hmacSha256(key, message);
  return CRYPTO_memcmp(expected.data(), code.data(), kHmacSha256Length) == 0;
}

}  // namespace lanternmoss
