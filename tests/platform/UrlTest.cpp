#include <gtest/gtest.h>

#include "platform/Url.hpp"

namespace lanternmoss {
namespace {

TEST(Url, SplitsIntoItsParts) {
  const std::optional<Url> url = parseUrl("HTTPS://Key:pw@Sentry.Example.INVALID:8443/prefix/42?a=1&b#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->text, "HTTPS://Key:pw@Sentry.Example.INVALID:8443/prefix/42?a=1&b#frag");
  EXPECT_EQ(url->scheme, "https");
  EXPECT_TRUE(url->hasAuthority);
  EXPECT_EQ(url->userInfo, "Key:pw");
  EXPECT_EQ(url->host, "sentry.example.invalid");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, "/prefix/42");
  EXPECT_EQ(url->query, "a=1&b");
  EXPECT_EQ(url->fragment, "frag");
  EXPECT_EQ(url->schemeAndAuthority(), "https://sentry.example.invalid:8443");
}

TEST(Url, PortsIPv6AndAuthoritylessForms) {
  struct Case {
    std::string text;
    std::string host;
    std::optional<std::uint16_t> port;
    std::optional<std::uint16_t> effectivePort;
    std::string path;
  };
  const Case cases[] = {
      {"http://example.invalid", "example.invalid", std::nullopt, 80, ""},
      {"https://example.invalid/", "example.invalid", std::nullopt, 443, "/"},
      {"http://example.invalid:/x", "example.invalid", std::nullopt, 80, "/x"},
      {"http://[::1]:8080/a", "[::1]", 8080, 8080, "/a"},
      {"https://[2001:db8::1]", "[2001:db8::1]", std::nullopt, 443, ""},
      {"mailto:someone@example.invalid", "", std::nullopt, std::nullopt, "someone@example.invalid"},
      {"https:", "", std::nullopt, 443, ""},
      {"lanternmoss://challenge?token=abc%20d", "challenge", std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Url> url = parseUrl(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->effectivePort(), c.effectivePort);
    EXPECT_EQ(url->path, c.path);
  }
}

TEST(Url, RefusesWhatIsNoAbsoluteUrl) {
  for (const char* text :
       {"", "example.invalid/path", "/relative", "://no-scheme", "1http://x", "ht tp://x", "http://exa mple.invalid",
        "http://x/a b", "http://x/%zz", "http://x/%4", "http://x:99999/", "http://x:8o/", "http://[::1/", "http://x]/",
        "https://x/[y]", "http://\xc3\xa9.invalid/", "http://x/\n", "http://x/\"quoted\""}) {
    EXPECT_EQ(parseUrl(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(Url, ReferencesMayBeRelative) {
  struct Case {
    std::string text;
    std::string scheme;
    std::string host;
    std::string path;
    std::optional<std::string> query;
  };
  const Case cases[] = {
      {"room-7", "", "", "room-7", std::nullopt},
      {"/c/room-7?token=a&b#f", "", "", "/c/room-7", "token=a&b"},
      {"?token=a", "", "", "", "token=a"},
      {"//Host.Example/x", "", "host.example", "/x", std::nullopt},
      {"", "", "", "", std::nullopt},
      // A colon before the first slash makes a scheme, as in an absolute URL.
      {"Lanternmoss://challenge?token=a", "lanternmoss", "challenge", "", "token=a"},
      {"x:y/z", "x", "", "y/z", std::nullopt},
      {"a/b:c", "", "", "a/b:c", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Url> url = parseUrlReference(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->path, c.path);
    EXPECT_EQ(url->query, c.query);
  }
  for (const char* text : {"room 7", ":x", "1x:y", "/a b", "/%zz", "//[::1/x", "/a[b]"})
    EXPECT_EQ(parseUrlReference(text), std::nullopt) << '"' << text << '"';
  // An absolute URL still needs its scheme.
  EXPECT_EQ(parseUrl("/c/room-7"), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss
