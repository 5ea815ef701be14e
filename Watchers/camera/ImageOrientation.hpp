#pragma once

// How a frame is turned before analysis, numbered as image files number their orientation:
// the value says how the stored pixels relate to the upright picture.

#include <cstdint>

namespace lanternmoss {

enum class ImageOrientation : std::uint32_t {
  up = 1,             // as stored
  upMirrored = 2,     // mirrored left to right
  down = 3,           // turned half round
  downMirrored = 4,   // mirrored top to bottom
  leftMirrored = 5,   // mirrored across the main diagonal
  right = 6,          // turned a quarter clockwise to stand upright
  rightMirrored = 7,  // mirrored across the other diagonal
  left = 8,           // turned a quarter counter-clockwise to stand upright
};

constexpr std::uint32_t rawValue(ImageOrientation orientation) { return static_cast<std::uint32_t>(orientation); }

}  // namespace lanternmoss
