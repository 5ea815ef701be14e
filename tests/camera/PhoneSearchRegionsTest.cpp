#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

#include "Watchers/camera/PhoneSearchRegions.hpp"

namespace lanternmoss {
namespace {

using Kind = PhoneSearchRegion::Kind;

std::vector<PhoneSearchRegion> ofKind(const std::vector<PhoneSearchRegion>& regions, Kind kind, double multiplier) {
  std::vector<PhoneSearchRegion> found;
  for (const PhoneSearchRegion& region : regions)
    if (region.kind == kind && region.confidenceMultiplier == multiplier) found.push_back(region);
  return found;
}

std::set<double> xs(const std::vector<PhoneSearchRegion>& regions) {
  std::set<double> values;
  for (const PhoneSearchRegion& region : regions) values.insert(region.rect.x);
  return values;
}

std::set<double> ys(const std::vector<PhoneSearchRegion>& regions) {
  std::set<double> values;
  for (const PhoneSearchRegion& region : regions) values.insert(region.rect.y);
  return values;
}

struct ContextualCase {
  double width, height;
  double tileWidth, tileHeight;
  std::set<double> tileXs, tileYs;
  double bandWidth, bandHeight;
  std::set<double> bandXs;
  double columnWidth;
  std::set<double> columnXs;
};

void PrintTo(const ContextualCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class ContextualRegions : public ::testing::TestWithParam<ContextualCase> {};

TEST_P(ContextualRegions, TileTheFrameBandAndEdges) {
  const ContextualCase& c = GetParam();
  const ImageRect frame{0, 0, c.width, c.height};
  const auto regions = buildContextualPhoneRegions(frame, kPhoneSearchRegionMinimumConfidence);
  const auto tiles = ofKind(regions, Kind::contextualWide, 1.01);
  const auto band = ofKind(regions, Kind::contextualWide, 1.02);
  ASSERT_EQ(regions.size(), tiles.size() + band.size());

  std::vector<PhoneSearchRegion> grid, columns;
  for (const auto& region : tiles) (region.rect.height == c.height ? columns : grid).push_back(region);
  EXPECT_EQ(grid.size(), c.tileXs.size() * c.tileYs.size());
  EXPECT_EQ(xs(grid), c.tileXs);
  EXPECT_EQ(ys(grid), c.tileYs);
  for (const auto& tile : grid) {
    EXPECT_EQ(tile.rect.width, c.tileWidth);
    EXPECT_EQ(tile.rect.height, c.tileHeight);
    EXPECT_EQ(tile.minimumConfidence, 0.26);
  }
  EXPECT_EQ(xs(band), c.bandXs);
  EXPECT_EQ(ys(band), std::set<double>{0});
  for (const auto& tile : band) EXPECT_EQ(tile.rect, (ImageRect{tile.rect.x, 0, c.bandWidth, c.bandHeight}));
  EXPECT_EQ(xs(columns), c.columnXs);
  for (const auto& column : columns) {
    EXPECT_EQ(column.rect.width, c.columnWidth);
    EXPECT_EQ(column.minimumConfidence, 0.28);
  }
  // The grid comes first, row by row from the bottom, then the band, then the columns.
  EXPECT_EQ(regions.front().rect, (ImageRect{0, 0, c.tileWidth, c.tileHeight}));
  EXPECT_EQ(regions.back().rect.x, *c.columnXs.rbegin());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ContextualRegions,
    ::testing::Values(
        ContextualCase{
            1280, 720, 537, 345, {0, 268, 536, 743}, {0, 172, 344, 375}, 665, 302, {0, 299, 598, 615}, 460, {0, 820}},
        ContextualCase{
            640, 480, 268, 230, {0, 134, 268, 372}, {0, 115, 230, 250}, 332, 201, {0, 149, 298, 308}, 230, {0, 410}}));

TEST(PhoneSearchRegions, AnUncertainPersonAddsCropsAfterTheTiles) {
  const ImageRect frame{0, 0, 1280, 720};
  const auto regions = buildPhoneSearchRegions({{500, 200, 240, 320}}, frame, 0.30, 0.22);
  ASSERT_EQ(regions.size(), 25u);
  const std::vector<PhoneSearchRegion> crops(regions.end() - 3, regions.end());
  EXPECT_EQ(crops, (std::vector<PhoneSearchRegion>{{{452, 142, 336, 436}, Kind::personProximate, 1.06, 0.22},
                                                   {{392, 104, 456, 512}, Kind::personProximate, 1.06, 0.22},
                                                   {{308, 24, 624, 672}, Kind::personProximate, 1.06, 0.22}}));
}

TEST(PhoneSearchRegions, AClearPersonIsSearchedOnlyAround) {
  const ImageRect frame{0, 0, 1280, 720};
  for (double confidence : {0.35, 0.40}) {
    const auto regions = buildPhoneSearchRegions({{500, 200, 240, 320}}, frame, confidence, 0.22);
    ASSERT_EQ(regions.size(), 3u) << confidence;
    for (const auto& region : regions) {
      EXPECT_EQ(region.kind, Kind::personProximate);
      EXPECT_EQ(region.confidenceMultiplier, 1.12);
    }
  }
}

TEST(PhoneSearchRegions, CropsAroundSeveralBoxesGrowFromTheirUnion) {
  const auto regions =
      buildPhoneSearchRegions({{100, 100, 100, 100}, {300, 150, 100, 100}}, {0, 0, 1280, 720}, 0.9, 0.22);
  ASSERT_FALSE(regions.empty());
  EXPECT_EQ(regions.front().rect, (ImageRect{40, 73, 420, 204}));  // union 300 x 150, near crop
}

TEST(PhoneSearchRegions, APersonFillingTheFrameLeavesOneCrop) {
  const auto regions = buildPhoneSearchRegions({{0, 0, 640, 480}}, {0, 0, 640, 480}, 0.9, 0.22);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions.front().rect, (ImageRect{0, 0, 640, 480}));
}

TEST(PhoneSearchRegions, RegionsUnder72PixelsNeverEnter) {
  EXPECT_TRUE(buildContextualPhoneRegions({0, 0, 71, 480}, 0.22).empty());
  EXPECT_TRUE(buildPhoneSearchRegions({{0, 0, 50, 50}}, {0, 0, 60, 60}, 0.9, 0.22).empty());
  EXPECT_EQ(dedupePhoneSearchRegions({{{0, 0, 72, 72}}, {{0, 0, 71, 300}}, {{0, 0, 72, 72}, Kind::personProximate}}),
            (std::vector<PhoneSearchRegion>{{{0, 0, 72, 72}}}));
}

TEST(PhoneSearchRegions, NormalizedPersonBoxesSmallerThan40PixelsShapeNoCrops) {
  const ImageRect frame{0, 0, 640, 480};
  // 0.06 x 640 = 38.4 pixels, made integral 39 or 40 wide depending on the fraction.
  const auto tiny = phoneSearchRegions({{0.5, 0.5, 0.06, 0.06}}, frame, 0.9);
  EXPECT_EQ(tiny, buildContextualPhoneRegions(frame, 0.22));
  const auto seen = phoneSearchRegions({{0.25, 0.25, 0.5, 0.5}}, frame, 0.9);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.front().rect, (ImageRect{96, 76, 448, 328}));  // 160,120,320,240 grown by 64 and 43.2
}

TEST(PhoneSearchRegions, PositionsStayInsideTheirBoundsAndApart) {
  EXPECT_EQ(tilePositions(0, 100, 40), (std::vector<double>{0, 40, 80, 100}));
  EXPECT_EQ(tilePositions(5, 5, 10), (std::vector<double>{5}));
  EXPECT_EQ(tilePositions(2.7, 1, 10), (std::vector<double>{2}));
  EXPECT_EQ(tilePositions(0, 80.5, 40), (std::vector<double>{0, 40, 80}));  // 80.5 floors onto 80
  EXPECT_EQ(clampDistinctPositions({-5, 3.9, 3.2, 50}, 0, 10), (std::vector<double>{0, 3, 10}));
}

}  // namespace
}  // namespace lanternmoss
