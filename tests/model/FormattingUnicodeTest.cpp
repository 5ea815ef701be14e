#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/FormattingUnicode.hpp"

namespace lanternmoss {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(FormattingUnicode, TrimsEveryKindOfWhiteSpaceAndNewlineAtBothEndsOnly) {
  const std::vector<TextCase> cases = {
      {"", ""},
      {"   ", ""},
      {"  Essay draft \n", "Essay draft"},
      {"\t\r\nnotes\r\n", "notes"},
      {"\u00A0no-break\u00A0", "no-break"},                        // NO-BREAK SPACE
      {"\u3000ideographic\u2003em\u3000", "ideographic\u2003em"},  // inner space kept
      {"\u2028line\u2029", "line"},                                // line and paragraph separators
      {"\u0085next line\u000B\u000C", "next line"},
      {"\u202Fnarrow", "narrow"},
      {"a  b", "a  b"},
      {"\u200Bzero-width\u200B", "\u200Bzero-width\u200B"},  // not white space
  };
  for (const auto& c : cases) EXPECT_EQ(trimmingWhitespaceAndNewlines(c.input), c.expected) << c.input;
}

TEST(FormattingUnicode, TrimKeepsInvalidBytesAndTheSeparatorsBelowTheSpace) {
  const std::vector<TextCase> cases = {
      {" a\xFF b ", "a\xFF b"},
      {"\xFF", "\xFF"},
      {" \xE2\x80 ", "\xE2\x80"},                        // a sequence cut short, at both ends
      {"\u00A0\xE2\u00A0\x80\u00A0", "\xE2\u00A0\x80"},  // no-break spaces around stray bytes
      {"\x1C"
       "file\x1F",
       "\x1C"
       "file\x1F"},  // separators, not white space
  };
  for (const auto& c : cases) EXPECT_EQ(trimmingWhitespaceAndNewlines(c.input), c.expected) << c.input;
}

TEST(FormattingUnicode, SplitsAtRunsOfWhiteSpaceDroppingEmptyPieces) {
  EXPECT_EQ(splitAtWhitespace("  photo \t editor\n2\u00A0go  "),
            (std::vector<std::string>{"photo", "editor", "2", "go"}));
  EXPECT_EQ(splitAtWhitespace(""), std::vector<std::string>{});
  EXPECT_EQ(splitAtWhitespace(" \u2028 "), std::vector<std::string>{});
  EXPECT_EQ(splitAtWhitespace("one"), std::vector<std::string>{"one"});
}

TEST(FormattingUnicode, CaseMappingIsFullUnicodeAndIgnoresTheUserLocale) {
  EXPECT_EQ(lowercased("LoginWindow"), "loginwindow");
  EXPECT_EQ(lowercased("ÄÖÜ ΣΑΣ"), "äöü σας");  // final sigma
  EXPECT_EQ(lowercased("I"), "i");              // no Turkish dotless i
  EXPECT_EQ(lowercased("Mail – INBOX (3) ÉTÉ"), "mail – inbox (3) été");
  EXPECT_EQ(uppercased("straße"), "STRASSE");
  EXPECT_EQ(uppercased("i"), "I");
}

TEST(FormattingUnicode, UpperCasesTheFirstCharacterOnly) {
  const std::vector<TextCase> cases = {
      {"", ""},
      {"mail", "Mail"},
      {"über", "Über"},
      {"ßtest", "SStest"},               // one character may become two
      {"e\u0301clair", "E\u0301clair"},  // a combining accent stays with its letter
      {"\u01C6ungla", "\u01C4ungla"},    // dž upper-cases (not title-cases) to DŽ
      {"42go", "42go"},
      {"a", "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(uppercasingFirstCharacter(c.input), c.expected) << c.input;
}

TEST(FormattingUnicode, TakesAPrefixByUserPerceivedCharacters) {
  struct PrefixCase {
    std::string input;
    std::size_t count;
    std::string expected;
  };
  const std::vector<PrefixCase> cases = {
      {"", 3, ""},
      {"abc", 0, ""},
      {"abc", 5, "abc"},
      {"abcdef", 3, "abc"},
      {"e\u0301e\u0301e\u0301", 2, "e\u0301e\u0301"},                      // a letter and its combining accent are one
      {"\U0001F469\u200D\U0001F4BBxy", 2, "\U0001F469\u200D\U0001F4BBx"},  // a joined emoji is one
      {"\U0001F44D\U0001F3FDok", 1, "\U0001F44D\U0001F3FD"},               // with its skin tone
      {"\u00FCber", 2, "\u00FCb"},
  };
  for (const auto& c : cases) EXPECT_EQ(prefixOfCharacters(c.input, c.count), c.expected) << c.input;
}

}  // namespace
}  // namespace lanternmoss
