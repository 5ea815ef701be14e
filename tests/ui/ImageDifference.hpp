#pragma once

// How far apart two pictures of the same size are: the largest difference of any channel of any
// pixel, 0 to 255.

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace lanternmoss::test {

inline int largestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                          std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
    }
  return largest;
}

}  // namespace lanternmoss::test
