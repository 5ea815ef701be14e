// The challenge rules that need no coordinator: reading tokens from pasted text and opened
// links, keeping them out of error texts, the completion rule, the version text and the
// room title.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "coordinator/ChallengeDisplayName.hpp"
#include "coordinator/ChallengeResultRules.hpp"
#include "coordinator/ChallengeTokens.hpp"
#include "services/ChallengeService.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

TEST(ChallengeToken, IsReadFromLinksAndBareTokens) {
  struct Case {
    std::string text;
    std::string token;
  };
  const std::vector<Case> cases = {
      // Bare tokens, trimmed.
      {"room-7Qx2", "room-7Qx2"},
      {"  room-7Qx2 \n\t", "room-7Qx2"},
      {"/room-7Qx2/", "room-7Qx2"},
      {"", ""},
      {" \n ", ""},
      // Not a URL (a space inside): only the pages' prefix and the slashes come off.
      {"room 7Qx2", "room 7Qx2"},
      {"https://challenges.lanternmoss.invalid/c/room 7Qx2", "room 7Qx2"},
      // The application's own links, in any letter case.
      {"lanternmoss://challenge?token=room-7Qx2", "room-7Qx2"},
      {"LANTERNMOSS://CHALLENGE?token=room-7Qx2", "room-7Qx2"},
      // The challenge pages, in both schemes, and any other host with a "c" or "challenge" path.
      {"https://challenges.lanternmoss.invalid/c/room-7Qx2", "room-7Qx2"},
      {"http://challenges.lanternmoss.invalid/c/room-7Qx2/", "room-7Qx2"},
      {"https://friends.example/c/room-7Qx2", "room-7Qx2"},
      {"https://friends.example/room/challenge/room-7Qx2/lobby", "room-7Qx2"},
      {"https://friends.example/C/room-7Qx2", "https://friends.example/C/room-7Qx2"},
      {"/c/room-7Qx2", "room-7Qx2"},
      {"c/room-7Qx2", "room-7Qx2"},
      // Path components are percent-decoded; query values too, with "+" kept.
      {"https://friends.example/c/room%207Qx2", "room 7Qx2"},
      {"https://friends.example/x?token=a%2Bb+c", "a+b+c"},
      // The first "token" item wins over the path, even when it is empty; one without "="
      // has no value and leaves the path to decide.
      {"?token=room-7Qx2", "room-7Qx2"},
      {"https://friends.example/x?token=first&token=second", "first"},
      {"https://friends.example/c/room-7Qx2?token=", ""},
      {"https://friends.example/c/room-7Qx2?token", "room-7Qx2"},
      {"https://friends.example/c/room-7Qx2?token&token=other", "room-7Qx2"},
      {"https://friends.example/c/room-7Qx2?other=1&&token=tok", "tok"},
      // Nothing after the marker: the pages' prefix alone leaves nothing.
      {"https://challenges.lanternmoss.invalid/c/", ""},
      {"http://challenges.lanternmoss.invalid/c/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(parseChallengeToken(c.text), c.token) << '"' << c.text << '"';
}

TEST(ChallengeToken, OnlyASingleSegmentOfPrintableTextNamesARoom) {
  for (const std::string& token :
       {std::string("room-7Qx2"), std::string("a.b"), std::string("..."), std::string("room 7"), std::string("%2e%2e"),
        std::string("r\u00fcm"), std::string(2048, 'r')})
    EXPECT_TRUE(namesOneChallengeRoom(token)) << token;
  // What a token cannot hold: another path, a control character (a NUL, a line break, C1 controls
  // such as U+0085), or more characters than a pasted link may have.
  for (const std::string& token :
       {std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string("../sessions"),
        std::string("/"), std::string("room\0x", 6), std::string("room\r\nHost: x"), std::string("tab\there"),
        std::string("del\x7f"), std::string("next\u0085line"), std::string(2049, 'r'), std::string(100'000, 'r')})
    EXPECT_FALSE(namesOneChallengeRoom(token)) << token.substr(0, 40);
}

TEST(ChallengeLink, NeedsTheApplicationsSchemeAndTheChallengeHost) {
  struct Case {
    std::string url;
    std::optional<ChallengeLink> link;
  };
  const std::vector<Case> cases = {
      {"lanternmoss://challenge?token=room-7Qx2", ChallengeLink{"room-7Qx2"}},
      {"LanternMoss://CHALLENGE?token=room-7Qx2", ChallengeLink{"room-7Qx2"}},
      {"lanternmoss://challenge?x=1&token=a%20b&token=c", ChallengeLink{"a b"}},
      // A challenge link without a usable token is still one.
      {"lanternmoss://challenge", ChallengeLink{}},
      {"lanternmoss://challenge?token=", ChallengeLink{}},
      {"lanternmoss://challenge?token", ChallengeLink{}},
      {"lanternmoss://challenge/", ChallengeLink{}},
      // Anything else is not.
      {"lanternmoss://install-attribution?payload=a&signature=b", std::nullopt},
      {"lanternmoss:challenge?token=room-7Qx2", std::nullopt},
      {"https://challenge?token=room-7Qx2", std::nullopt},
      {"https://challenges.lanternmoss.invalid/c/room-7Qx2", std::nullopt},
      {"lanternmoss://challenge?token=room 7Qx2", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(challengeLink(c.url), c.link) << c.url;
}

TEST(ChallengeToken, IsRedactedWhereverItStandsOnItsOwn) {
  const std::vector<std::string> tokens = {"host-secret-41", "room-7Qx2", "e"};
  struct Case {
    std::string text;
    std::string redacted;
  };
  const std::vector<Case> cases = {
      {"room room-7Qx2 is closed", "room <redacted> is closed"},
      {"participant host-secret-41 (room-7Qx2)", "participant <redacted> (<redacted>)"},
      {"https://x/c/room-7Qx2?p=host-secret-41", "https://x/c/<redacted>?p=<redacted>"},
      {"room-7Qx2room-7Qx2", "room-7Qx2room-7Qx2"},
      {"xroom-7Qx2", "xroom-7Qx2"},
      // A short token inside words is left alone.
      {"Challenge room not found or expired.", "Challenge room not found or expired."},
      {"e", "<redacted>"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(redactingChallengeTokens(c.text, tokens), c.redacted) << c.text;
  EXPECT_EQ(redactingChallengeTokens("room-7Qx2", {""}), "room-7Qx2");
}

TEST(ChallengeResultCompletion, NeedsNinetyFivePercentOfThePlannedLength) {
  struct Case {
    std::int64_t durationSeconds;
    std::int64_t minutes;
    bool completed;
  };
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::vector<Case> cases = {
      {2565, 45, true},
      {2564, 45, false},
      {57, 1, true},
      {56, 1, false},
      {0, 0, true},
      {0, -5, true},
      {kMax, kMax, false},
      {kMax, kMax / 57, true},
      {kMax / 57 * 57 - 1, kMax / 57, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(challengeResultCompleted(c.durationSeconds, c.minutes), c.completed)
        << c.durationSeconds << " s of " << c.minutes << " min";
}

TEST(ChallengeResultVersion, NamesTheVersionAndTheBuild) {
  test::TemporaryFolder folder;
  const auto bundle = [&](const std::string& json) {
    test::writeFileBytes(folder.path() / "Info.json", json);
    return BundleInfo({folder.path() / "Info.json"});
  };
  EXPECT_EQ(appVersionString(bundle(R"({"CFBundleShortVersionString":"1.4","CFBundleVersion":"88"})")), "1.4 (88)");
  EXPECT_EQ(appVersionString(bundle("{}")), "unknown (unknown)");
  EXPECT_EQ(appVersionString(bundle(R"({"CFBundleShortVersionString":2,"CFBundleVersion":"88"})")), "unknown (88)");
}

TEST(ChallengeTitle, IsTrimmedDefaultedAndCutToNinetySixCharacters) {
  const std::string hundred(100, 't');
  EXPECT_EQ(normalizedChallengeTitle(" \n\n "), "Study Sprint");
  EXPECT_EQ(normalizedChallengeTitle("  Finals week\n"), "Finals week");
  EXPECT_EQ(normalizedChallengeTitle(hundred), std::string(96, 't'));
  // A thumbs-up with a skin tone is one character, cut whole.
  const std::string thumbsUp = "\U0001F44D\U0001F3FD";
  EXPECT_EQ(normalizedChallengeTitle(std::string(95, 't') + thumbsUp + "x"), std::string(95, 't') + thumbsUp);
  EXPECT_EQ(normalizedChallengeDisplayName(std::string(39, 'a') + thumbsUp + thumbsUp),
            std::string(39, 'a') + thumbsUp);
}

}  // namespace
}  // namespace lanternmoss
