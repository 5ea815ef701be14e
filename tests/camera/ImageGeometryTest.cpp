#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "Watchers/camera/CameraWatcherError.hpp"
#include "Watchers/camera/FrameImage.hpp"
#include "Watchers/camera/ImageRect.hpp"

namespace lanternmoss {
namespace {

TEST(ImageRect, IntegralTakesTheOuterWholeNumbers) {
  EXPECT_EQ(integral({452, 142.4, 336, 435.2}), (ImageRect{452, 142, 336, 436}));
  EXPECT_EQ(integral({-0.5, 0.25, 1, 1}), (ImageRect{-1, 0, 2, 2}));
  EXPECT_EQ(integral({3, 4, 0, 5}), ImageRect{});
}

TEST(ImageRect, IntersectionIsEmptyUnlessTheRectanglesShareArea) {
  EXPECT_EQ(intersection({0, 0, 10, 10}, {5, 5, 10, 10}), (ImageRect{5, 5, 5, 5}));
  EXPECT_EQ(intersection({0, 0, 10, 10}, {10, 0, 10, 10}), ImageRect{});  // touching edges
  EXPECT_EQ(intersection({0, 0, 10, 10}, {20, 20, 5, 5}), ImageRect{});
  EXPECT_TRUE(intersection({0, 0, 10, 10}, {10, 0, 10, 10}).isEmpty());
}

TEST(ImageRect, UnionIgnoresEmptyRectangles) {
  EXPECT_EQ(unionRect({0, 0, 10, 10}, {20, 5, 10, 10}), (ImageRect{0, 0, 30, 15}));
  EXPECT_EQ(unionRect({}, {20, 5, 10, 10}), (ImageRect{20, 5, 10, 10}));
}

TEST(ImageRect, GrowingMovesEverySideOutwards) {
  EXPECT_EQ(grownBy({10, 20, 30, 40}, 2, 5), (ImageRect{8, 15, 34, 50}));
}

// OpenCV counts rows from the top; the pipeline's y grows upwards from the bottom edge.
TEST(FrameImage, PixelRectanglesFlipBetweenTheTwoConventions) {
  const cv::Size size(100, 50);
  EXPECT_EQ(pixelRect({10, 0, 20, 5}, size), cv::Rect(10, 45, 20, 5));      // along the bottom edge
  EXPECT_EQ(pixelRect({10, 40.5, 20, 20}, size), cv::Rect(10, 0, 20, 10));  // clipped at the top
  EXPECT_TRUE(pixelRect({200, 0, 20, 5}, size).empty());
  EXPECT_EQ(imageRect(cv::Rect(10, 45, 20, 5), size), (ImageRect{10, 0, 20, 5}));
  EXPECT_EQ(normalizedImageRect(cv::Rect(0, 0, 50, 25), size), (ImageRect{0, 0.5, 0.5, 0.5}));
}

// The frame 1 2 3 / 4 5 6 (rows from the top) under each orientation, as it stands upright.
struct OrientationCase {
  ImageOrientation orientation;
  std::vector<std::vector<unsigned char>> upright;
};

class Orientations : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(Orientations, TurnAndMirrorTheFrameAsImageFilesDo) {
  const cv::Mat frame = (cv::Mat_<unsigned char>(2, 3) << 1, 2, 3, 4, 5, 6);
  const cv::Mat oriented = orientedImage(frame, GetParam().orientation);
  const auto& expected = GetParam().upright;
  ASSERT_EQ(oriented.rows, static_cast<int>(expected.size()));
  for (int row = 0; row < oriented.rows; ++row)
    for (int column = 0; column < oriented.cols; ++column)
      EXPECT_EQ(oriented.at<unsigned char>(row, column), expected[row][column]) << row << "," << column;
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, Orientations,
                         ::testing::Values(OrientationCase{ImageOrientation::up, {{1, 2, 3}, {4, 5, 6}}},
                                           OrientationCase{ImageOrientation::upMirrored, {{3, 2, 1}, {6, 5, 4}}},
                                           OrientationCase{ImageOrientation::down, {{6, 5, 4}, {3, 2, 1}}},
                                           OrientationCase{ImageOrientation::downMirrored, {{4, 5, 6}, {1, 2, 3}}},
                                           OrientationCase{ImageOrientation::leftMirrored, {{1, 4}, {2, 5}, {3, 6}}},
                                           OrientationCase{ImageOrientation::right, {{4, 1}, {5, 2}, {6, 3}}},
                                           OrientationCase{ImageOrientation::rightMirrored, {{6, 3}, {5, 2}, {4, 1}}},
                                           OrientationCase{ImageOrientation::left, {{3, 6}, {2, 5}, {1, 4}}}));

TEST(FrameImage, OnlyEightBitFramesOfOneThreeOrFourChannelsAreAnalysed) {
  EXPECT_EQ(bgrFrame(cv::Mat(4, 4, CV_8UC1, cv::Scalar(7))).type(), CV_8UC3);
  EXPECT_EQ(bgrFrame(cv::Mat(4, 4, CV_8UC4, cv::Scalar(1, 2, 3, 4))).at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 3));
  EXPECT_THROW(bgrFrame(cv::Mat(4, 4, CV_32FC3)), CameraWatcherError);
  EXPECT_THROW(bgrFrame(cv::Mat(4, 4, CV_8UC2)), CameraWatcherError);
}

}  // namespace
}  // namespace lanternmoss
