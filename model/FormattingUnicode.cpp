#include "model/FormattingUnicode.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace lanternmoss {
namespace {

// Calls visit(start, end, isWhitespace) for every code point of text, by byte offsets.
// Invalid bytes count as single non-white-space characters.
template <class Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    const int32_t start = offset;
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    visit(static_cast<std::size_t>(start), static_cast<std::size_t>(offset),
          c >= 0 && isWhitespaceOrNewline(static_cast<char32_t>(c)));
  }
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

bool isWhitespaceOrNewline(char32_t codePoint) {
  // ASCII's white space is the tab to the carriage return and the space (not the separators
  // 0x1C to 0x1F); the rest is asked of the character database.
  if (codePoint < 0x80) return codePoint == 0x20 || (codePoint >= 0x09 && codePoint <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(codePoint)) != 0;
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
  // Only the ends are read: names and titles are trimmed every second, and may be long.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  const auto white = [](UChar32 c) { return c >= 0 && isWhitespaceOrNewline(static_cast<char32_t>(c)); };
  int32_t first = 0;
  while (first < length) {
    int32_t next = first;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (!white(c)) break;
    first = next;
  }
  // Backwards: the last character starts at the lead byte before its trail bytes, and is white
  // space only if it is one whole valid character up to the end.
  int32_t last = length;
  while (last > first) {
    int32_t start = last - 1;
    while (start > first && last - start < 4 && (bytes[start] & 0xC0) == 0x80) --start;
    int32_t end = start;
    UChar32 c = 0;
    U8_NEXT(bytes, end, last, c);
    if (end != last || !white(c)) break;
    last = start;
  }
  return std::string(text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first)));
}

std::vector<std::string> splitAtWhitespace(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t pieceStart = 0;
  bool inPiece = false;
  forEachCodePoint(text, [&](std::size_t start, std::size_t, bool white) {
    if (white && inPiece) pieces.emplace_back(text.substr(pieceStart, start - pieceStart));
    if (!white && !inPiece) pieceStart = start;
    inPiece = !white;
  });
  if (inPiece) pieces.emplace_back(text.substr(pieceStart));
  return pieces;
}

std::string lowercased(std::string_view text) {
  // Names and titles are mostly ASCII, asked for every second; there the root locale's lowercase is
  // ASCII's.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string lower(text);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
  }
  return toUtf8(icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text) {
  return toUtf8(icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()));
}

namespace {

// The offset in `unicode` after its first `count` user-perceived characters (its length when
// it has fewer).
int32_t endOfCharacters(const icu::UnicodeString& unicode, std::size_t count) {
  // One character iterator per thread: creating one loads break rules, and ICU iterators
  // must not be shared between threads.
  thread_local const std::unique_ptr<icu::BreakIterator> characters = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(iterator) : nullptr;
  }();

  if (count == 0 || unicode.isEmpty()) return 0;
  if (!characters) return unicode.moveIndex32(0, static_cast<int32_t>(std::min<std::size_t>(count, INT32_MAX)));
  characters->setText(unicode);
  int32_t end = characters->first();
  for (std::size_t taken = 0; taken < count; ++taken) {
    const int32_t next = characters->next();
    if (next == icu::BreakIterator::DONE) break;
    end = next;
  }
  return end;
}

}  // namespace

std::string prefixOfCharacters(std::string_view text, std::size_t count) {
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  const int32_t end = endOfCharacters(unicode, count);
  if (end >= unicode.length()) return std::string(text);
  return toUtf8(unicode.tempSubString(0, end));
}

std::string oneLineExcerpt(std::string_view text, std::size_t maximumCharacters) {
  // Embeddings, overrides and isolates could turn the shown words around.
  const auto isDirectionControl = [](UChar32 c) {
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f || c == 0x061c;
  };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  std::string line;
  bool gap = false;
  int32_t offset = 0;
  while (offset < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0) c = 0xfffd;
    if (u_isUWhiteSpace(c) != 0 || u_charType(c) == U_CONTROL_CHAR) {
      gap = true;
      continue;
    }
    if (isDirectionControl(c)) continue;
    if (gap && !line.empty()) line += ' ';
    gap = false;
    char encoded[U8_MAX_LENGTH];
    int32_t size = 0;
    U8_APPEND_UNSAFE(encoded, size, c);
    line.append(encoded, static_cast<std::size_t>(size));
  }
  std::string excerpt = prefixOfCharacters(line, maximumCharacters);
  if (excerpt.size() < line.size()) excerpt += "\u2026";
  return excerpt;
}

std::string uppercasingFirstCharacter(std::string_view text) {
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  if (unicode.isEmpty()) return std::string(text);
  const int32_t firstEnd = endOfCharacters(unicode, 1);
  icu::UnicodeString head = unicode.tempSubString(0, firstEnd);
  head.toUpper(icu::Locale::getRoot());
  return toUtf8(head.append(unicode.tempSubString(firstEnd)));
}

}  // namespace lanternmoss
