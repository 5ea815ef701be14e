#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Base64.hpp"
#include "platform/HmacSha256.hpp"
#include "tests/support/HexText.hpp"

namespace lanternmoss {
namespace {

using test::hexText;

TEST(Base64, EncodesAndDecodesTheStandardVectorsAndAnyBytes) {
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\xff\xfe>?", 5), "AP/+Pj8="},
  };
  for (const auto& [bytes, text] : vectors) {
    SCOPED_TRACE(text);
    EXPECT_EQ(base64Encode(bytes), text);
    EXPECT_EQ(base64Decode(text), bytes);
  }
}

TEST(Base64, DecodingRefusesEverythingButPaddedStandardBase64) {
  const std::vector<std::string> refused = {
      "Zg",      // unpadded
      "Zg=",     // short padding
      "Zm9v\n",  // line break
      " Zm9v",   // white space
      "Zm9v ",   //
      "Zm9v\nYmFy",
      "Zm-v",      // URL-safe alphabet
      "Zm_v",      //
      "Zg=a",      // padding before the end
      "Z===",      //
      "====",      //
      "Zm9v====",  //
      "Zh==",      // unused bits not zero: a second text for "f"
      "Zm9=",      // the same for "fo"
      std::string("Zm\0v", 4),
  };
  for (const auto& text : refused) EXPECT_EQ(base64Decode(text), std::nullopt) << '"' << text << '"';
}

TEST(HmacSha256, ComputesTheRfc4231VectorsAndMatchesOnlyTheExactCode) {
  // RFC 4231 test cases 2 and 3.
  EXPECT_EQ(hexText(hmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  const std::string key(20, '\xaa');
  const std::string message(50, '\xdd');
  const std::string code = hmacSha256(key, message);
  EXPECT_EQ(hexText(code), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe");
  EXPECT_EQ(hexText(hmacSha256("", "")), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");

  EXPECT_TRUE(hmacSha256Matches(key, message, code));
  std::string flipped = code;
  flipped[31] = static_cast<char>(flipped[31] ^ 1);
  EXPECT_FALSE(hmacSha256Matches(key, message, flipped));
  EXPECT_FALSE(hmacSha256Matches(key, message, code.substr(0, 31)));
  EXPECT_FALSE(hmacSha256Matches(key, message, code + "x"));
  EXPECT_FALSE(hmacSha256Matches(key, message, ""));
  EXPECT_FALSE(hmacSha256Matches(key, message + " ", code));
}

}  // namespace
}  // namespace lanternmoss
