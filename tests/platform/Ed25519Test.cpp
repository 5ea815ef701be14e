#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Base64.hpp"
#include "platform/Ed25519.hpp"
#include "tests/support/Ed25519SigningKey.hpp"
#include "tests/support/HexText.hpp"

namespace lanternmoss {
namespace {

using test::Ed25519SigningKey;
using test::hexText;

std::string bytesOfHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

TEST(Ed25519, VerifiesTheRfc8032VectorAsPureEd25519) {
  // RFC 8032 section 7.1, test 1: the empty message.
  const auto key =
      Ed25519SigningKey::fromSeed(bytesOfHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"));
  ASSERT_EQ(hexText(key.publicKey()), "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  const std::string signature = bytesOfHex(
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
      "6551"
      "41438e7a100b");
  EXPECT_EQ(key.sign(""), signature);
  EXPECT_TRUE(Ed25519PublicKey(key.publicKey()).isValidSignature(signature, ""));
}

TEST(Ed25519, AcceptsOnlyTheKeysOwnSignatureOverTheExactMessage) {
  const auto key = Ed25519SigningKey::generate();
  const auto other = Ed25519SigningKey::generate();
  const std::string message = R"({"version":1})";
  const std::string signature = key.sign(message);
  const Ed25519PublicKey publicKey(key.publicKey());
  EXPECT_TRUE(publicKey.isValidSignature(signature, message));

  std::string flippedSignature = signature;
  flippedSignature[10] = static_cast<char>(flippedSignature[10] ^ 1);
  struct Case {
    const char* name;
    std::string signature;
    std::string message;
  };
  const std::vector<Case> refused = {
      {"one more byte of message", signature, message + " "},
      {"a flipped signature bit", flippedSignature, message},
      {"another key's signature", other.sign(message), message},
      {"63 bytes", signature.substr(0, 63), message},
      {"65 bytes", signature + '\0', message},
      {"no signature", "", message},
  };
  for (const Case& c : refused) EXPECT_FALSE(publicKey.isValidSignature(c.signature, c.message)) << c.name;
}

TEST(Ed25519, RefusesKeysThatAreNot32Bytes) {
  for (const std::size_t length : {0, 31, 33, 64}) {
    SCOPED_TRACE(length);
    EXPECT_THROW(Ed25519PublicKey(std::string(length, '\x07')), Ed25519KeyError);
  }
}

TEST(Base64Url, DecodesTheUrlAlphabetPaddedOrNotAndStandardBase64Too) {
  const std::string bytes("\xfb\xff\xbf\x01", 4);  // "+/+/AQ==" in standard base64
  ASSERT_EQ(base64Encode(bytes), "+/+/AQ==");
  for (const std::string text : {"-_-_AQ", "-_-_AQ==", "+/+/AQ==", "+/+/AQ", "-_-_AQ="}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(base64UrlDecode(text), bytes);
  }
  EXPECT_EQ(base64UrlDecode(""), "");
}

TEST(Base64Url, RefusesAnythingElse) {
  for (const std::string text : {"-_-_A", "-_-_AQ ", " -_-_AQ", "-_-_\nAQ", "-_=_AQ", "-_-_AQ===", "%2B", "AQ.."}) {
    EXPECT_EQ(base64UrlDecode(text), std::nullopt) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace lanternmoss
