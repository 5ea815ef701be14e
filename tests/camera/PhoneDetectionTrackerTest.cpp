#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Watchers/camera/PhoneDetectionTracker.hpp"

namespace lanternmoss {
namespace {

constexpr Date kTrackerStart = 5000;
const ImageRect kBox{100, 100, 50, 100};
const ImageRect kNearby{105, 110, 50, 100};
const ImageRect kElsewhere{600, 100, 50, 100};

PhoneObjectDetection crop(double confidence, const ImageRect& box = kBox, std::string label = "cell phone") {
  return {confidence, {label}, box, true, 1, false};
}

TEST(PhoneDetectionTracker, MergesRepeatedSightingsAndAgesMissingOnes) {
  PhoneDetectionTracker tracker;
  const auto first = tracker.ingest(crop(0.50, kBox, "first"), kTrackerStart);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (PhoneObjectDetection{0.50, {"first"}, kBox, true, 1, false}));

  const auto second = tracker.ingest(crop(0.40, kNearby, "second"), kTrackerStart + 1);
  ASSERT_TRUE(second);
  EXPECT_NEAR(second->confidence, 0.48, 1e-12);  // the first aged a second (0.43) leads a group of two
  EXPECT_EQ(second->boundingBox, kBox);
  EXPECT_EQ(second->labels, (std::vector<std::string>{"first", "age=1.0"}));
  EXPECT_EQ(second->supportCount, 2);

  const auto gap = tracker.ingest(std::nullopt, kTrackerStart + 2);
  ASSERT_TRUE(gap);
  EXPECT_NEAR(gap->confidence, 0.344, 1e-12);
  EXPECT_EQ(gap->labels, (std::vector<std::string>{"second", "age=1.0"}));
  EXPECT_EQ(gap->boundingBox, kNearby);

  EXPECT_EQ(tracker.ingest(std::nullopt, kTrackerStart + 5.5), std::nullopt);
  EXPECT_TRUE(tracker.recentDetections().empty());
}

TEST(PhoneDetectionTracker, RemembersUpToTheWindowInclusive) {
  PhoneDetectionTracker kept;
  kept.ingest(crop(0.6), kTrackerStart);
  const auto atWindow = kept.ingest(std::nullopt, kTrackerStart + 4.0);
  ASSERT_TRUE(atWindow);
  EXPECT_NEAR(atWindow->confidence, 0.6 * 0.72, 1e-12);

  PhoneDetectionTracker pruned;
  pruned.ingest(crop(0.6), kTrackerStart);
  EXPECT_EQ(pruned.ingest(std::nullopt, kTrackerStart + 4.01), std::nullopt);
}

TEST(PhoneDetectionTracker, AgeingFollowsTheFactorAndItsFloor) {
  PhoneDetectionTracker tracker;
  tracker.ingest(crop(0.5), kTrackerStart);
  const auto late = tracker.ingest(std::nullopt, kTrackerStart + 3.9);
  ASSERT_TRUE(late);
  EXPECT_NEAR(late->confidence, 0.5 * 0.72, 1e-12);
  EXPECT_EQ(late->labels.back(), "age=3.9");
  const auto sameInstant = tracker.ingest(std::nullopt, kTrackerStart);
  ASSERT_TRUE(sameInstant);
  EXPECT_NEAR(sameInstant->confidence, 0.5 * 0.92, 1e-12);
  EXPECT_EQ(sameInstant->labels.back(), "age=0.0");
}

TEST(PhoneDetectionTracker, OnlyEarlierSightingsAtThePlaceTakePart) {
  PhoneDetectionTracker sameTime;
  sameTime.ingest(crop(0.5), kTrackerStart);
  const auto repeated = sameTime.ingest(crop(0.5), kTrackerStart);
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->supportCount, 1);

  PhoneDetectionTracker elsewhere;
  elsewhere.ingest(crop(0.9, kElsewhere), kTrackerStart);
  EXPECT_EQ(elsewhere.ingest(crop(0.47), kTrackerStart + 1), std::nullopt);  // judged alone: a crop needs 0.48
  EXPECT_EQ(elsewhere.recentDetections().size(), 2u);
}

TEST(PhoneDetectionTracker, ADetectionTheDetectorAcceptedAsAGroupMustStandAlone) {
  PhoneDetectionTracker tracker;
  const PhoneObjectDetection tiles{0.70, {"tiles"}, kBox, false, 3, false};
  EXPECT_EQ(tracker.ingest(tiles, kTrackerStart), std::nullopt);  // a lone contextual detection needs 0.78
  const auto next = tracker.ingest(std::nullopt, kTrackerStart + 1);
  ASSERT_TRUE(next);
  EXPECT_NEAR(next->confidence, 0.70 * 0.86, 1e-12);
  EXPECT_EQ(next->supportCount, 3);
}

TEST(PhoneDetectionTracker, AddsTheFullFrameBonusAgain) {
  PhoneDetectionTracker tracker;
  const auto result = tracker.ingest(PhoneObjectDetection{0.60, {}, kBox, false, 1, true}, kTrackerStart);
  ASSERT_TRUE(result);
  EXPECT_NEAR(result->confidence, 0.62, 1e-12);
}

TEST(PhoneDetectionTracker, ClearingForgetsEverything) {
  PhoneDetectionTracker tracker;
  tracker.ingest(crop(0.9), kTrackerStart);
  tracker.clear();
  EXPECT_EQ(tracker.ingest(std::nullopt, kTrackerStart + 1), std::nullopt);
  EXPECT_EQ(tracker.historyWindow(), 4.0);
}

}  // namespace
}  // namespace lanternmoss
