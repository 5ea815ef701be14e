#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/LocalizedTextComparison.hpp"

namespace lanternmoss {
namespace {

TEST(LocalizedTextComparison, CaseIsIgnoredAccentsAndLettersAreNot) {
  struct Case {
    std::string locale;
    std::string lhs;
    std::string rhs;
    bool equal;
  };
  const std::vector<Case> cases{
      {"en_US", "GitHub", "github", true},
      {"en_US", "Example.ORG", "example.org", true},
      {"en_US", "café", "CAFÉ", true},
      {"en_US", "cafe\u0301", "café", true},  // a combining accent spells the same letter
      {"en_US", "café", "cafe", false},
      {"en_US", "Notes", "Note", false},
      {"en_US", "", "", true},
      {"en_US", "a", "", false},
      {"de_DE", "Straße", "STRASSE", true},
      {"en_US", "I", "i", true},
      {"tr_TR", "I", "ı", true},  // in Turkish, I is the capital of dotless ı
      {"tr_TR", "I", "i", false},
      {"tr_TR", "İ", "i", true},
      {"not a locale at all!", "Mail", "MAIL", true},  // an unusable locale falls back, still without case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localizedCaseInsensitiveEquals(c.lhs, c.rhs, LocaleContext::make(c.locale, "UTC")), c.equal)
        << c.locale << ": \"" << c.lhs << "\" / \"" << c.rhs << "\"";
  }
}

TEST(LocalizedTextComparison, ASearchFindsTheQueryInsideTextsWhateverTheirCase) {
  struct Case {
    std::string locale;
    std::string query;
    std::string text;
    bool found;
  };
  const std::vector<Case> cases{
      {"en_US", "HUB", "github.com", true},
      {"en_US", "git", "GitHub", true},
      {"en_US", "café", "Le CAFÉ du coin", true},
      {"en_US", "cafe", "Le café du coin", false},  // accents still count
      {"en_US", "é", "café", true},
      {"de_DE", "STRASSE", "Hauptstraße 1", true},
      {"en_US", "hubs", "github.com", false},
      {"en_US", "", "anything", true},
      {"en_US", "", "", true},
      {"en_US", "a", "", false},
      {"tr_TR", "I", "ılık", true},
      {"not a locale at all!", "MAIL", "gmail.com", true},
  };
  for (const Case& c : cases) {
    const LocalizedCaseInsensitiveSearch search(c.query, LocaleContext::make(c.locale, "UTC"));
    EXPECT_EQ(search.isFoundIn(c.text), c.found) << c.locale << ": \"" << c.query << "\" in \"" << c.text << "\"";
  }
  // One search serves many texts.
  const LocalizedCaseInsensitiveSearch search("Code", LocaleContext::make("en_US", "UTC"));
  EXPECT_TRUE(search.isFoundIn("com.microsoft.VSCode"));
  EXPECT_FALSE(search.isFoundIn("slack.com"));
  EXPECT_TRUE(search.isFoundIn("leetcode.com"));
}

}  // namespace
}  // namespace lanternmoss
