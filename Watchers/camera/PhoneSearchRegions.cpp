#include "Watchers/camera/PhoneSearchRegions.hpp"

#include <algorithm>
#include <cmath>

namespace lanternmoss {
namespace {

constexpr double kMinimumRegionSide = 72;
constexpr double kMinimumPersonBoxSide = 40;

bool isSearchable(const ImageRect& rect) {
  return rect.width >= kMinimumRegionSide && rect.height >= kMinimumRegionSide;
}

PhoneSearchRegion contextual(const ImageRect& rect, const ImageRect& frame, double multiplier, double minimum) {
  return {intersection(integral(rect), frame), PhoneSearchRegion::Kind::contextualWide, multiplier, minimum};
}

}  // namespace

std::vector<double> clampDistinctPositions(const std::vector<double>& values, double lo, double hi) {
  std::vector<double> taken;
  for (double value : values) {
    const double c = std::floor(std::min(hi, std::max(lo, value)));
    const bool near = std::any_of(taken.begin(), taken.end(), [&](double t) { return std::abs(t - c) < 1; });
    if (!near) taken.push_back(c);
  }
  return taken;
}

std::vector<double> tilePositions(double start, double end, double step) {
  if (end <= start || step <= 0) return {std::floor(start)};
  std::vector<double> values;
  for (int k = 0; start + k * step <= end; ++k) values.push_back(std::floor(start + k * step));
  values.push_back(std::floor(end));
  return clampDistinctPositions(values, start, end);
}

std::vector<PhoneSearchRegion> dedupePhoneSearchRegions(const std::vector<PhoneSearchRegion>& regions) {
  std::vector<PhoneSearchRegion> kept;
  for (const PhoneSearchRegion& region : regions) {
    if (!isSearchable(region.rect)) continue;
    const bool seen =
        std::any_of(kept.begin(), kept.end(), [&](const PhoneSearchRegion& k) { return k.rect == region.rect; });
    if (!seen) kept.push_back(region);
  }
  return kept;
}

std::vector<PhoneSearchRegion> buildContextualPhoneRegions(const ImageRect& frame, double minimumConfidence) {
  const double X = frame.x, Y = frame.y, W = frame.width, H = frame.height;
  const double tileMinimum = std::max(0.26, minimumConfidence + 0.04);
  const double columnMinimum = std::max(0.28, minimumConfidence + 0.06);
  std::vector<PhoneSearchRegion> regions;

  const double tw = std::max(72.0, std::floor(0.42 * W));
  const double th = std::max(72.0, std::floor(0.48 * H));
  double stepX = std::floor(tw / 2);
  double stepY = std::floor(th / 2);
  if (stepX <= 1) stepX = 1;
  if (stepY <= 1) stepY = 1;
  const std::vector<double> xs = tilePositions(X, X + W - tw, stepX);
  for (double y : tilePositions(Y, Y + H - th, stepY))
    for (double x : xs) regions.push_back(contextual({x, y, tw, th}, frame, 1.01, tileMinimum));

  const ImageRect band = intersection(integral({X, Y, W, std::max(72.0, std::floor(0.42 * H))}), frame);
  const double bw = std::max(72.0, std::floor(0.52 * W));
  for (double x : tilePositions(band.x, band.maxX() - bw, std::max(1.0, std::floor(0.45 * bw))))
    regions.push_back(contextual({x, band.y, bw, band.height}, frame, 1.02, tileMinimum));

  const double cw = std::max(72.0, std::floor(0.36 * W));
  const double columnHeight = std::max(72.0, std::floor(H));
  for (double x : clampDistinctPositions({X, X + W - cw}, X, std::max(X, X + W - cw)))
    regions.push_back(contextual({x, Y, cw, columnHeight}, frame, 1.01, columnMinimum));

  return dedupePhoneSearchRegions(regions);
}

std::vector<PhoneSearchRegion> buildPhoneSearchRegions(const std::vector<ImageRect>& personBoxes,
                                                       const ImageRect& frame, double personConfidence,
                                                       double minimumConfidence) {
  std::vector<PhoneSearchRegion> regions;
  if (personBoxes.empty() || personConfidence < 0.35) regions = buildContextualPhoneRegions(frame, minimumConfidence);
  if (personBoxes.empty()) return dedupePhoneSearchRegions(regions);

  ImageRect person{};
  for (const ImageRect& box : personBoxes) person = unionRect(person, box);
  const double multiplier = personConfidence >= 0.35 ? 1.12 : 1.06;
  for (const auto& [grow, lift] : {std::pair{0.20, 0.18}, {0.45, 0.30}, {0.80, 0.55}}) {
    const ImageRect crop = integral(intersection(grownBy(person, grow * person.width, lift * person.height), frame));
    if (isSearchable(crop))
      regions.push_back({crop, PhoneSearchRegion::Kind::personProximate, multiplier, minimumConfidence});
  }
  return dedupePhoneSearchRegions(regions);
}

std::vector<PhoneSearchRegion> phoneSearchRegions(const std::vector<ImageRect>& personBoxes, const ImageRect& frame,
                                                  double personConfidence) {
  const double width = std::floor(frame.width);
  const double height = std::floor(frame.height);
  std::vector<ImageRect> pixels;
  for (const ImageRect& box : personBoxes) {
    ImageRect scaled = scaledToPixels(box, width, height);
    scaled.x += frame.x;
    scaled.y += frame.y;
    const ImageRect clipped = intersection(integral(scaled), frame);
    if (clipped.width >= kMinimumPersonBoxSide && clipped.height >= kMinimumPersonBoxSide) pixels.push_back(clipped);
  }
  return buildPhoneSearchRegions(pixels, frame, personConfidence, kPhoneSearchRegionMinimumConfidence);
}

}  // namespace lanternmoss
