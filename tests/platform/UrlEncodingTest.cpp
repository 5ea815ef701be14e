#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/UrlEncoding.hpp"

namespace lanternmoss {
namespace {

TEST(UrlEncoding, QueryItemsArePercentDecodedInOrderAndKeepPlus) {
  const auto url = parseUrl("x://h?payload=a%2Bb+c&payload=second&flag&empty=&%70ayload=third&eq=a=b#payload=frag");
  ASSERT_TRUE(url);
  const std::vector<UrlQueryItem> expected = {
      {"payload", "a+b+c"}, {"payload", "second"}, {"flag", std::nullopt},
      {"empty", ""},        {"payload", "third"},  {"eq", "a=b"},
  };
  EXPECT_EQ(urlQueryItems(*url), expected);
  EXPECT_TRUE(urlQueryItems(*parseUrl("x://h?")).empty());
  EXPECT_TRUE(urlQueryItems(*parseUrl("x://h")).empty());
}

TEST(UrlEncoding, APathIsEncodedWhereAPathCannotHoldACharacterAndWrittenBackWithTheRest) {
  auto url = parseUrl("https://user@H.example.invalid:444/base?q=1#f");
  ASSERT_TRUE(url);
  url->path = percentEncodedPath("/api/challenges/a b?c#d%e/caf\xc3\xa9/~!$&'()*+,;=:@-._");
  const std::string text = urlText(*url);
  EXPECT_EQ(text,
            "https://user@h.example.invalid:444/api/challenges/a%20b%3Fc%23d%25e/caf%C3%A9/~!$&'()*+,;=:@-._?q=1#f");
  ASSERT_TRUE(parseUrl(text));
  EXPECT_EQ(percentDecode(parseUrl(text)->path), "/api/challenges/a b?c#d%e/caf\xc3\xa9/~!$&'()*+,;=:@-._");
  EXPECT_EQ(urlText(*parseUrl("lanternmoss:install-attribution?a=b")), "lanternmoss:install-attribution?a=b");
}

TEST(UrlEncoding, PercentDecodingDecodesValidEscapesAndKeepsBrokenOnes) {
  EXPECT_EQ(percentDecode("a%2fb%2F%41+"), "a/b/A+");
  EXPECT_EQ(percentDecode("100%"), "100%");
  EXPECT_EQ(percentDecode("%g1%2"), "%g1%2");
}

}  // namespace
}  // namespace lanternmoss
