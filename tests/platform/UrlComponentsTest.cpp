#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/UrlComponents.hpp"

namespace lanternmoss {
namespace {

TEST(UrlComponents, SplitsAbsoluteUrlsIntoTheirComponents) {
  const auto url = UrlComponents::parse("HTTPS://user:pw@Api.Example.org:8443/api/v1/a%20b?x=1&y#top");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "HTTPS");
  EXPECT_EQ(url->lowercasedScheme(), "https");
  EXPECT_EQ(url->encodedUserInfo, "user:pw");
  EXPECT_EQ(url->lowercasedHost(), "api.example.org");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->encodedPath, "/api/v1/a%20b");
  EXPECT_EQ(url->path(), "/api/v1/a b");
  EXPECT_EQ(url->encodedQuery, "x=1&y");
  EXPECT_EQ(url->encodedFragment, "top");
  EXPECT_EQ(url->string(), "HTTPS://user:pw@Api.Example.org:8443/api/v1/a%20b?x=1&y#top");

  const auto noAuthority = UrlComponents::parse("lanternmoss:install-attribution?payload=a");
  ASSERT_TRUE(noAuthority);
  EXPECT_EQ(noAuthority->encodedHost, std::nullopt);
  EXPECT_EQ(noAuthority->path(), "install-attribution");

  const auto emptyHost = UrlComponents::parse("lanternmoss:///install-attribution/");
  ASSERT_TRUE(emptyHost);
  EXPECT_EQ(emptyHost->lowercasedHost(), "");
  EXPECT_EQ(emptyHost->path(), "/install-attribution/");

  const auto ipv6 = UrlComponents::parse("http://[::1]:8080");
  ASSERT_TRUE(ipv6);
  EXPECT_EQ(ipv6->encodedHost, "[::1]");
  EXPECT_EQ(ipv6->port, 8080);
  EXPECT_EQ(ipv6->encodedPath, "");
}

TEST(UrlComponents, RefusesTextThatIsNotAnAbsoluteUrl) {
  const std::vector<std::string> refused = {
      "",
      "no-scheme/path",
      "/relative",
      "1http://host",
      "ht tp://host",
      "http://host/a b",
      "http://host/a?b=c d",
      "http://host/%zz",
      "http://host/%4",
      "http://host:65536/",
      "http://host:80a/",
      "http://ho st/",
      "http://host/caf\xc3\xa9",
      "http://host/\x01",
      "http://[zz]/",
      "http://host/#a#b",
  };
  for (const std::string& text : refused) EXPECT_EQ(UrlComponents::parse(text), std::nullopt) << '"' << text << '"';
}

TEST(UrlComponents, QueryItemsArePercentDecodedInOrderAndKeepPlus) {
  const auto url = UrlComponents::parse("x://h?payload=a%2Bb+c&payload=second&flag&empty=&%70ayload=third&eq=a=b");
  ASSERT_TRUE(url);
  const std::vector<UrlQueryItem> expected = {
      {"payload", "a+b+c"}, {"payload", "second"}, {"flag", std::nullopt},
      {"empty", ""},        {"payload", "third"},  {"eq", "a=b"},
  };
  EXPECT_EQ(url->queryItems(), expected);
  EXPECT_TRUE(UrlComponents::parse("x://h?")->queryItems().empty());
  EXPECT_TRUE(UrlComponents::parse("x://h")->queryItems().empty());
}

TEST(UrlComponents, SettingThePathEncodesWhatAPathCannotHoldAndKeepsTheRest) {
  auto url = UrlComponents::parse("https://h.example:444/base?q=1#f");
  ASSERT_TRUE(url);
  url->setPath("/api/challenges/a b?c#d%e/caf\xc3\xa9/~!$&'()*+,;=:@-._");
  EXPECT_EQ(url->string(), "https://h.example:444/api/challenges/a%20b%3Fc%23d%25e/caf%C3%A9/~!$&'()*+,;=:@-._?q=1#f");
  EXPECT_EQ(url->path(), "/api/challenges/a b?c#d%e/caf\xc3\xa9/~!$&'()*+,;=:@-._");
  EXPECT_TRUE(UrlComponents::parse(url->string()));
}

TEST(PercentDecode, DecodesValidEscapesAndKeepsBrokenOnes) {
  EXPECT_EQ(percentDecode("a%2fb%2F%41"), "a/b/A");
  EXPECT_EQ(percentDecode("100%"), "100%");
  EXPECT_EQ(percentDecode("%g1%2"), "%g1%2");
}

}  // namespace
}  // namespace lanternmoss
