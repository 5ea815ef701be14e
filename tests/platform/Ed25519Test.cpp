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

// A key of small order verifies signatures made without any private key (for the identity
// point, R = identity and S = 0 pass for every message), so it is no key at all.
TEST(Ed25519, RefusesKeysOfSmallOrder) {
  const std::string ff(60, 'f');
  struct Case {
    const char* name;
    std::string hex;
  };
  const std::vector<Case> smallOrder = {
      {"identity (order 1)", "01" + std::string(62, '0')},
      {"order 2", "ec" + ff + "7f"},
      {"order 4, all zeros", std::string(64, '0')},
      {"order 4, negative x", std::string(62, '0') + "80"},
      {"order 8", "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05"},
      {"order 8, negative x", "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85"},
      {"order 8, other y", "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a"},
      {"order 8, other y, negative x", "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa"},
      // Encodings that are not canonical but decode to one of the points above.
      {"identity with the sign bit", "01" + std::string(60, '0') + "80"},
      {"order 2 with the sign bit", "ec" + ff + "ff"},
      {"y = p (zero)", "ed" + ff + "7f"},
      {"y = p (zero) with the sign bit", "ed" + ff + "ff"},
      {"y = p + 1 (identity)", "ee" + ff + "7f"},
      {"y = p + 1 (identity) with the sign bit", "ee" + ff + "ff"},
  };
  for (const Case& c : smallOrder) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.hex.size(), 64u);
    EXPECT_THROW(Ed25519PublicKey(bytesOfHex(c.hex)), Ed25519KeyError);
  }
  // Points next to them are ordinary keys.
  EXPECT_NO_THROW(Ed25519PublicKey(bytesOfHex("02" + std::string(62, '0'))));
  EXPECT_NO_THROW(Ed25519PublicKey(bytesOfHex("eb" + ff + "7f")));
  EXPECT_NO_THROW(Ed25519PublicKey(Ed25519SigningKey::generate().publicKey()));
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
