#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Watchers/camera/PhoneCandidates.hpp"

namespace lanternmoss {
namespace {

using Kind = PhoneSearchRegion::Kind;

const PhoneSearchRegion kNearCrop{{100, 100, 400, 400}, Kind::personProximate, 1.06, 0.22};
const PhoneSearchRegion kTile{{0, 0, 420, 480}, Kind::contextualWide, 1.01, 0.26};
const ImageRect kSmallImage{0, 0, 200, 300};  // 60,000 pixels
const ImageRect kLargeImage{0, 0, 1000, 1000};

struct PlausibilityCase {
  const char* name;
  std::optional<PhoneSearchRegion> region;
  ImageRect box;
  ImageRect image;
  bool plausible;
};

void PrintTo(const PlausibilityCase& c, std::ostream* os) { *os << c.name; }

class Plausibility : public ::testing::TestWithParam<PlausibilityCase> {};

TEST_P(Plausibility, RejectsWhatCannotBeAPhoneSeenByAWebcam) {
  EXPECT_EQ(isPlausiblePhoneBox(GetParam().region, GetParam().box, GetParam().image), GetParam().plausible);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Plausibility,
    ::testing::Values(PlausibilityCase{"SmallestBox", kNearCrop, {0, 0, 18, 24}, kSmallImage, true},
                      PlausibilityCase{"OnePixelTooNarrow", kNearCrop, {0, 0, 17, 24}, kSmallImage, false},
                      PlausibilityCase{"LandscapeBoxTooLow", kNearCrop, {0, 0, 60, 20}, kSmallImage, false},
                      PlausibilityCase{"AreaExactlyTheLargestShare", kNearCrop, {0, 0, 100, 132}, kSmallImage, true},
                      PlausibilityCase{"AreaOverTheLargestShare", kNearCrop, {0, 0, 100, 132.06}, kSmallImage, false},
                      PlausibilityCase{"SmallShareInARegion", kTile, {0, 0, 27.39, 54.78}, kLargeImage, true},
                      PlausibilityCase{
                          "SmallShareOnTheFullFrame", std::nullopt, {0, 0, 27.39, 54.78}, kLargeImage, false},
                      PlausibilityCase{"AspectExactlyTwoTenths", kNearCrop, {0, 0, 20, 100}, kSmallImage, true},
                      PlausibilityCase{"AspectUnderTwoTenths", kNearCrop, {0, 0, 19.9, 100}, kSmallImage, false},
                      PlausibilityCase{"AspectExactlyPoint84", kNearCrop, {0, 0, 84, 100}, kSmallImage, true},
                      PlausibilityCase{"AspectOverPoint84", kNearCrop, {0, 0, 85, 100}, kSmallImage, false},
                      PlausibilityCase{"SmallAndNearlySquare", kNearCrop, {0, 0, 54, 72}, kLargeImage, false},
                      PlausibilityCase{"NearlySquareButLargeEnough", kNearCrop, {0, 0, 60, 80}, kLargeImage, true},
                      PlausibilityCase{"Empty", kNearCrop, {}, kSmallImage, false}));

TEST(PhoneCandidateScore, WeighsTheHitByItsRegionAndItsRectangle) {
  const ImageRect box{200, 200, 50, 100};
  const auto crop = scorePhoneCandidate({"cell phone=0.30"}, kNearCrop, 0.30, box, kLargeImage, 0.5);
  ASSERT_TRUE(crop);
  EXPECT_NEAR(crop->confidence, 0.35298, 1e-12);
  EXPECT_EQ(*crop, (PhoneObjectDetection{crop->confidence, {"cell phone=0.30"}, box, true, 1, false}));

  const auto full = scorePhoneCandidate({}, std::nullopt, 0.30, box, kLargeImage, 0.5);
  ASSERT_TRUE(full);
  EXPECT_NEAR(full->confidence, 0.333, 1e-12);
  EXPECT_TRUE(full->isFullFrameDetection);
  EXPECT_FALSE(full->intersectsFocusZone);
  EXPECT_EQ(scorePhoneCandidate({}, std::nullopt, 0.25, box, kLargeImage, 0.5), std::nullopt);

  const auto tile = scorePhoneCandidate({}, kTile, 0.5, box, kLargeImage, 0);
  ASSERT_TRUE(tile);
  EXPECT_FALSE(tile->intersectsFocusZone);
  EXPECT_DOUBLE_EQ(tile->confidence, 0.505);
}

TEST(PhoneCandidateScore, ThresholdsAreInclusiveAndScoresCapped) {
  const ImageRect box{200, 200, 50, 100};
  EXPECT_TRUE(scorePhoneCandidate({}, std::nullopt, 0.32, box, kLargeImage, 0));
  EXPECT_FALSE(scorePhoneCandidate({}, std::nullopt, 0.3199, box, kLargeImage, 0));
  const PhoneSearchRegion plain{{0, 0, 500, 500}, Kind::contextualWide, 1.0, 0.3};
  EXPECT_TRUE(scorePhoneCandidate({}, plain, 0.3, box, kLargeImage, 0));
  EXPECT_FALSE(scorePhoneCandidate({}, plain, 0.2999, box, kLargeImage, 0));
  EXPECT_DOUBLE_EQ(scorePhoneCandidate({}, kNearCrop, 0.95, box, kLargeImage, 0.4)->confidence, 0.99);
  EXPECT_NEAR(scorePhoneCandidate({}, std::nullopt, 0.5, box, kLargeImage, 0.99)->confidence, 0.5 * 1.2178, 1e-12);
  EXPECT_EQ(scorePhoneCandidate({}, kNearCrop, 0.9, {0, 0, 10, 100}, kLargeImage, 0), std::nullopt);
}

TEST(PhoneCandidateBuilding, VerifiesRectanglesOnlyForHitsOfAtLeastTwelveHundredths) {
  int verifications = 0;
  const RectangleVerifier verify = [&](const ImageRect&) {
    ++verifications;
    return RectangleVerification{0.5, {"rect=0.50"}};
  };
  const ImageRect rect{200.4, 200.6, 49.2, 99};
  const auto weak = buildPhoneCandidate({"cell phone=0.12"}, kLargeImage, kTile, 0.1199, rect, verify);
  EXPECT_EQ(verifications, 0);
  EXPECT_EQ(weak, std::nullopt);  // 0.1199 x 1.01 is under the tile's 0.26

  const auto verified = buildPhoneCandidate({"cell phone=0.12"}, kLargeImage, kNearCrop, 0.12, rect, verify);
  EXPECT_EQ(verifications, 1);
  ASSERT_FALSE(verified);  // 0.12 x 1.06 x 1.11 = 0.141 is under the crop's 0.22

  const auto strong = buildPhoneCandidate({"cell phone=0.40"}, kLargeImage, kNearCrop, 0.4, rect, verify);
  ASSERT_TRUE(strong);
  EXPECT_EQ(strong->labels, (std::vector<std::string>{"cell phone=0.40", "rect=0.50"}));
  EXPECT_EQ(strong->boundingBox, (ImageRect{200, 200, 50, 100}));  // made integral
}

TEST(PhoneCandidateBuilding, ClipsTheHitToTheImageBeforeJudgingIt) {
  const RectangleVerifier none = [](const ImageRect&) { return RectangleVerification{}; };
  const auto clipped = buildPhoneCandidate({}, kLargeImage, std::nullopt, 0.9, {960, -50, 60, 150}, none);
  ASSERT_TRUE(clipped);
  EXPECT_EQ(clipped->boundingBox, (ImageRect{960, 0, 40, 100}));
  EXPECT_EQ(buildPhoneCandidate({}, kLargeImage, std::nullopt, 0.9, {1200, 0, 60, 150}, none), std::nullopt);
}

TEST(RegionOfInterest, IsTheIntegralRectangleAsFractionsOfTheImage) {
  const ImageRect image{0, 0, 1000, 500};
  EXPECT_EQ(normalizedRegionOfInterest({100.5, 200, 50, 50}, image), (ImageRect{0.1, 0.4, 0.051, 0.1}));
  EXPECT_EQ(normalizedRegionOfInterest({900, 400, 300, 300}, image), (ImageRect{0.9, 0.8, 0.1, 0.2}));
  EXPECT_EQ(normalizedRegionOfInterest({2000, 0, 50, 50}, image), std::nullopt);
  EXPECT_EQ(normalizedRegionOfInterest({0, 0, 50, 50}, {0, 0, 0, 500}), std::nullopt);
}

TEST(RectangleSupport, ScoresAreaShapeAndConfidence) {
  const ImageRect area{100, 100, 200, 400};
  const double areaSize = area.area();
  // The observation covers the area exactly, with the candidate's aspect.
  EXPECT_NEAR(rectangleSupportScore(0, {{0.1, 0.1, 0.2, 0.4}, 0.8}, kLargeImage, area, areaSize, 0.5), 0.91, 1e-12);
  // Outside the area only its confidence counts.
  EXPECT_NEAR(rectangleSupportScore(0, {{0.6, 0.6, 0.2, 0.2}, 0.8}, kLargeImage, area, areaSize, 0.5), 0.36, 1e-12);
  // Smaller than 0.18 of the area, and square against a candidate of aspect 0.5.
  EXPECT_NEAR(rectangleSupportScore(0, {{0.1, 0.1, 0.1, 0.1}, 0.5}, kLargeImage, area, areaSize, 0.5), 0.225, 1e-12);
  EXPECT_DOUBLE_EQ(rectangleSupportScore(0, {{0.1, 0.1, 0.2, 0.4}, 1.0}, kLargeImage, area, areaSize, 0.5), 0.99);
  EXPECT_DOUBLE_EQ(rectangleSupportScore(0.95, {{0.6, 0.6, 0.2, 0.2}, 0.8}, kLargeImage, area, areaSize, 0.5), 0.95);
}

TEST(RectangleVerification, AsksForRectanglesAroundTheBox) {
  std::vector<RectangleRequest> requests;
  const RectangleDetection detect = [&](const RectangleRequest& request) {
    requests.push_back(request);
    return std::vector<RectangleObservation>{{{0.6, 0.6, 0.1, 0.1}, 0.5}, {{0.19, 0.19, 0.05, 0.1}, 0.9}};
  };
  const auto verification = verifyRectangle(kLargeImage, {200, 200, 50, 100}, detect, {});
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].regionOfInterest, (ImageRect{0.191, 0.188, 0.068, 0.124}));  // grown by 9 and 12, integral
  EXPECT_EQ(requests[0].maximumObservations, 3);
  EXPECT_GT(verification.score, 0.45 * 0.9);
  EXPECT_EQ(verification.labels, (std::vector<std::string>{fmt::format("rect={:.2f}", verification.score)}));
}

TEST(RectangleVerification, SmallAreasAndFailuresGiveNoSupport) {
  int calls = 0;
  std::vector<std::string> failures;
  const RectangleDetection failing = [&](const RectangleRequest&) -> std::vector<RectangleObservation> {
    ++calls;
    throw std::runtime_error("no edges");
  };
  const auto onFailure = [&](const std::string& description) { failures.push_back(description); };
  EXPECT_EQ(verifyRectangle(kLargeImage, {100, 100, 18, 60}, failing, onFailure), RectangleVerification{});
  EXPECT_EQ(calls, 0);  // 26 pixels wide once grown
  EXPECT_EQ(verifyRectangle(kLargeImage, {100, 100, 40, 80}, failing, onFailure), RectangleVerification{});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(failures, (std::vector<std::string>{"no edges"}));
  const RectangleDetection nothing = [](const RectangleRequest&) { return std::vector<RectangleObservation>{}; };
  EXPECT_EQ(verifyRectangle(kLargeImage, {100, 100, 40, 80}, nothing, onFailure), RectangleVerification{});
}

TEST(BoxOverlap, CountsSharedAreaAgainstTheUnionOrTheSmallerBox) {
  const ImageRect box{0, 0, 100, 100};
  EXPECT_FALSE(boxesOverlap(box, {100, 0, 100, 100}));  // touching along an edge
  EXPECT_TRUE(boxesOverlap(box, {10, 10, 20, 20}));     // inside, although the union share is 0.04
  EXPECT_FALSE(boxesOverlap(box, {90, 0, 100, 100}));   // 0.05 of the union, 0.1 of the smaller
  EXPECT_TRUE(boxesOverlap(box, {70, 0, 100, 100}));    // 0.18 of the union
  EXPECT_TRUE(boxesOverlap(box, {70, 70, 40, 40}));     // 0.08 of the union, 0.56 of the smaller
  EXPECT_FALSE(boxesOverlap(box, {}));
}

PhoneObjectDetection candidate(double confidence, const ImageRect& box, bool focus = false, bool full = false,
                               std::string label = "") {
  return {confidence, {label}, box, focus, 1, full};
}

const ImageRect kBoxA{100, 100, 50, 100};
const ImageRect kBoxANudged{110, 105, 50, 100};
const ImageRect kBoxB{600, 100, 50, 100};

TEST(PhoneGrouping, MergesCandidatesOfOnePhoneAndJudgesTheGroup) {
  EXPECT_EQ(groupPhoneDetections({}), std::nullopt);

  const auto crops =
      groupPhoneDetections({candidate(0.31, kBoxANudged, true, false, "b"), candidate(0.40, kBoxA, true, false, "a")});
  ASSERT_TRUE(crops);
  EXPECT_NEAR(crops->confidence, 0.45, 1e-12);
  EXPECT_EQ(*crops, (PhoneObjectDetection{crops->confidence, {"a"}, kBoxA, true, 2, false}));

  EXPECT_EQ(groupPhoneDetections({candidate(0.70, kBoxA)}), std::nullopt);  // a lone tile needs 0.78
  const auto tiles =
      groupPhoneDetections({candidate(0.50, kBoxA), candidate(0.60, kBoxANudged), candidate(0.55, kBoxA)});
  ASSERT_TRUE(tiles);
  EXPECT_NEAR(tiles->confidence, 0.70, 1e-12);
  EXPECT_EQ(tiles->boundingBox, kBoxANudged);
  EXPECT_EQ(tiles->supportCount, 3);
}

struct GroupRuleCase {
  const char* name;
  std::vector<PhoneObjectDetection> members;
  std::optional<double> confidence;  // none when rejected
};

void PrintTo(const GroupRuleCase& c, std::ostream* os) { *os << c.name; }

class GroupAcceptance : public ::testing::TestWithParam<GroupRuleCase> {};

TEST_P(GroupAcceptance, DependsOnWhereTheMembersCameFromAndHowMany) {
  const auto result = evaluatePhoneGroup(GetParam().members);
  ASSERT_EQ(result.has_value(), GetParam().confidence.has_value());
  if (result) {
    EXPECT_NEAR(result->confidence, *GetParam().confidence, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, GroupAcceptance,
    ::testing::Values(
        GroupRuleCase{"FocusAlone", {candidate(0.48, kBoxA, true)}, 0.48},
        GroupRuleCase{"FocusAloneTooWeak", {candidate(0.47, kBoxA, true)}, std::nullopt},
        GroupRuleCase{"FocusPair", {candidate(0.36, kBoxA, true), candidate(0.2, kBoxA)}, 0.41},
        GroupRuleCase{"FullFrameAlone", {candidate(0.58, kBoxA, false, true)}, 0.60},
        GroupRuleCase{"FullFrameAloneTooWeak", {candidate(0.57, kBoxA, false, true)}, std::nullopt},
        GroupRuleCase{"FullFramePair", {candidate(0.42, kBoxA, false, true), candidate(0.3, kBoxA)}, 0.49},
        GroupRuleCase{
            "FullFrameAndCropJudgedAsFocus", {candidate(0.48, kBoxA, false, true), candidate(0.3, kBoxA, true)}, 0.55},
        GroupRuleCase{"ThreeTiles", {candidate(0.58, kBoxA), candidate(0.1, kBoxA), candidate(0.1, kBoxA)}, 0.68},
        GroupRuleCase{
            "ThreeWeakTiles", {candidate(0.57, kBoxA), candidate(0.1, kBoxA), candidate(0.1, kBoxA)}, std::nullopt},
        GroupRuleCase{"FourTiles",
                      {candidate(0.48, kBoxA), candidate(0.1, kBoxA), candidate(0.1, kBoxA), candidate(0.1, kBoxA)},
                      0.63},
        GroupRuleCase{"SupportBonusStopsAtFifteenHundredths",
                      std::vector<PhoneObjectDetection>(6, candidate(0.9, kBoxA, true)), 0.99}));

TEST(PhoneGrouping, ACandidateJoinsTheFirstGroupItOverlaps) {
  const ImageRect between{130, 100, 500, 100};  // covers 0.4 of A and 0.6 of B
  const auto result = groupPhoneDetections({candidate(0.9, kBoxA, true, false, "a"),
                                            candidate(0.8, kBoxB, true, false, "b"), candidate(0.7, between, true)});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->labels, (std::vector<std::string>{"a"}));
  EXPECT_EQ(result->supportCount, 2);
}

TEST(PhoneGrouping, TheHighestRankWinsAndTheFirstGroupWinsATie) {
  const auto tie =
      groupPhoneDetections({candidate(0.5, kBoxA, true, false, "first"), candidate(0.5, kBoxB, true, false, "second")});
  ASSERT_TRUE(tie);
  EXPECT_EQ(tie->labels, (std::vector<std::string>{"first"}));

  // A lone crop at 0.72 ranks 0.77; three tiles at 0.6 rank 0.70 + 0.10.
  const auto supported =
      groupPhoneDetections({candidate(0.72, kBoxA, true, false, "crop"), candidate(0.6, kBoxB, false, false, "tile"),
                            candidate(0.6, kBoxB), candidate(0.6, kBoxB)});
  ASSERT_TRUE(supported);
  EXPECT_EQ(supported->labels, (std::vector<std::string>{"tile"}));
  EXPECT_EQ(supported->supportCount, 3);
}

}  // namespace
}  // namespace lanternmoss
