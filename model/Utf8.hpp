#pragma once

// UTF-8 checks and repair for text that comes from outside (window titles, device names,
// stored rows) before it is written as JSON or shown.

#include <cstddef>
#include <string>
#include <string_view>

namespace lanternmoss {

bool isValidUtf8(std::string_view text);

// Replaces every ill-formed UTF-8 sequence with U+FFFD, one per maximal subpart as decoders do
// (a character cut off after two of its three bytes gives one U+FFFD, not two).
std::string repairUtf8(std::string_view text);

// The text cut to at most `maximumBytes`, without splitting a character at the cut: text
// read from outside up to a limit ends in a whole character, or in an ill-formed sequence
// that was there before.
std::string_view utf8Prefix(std::string_view text, std::size_t maximumBytes);

// How many UTF-16 units the text takes, as a text field counts its length: one for each
// character, two for one beyond the Basic Multilingual Plane, one for each ill-formed sequence.
std::size_t utf16Length(std::string_view text);

}  // namespace lanternmoss
