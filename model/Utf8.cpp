#include "model/Utf8.hpp"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace lanternmoss {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// ICU's decoder steps over a whole well-formed character, or over the maximal subpart of an
// ill-formed sequence, which it reports as a negative code point.
template <class OnSequence>
void forEachSequence(std::string_view text, OnSequence onSequence) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t length = text.size();
  for (std::size_t i = 0; i < length;) {
    const std::size_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (!onSequence(text.substr(start, i - start), c >= 0)) return;
  }
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  // Nearly every stored text is ASCII: eight bytes at a time up to the first byte that is not,
  // then the decoder from there (a sequence never starts inside the ASCII run before it).
  std::size_t ascii = 0;
  for (std::uint64_t word = 0; ascii + sizeof word <= text.size(); ascii += sizeof word) {
    std::memcpy(&word, text.data() + ascii, sizeof word);
    if (word & 0x8080808080808080ULL) break;
  }
  bool valid = true;
  forEachSequence(text.substr(ascii), [&](std::string_view, bool wellFormed) { return valid = wellFormed; });
  return valid;
}

std::string repairUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  forEachSequence(text, [&](std::string_view sequence, bool wellFormed) {
    out += wellFormed ? sequence : kReplacementCharacter;
    return true;
  });
  return out;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maximumBytes) {
  if (text.size() <= maximumBytes) return text;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Back from the first byte left out to the start of its character: at most three
  // continuation bytes.
  std::size_t start = maximumBytes;
  for (int step = 0; step < 3 && start > 0 && (byte(start) & 0xC0) == 0x80; ++step) --start;
  const unsigned char lead = byte(start);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (start < maximumBytes && lead >= 0xC0 && start + length > maximumBytes) return text.substr(0, start);
  return text.substr(0, maximumBytes);
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  forEachSequence(text, [&](std::string_view sequence, bool wellFormed) {
    units += wellFormed && sequence.size() == 4 ? 2 : 1;
    return true;
  });
  return units;
}

}  // namespace lanternmoss
