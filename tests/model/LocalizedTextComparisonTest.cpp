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

}  // namespace
}  // namespace lanternmoss
