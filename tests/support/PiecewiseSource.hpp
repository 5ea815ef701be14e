#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>

namespace lanternmoss::test {

// Bytes handed out in pieces of at most `piece` bytes, as a pipe may split them, for code
// that reads through a function (0 at the end). `offset` tells how much was taken.
struct PiecewiseSource {
  std::string_view bytes;
  std::size_t piece = std::numeric_limits<std::size_t>::max();
  std::size_t offset = 0;

  std::size_t operator()(char* into, std::size_t size) {
    const std::size_t count = std::min({size, piece, bytes.size() - offset});
    std::memcpy(into, bytes.data() + offset, count);
    offset += count;
    return count;
  }
};

}  // namespace lanternmoss::test
