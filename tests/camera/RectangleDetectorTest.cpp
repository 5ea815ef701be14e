#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <vector>

#include "Watchers/camera/RectangleDetector.hpp"
#include "tests/camera/CameraTestSupport.hpp"

namespace lanternmoss {
namespace {

const cv::Size kSize(400, 300);

cv::Mat dark() { return cv::Mat(kSize, CV_8UC3, cv::Scalar(30, 30, 30)); }

void fill(cv::Mat& image, const std::vector<cv::Point>& corners, int grey = 230) {
  cv::fillConvexPoly(image, corners, cv::Scalar(grey, grey, grey));
}

// The rectangle (x, y from the top, width, height) as the detector reports it: normalized,
// lower-left origin.
ImageRect normalized(int x, int top, int width, int height) {
  return {x / 400.0, (300.0 - top - height) / 300.0, width / 400.0, height / 300.0};
}

void expectNear(const ImageRect& actual, const ImageRect& expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.width, expected.width, tolerance);
  EXPECT_NEAR(actual.height, expected.height, tolerance);
}

TEST(RectangleDetector, FindsADrawnRectangleWhereItIs) {
  cv::Mat image = dark();
  fill(image, {{100, 50}, {180, 50}, {180, 210}, {100, 210}});
  const auto found = detectRectangles(image, {});
  ASSERT_EQ(found.size(), 1u);
  expectNear(found[0].boundingBox, normalized(100, 50, 80, 160), 0.02);
  EXPECT_GT(found[0].confidence, 0.9);
}

TEST(RectangleDetector, FindsATurnedRectangleButNotSkewedOrThinShapes) {
  cv::Mat turned = dark();
  fill(turned, {{200, 40}, {290, 130}, {220, 200}, {130, 110}});  // right angles, turned 45 degrees
  EXPECT_EQ(detectRectangles(turned, {}).size(), 1u);

  cv::Mat skewed = dark();
  fill(skewed, {{100, 60}, {220, 60}, {300, 200}, {180, 200}});  // corners of 60 and 120 degrees
  EXPECT_TRUE(detectRectangles(skewed, {}).empty());

  cv::Mat thin = dark();
  fill(thin, {{50, 100}, {350, 100}, {350, 120}, {50, 120}});  // aspect 0.07
  EXPECT_TRUE(detectRectangles(thin, {}).empty());

  cv::Mat round = dark();
  cv::circle(round, {200, 150}, 80, cv::Scalar(230, 230, 230), cv::FILLED);
  EXPECT_TRUE(detectRectangles(round, {}).empty());
}

TEST(RectangleDetector, LooksOnlyInsideTheRegionAndForLargeEnoughShapes) {
  cv::Mat image = dark();
  fill(image, {{20, 20}, {80, 20}, {80, 120}, {20, 120}});
  fill(image, {{250, 170}, {330, 170}, {330, 280}, {250, 280}});
  RectangleRequest right;
  right.regionOfInterest = {0.5, 0, 0.5, 0.5};  // the lower right quarter
  const auto found = detectRectangles(image, right);
  ASSERT_EQ(found.size(), 1u);
  expectNear(found[0].boundingBox, normalized(250, 170, 80, 110), 0.02);

  RectangleRequest large;
  large.minimumSize = 0.5;  // 150 pixels of the image's shorter side
  EXPECT_TRUE(detectRectangles(image, large).empty());
  RectangleRequest one;
  one.maximumObservations = 1;
  EXPECT_EQ(detectRectangles(image, one).size(), 1u);
  EXPECT_EQ(detectRectangles(image, {}).size(), 2u);
}

}  // namespace
}  // namespace lanternmoss
