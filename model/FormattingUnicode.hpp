#pragma once

#include <string>
#include <string_view>
#include <vector>

// Unicode-aware text primitives shared by the formatting helpers and their callers. Texts are
// UTF-8; case mapping is the locale-independent Unicode default.

namespace lanternmoss {

// True for the Unicode White_Space characters: spaces of every width, tab, line feed,
// vertical tab, form feed, carriage return, U+0085 and the line and paragraph separators.
bool isWhitespaceOrNewline(char32_t codePoint);

// The text without white space and new lines at either end; the middle is kept byte for byte.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// The pieces between runs of white space and new lines; empty pieces are dropped.
std::vector<std::string> splitAtWhitespace(std::string_view text);

// Full Unicode case mapping, independent of the user's locale ("ß" upper-cases to "SS").
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// The first `count` user-perceived characters (grapheme clusters): an accent or an emoji with
// its modifiers counts as one. The whole text when it is shorter.
std::string prefixOfCharacters(std::string_view text, std::size_t count);

// Text from outside as it may be shown in one line: ill-formed bytes as U+FFFD, every run of
// white space and control characters one space, direction controls dropped, trimmed, and
// cut after `maximumCharacters` user-perceived characters with "…" when it is longer.
std::string oneLineExcerpt(std::string_view text, std::size_t maximumCharacters);

// The first user-perceived character (grapheme cluster) upper-cased, the rest unchanged.
std::string uppercasingFirstCharacter(std::string_view text);

}  // namespace lanternmoss
