#include "Watchers/camera/ImageRect.hpp"

#include <algorithm>
#include <cmath>

namespace lanternmoss {

ImageRect integral(const ImageRect& rect) {
  if (rect.isEmpty()) return {};
  const double left = std::floor(rect.x);
  const double bottom = std::floor(rect.y);
  return {left, bottom, std::ceil(rect.maxX()) - left, std::ceil(rect.maxY()) - bottom};
}

ImageRect intersection(const ImageRect& a, const ImageRect& b) {
  const double left = std::max(a.x, b.x);
  const double bottom = std::max(a.y, b.y);
  const double right = std::min(a.maxX(), b.maxX());
  const double top = std::min(a.maxY(), b.maxY());
  if (a.isEmpty() || b.isEmpty() || !(right > left) || !(top > bottom)) return {};
  return {left, bottom, right - left, top - bottom};
}

ImageRect unionRect(const ImageRect& a, const ImageRect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  const double left = std::min(a.x, b.x);
  const double bottom = std::min(a.y, b.y);
  return {left, bottom, std::max(a.maxX(), b.maxX()) - left, std::max(a.maxY(), b.maxY()) - bottom};
}

ImageRect grownBy(const ImageRect& rect, double dx, double dy) {
  return {rect.x - dx, rect.y - dy, rect.width + 2 * dx, rect.height + 2 * dy};
}

ImageRect scaledToPixels(const ImageRect& normalized, double width, double height) {
  return {normalized.x * width, normalized.y * height, normalized.width * width, normalized.height * height};
}

}  // namespace lanternmoss
