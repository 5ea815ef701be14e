#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "Watchers/camera/OrientationSearch.hpp"

namespace lanternmoss {
namespace {

using O = ImageOrientation;

AttentionInferenceSnapshot looking(DisplayAttention attention) {
  AttentionInferenceSnapshot snapshot;
  snapshot.displayAttention = attention;
  return snapshot;
}

OrientationInference pass(double face, std::optional<DisplayAttention> attention = {}, double human = 0) {
  OrientationInference inference;
  inference.faceConfidence = face;
  inference.humanConfidence = human;
  if (attention) inference.attention = looking(*attention);
  return inference;
}

TEST(OrientationCandidates, StartWithTheRememberedOrientation) {
  EXPECT_EQ(orientationCandidates(std::nullopt),
            (std::vector<O>{O::up, O::upMirrored, O::left, O::leftMirrored, O::right, O::rightMirrored}));
  EXPECT_EQ(orientationCandidates(O::left),
            (std::vector<O>{O::left, O::up, O::upMirrored, O::leftMirrored, O::right, O::rightMirrored}));
}

TEST(OrientationSearchRule, GoesOnUntilAPersonIsSeenLookingAtTheDisplay) {
  EXPECT_TRUE(needsOrientationSearch(std::nullopt, false, 0.11));
  EXPECT_FALSE(needsOrientationSearch(std::nullopt, false, 0.12));
  EXPECT_FALSE(needsOrientationSearch(std::nullopt, true, 0.2));
  EXPECT_TRUE(needsOrientationSearch(std::nullopt, true, 0.24));
  EXPECT_TRUE(needsOrientationSearch(looking(DisplayAttention::down), true, 0.9));
  EXPECT_FALSE(needsOrientationSearch(looking(DisplayAttention::onDisplay), true, 0.9));
}

TEST(OrientationComparison, ConfidenceLeadsThenAttentionThenAnyLead) {
  EXPECT_TRUE(
      isBetterOrientationCandidate(pass(0.50, DisplayAttention::away), pass(0.46, DisplayAttention::onDisplay)));
  EXPECT_FALSE(isBetterOrientationCandidate(pass(0.42, DisplayAttention::onDisplay), pass(0.46)));
  EXPECT_TRUE(
      isBetterOrientationCandidate(pass(0.31, DisplayAttention::onDisplay), pass(0.30, DisplayAttention::down)));
  EXPECT_FALSE(isBetterOrientationCandidate(pass(0.30), pass(0.29, DisplayAttention::unknown)));
  EXPECT_FALSE(isBetterOrientationCandidate(pass(0.20, DisplayAttention::onDisplay), pass(0.21)));
  EXPECT_TRUE(isBetterOrientationCandidate(pass(0.11), pass(0.10)));
  EXPECT_FALSE(isBetterOrientationCandidate(pass(0.10), pass(0.10)));
  EXPECT_TRUE(isBetterOrientationCandidate(pass(0, {}, 0.5), pass(0.46)));  // upper bodies count as persons
}

TEST(OrientationComparison, RanksAttentionOnlyForAClearPerson) {
  EXPECT_EQ(displayAttentionRank(pass(0.9, DisplayAttention::onDisplay)), 3);
  EXPECT_EQ(displayAttentionRank(pass(0.9, DisplayAttention::down)), 2);
  EXPECT_EQ(displayAttentionRank(pass(0.9, DisplayAttention::away)), 2);
  EXPECT_EQ(displayAttentionRank(pass(0.9, DisplayAttention::unknown)), 1);
  EXPECT_EQ(displayAttentionRank(pass(0.9)), 0);
  EXPECT_EQ(displayAttentionRank(pass(0.2399, DisplayAttention::onDisplay)), 0);
}

TEST(PersonBoxes, UpperBodiesLargestFirstThenFacesAtMostThree) {
  const ImageRect small{0, 0, 0.1, 0.1}, medium{0, 0, 0.2, 0.2}, large{0, 0, 0.3, 0.3}, sameArea{0.5, 0, 0.2, 0.2};
  EXPECT_EQ(topPersonBoxes({large, small}, {medium, large, small}), (std::vector<ImageRect>{large, medium, small}));
  EXPECT_EQ(topPersonBoxes({small, large}, {medium, sameArea}), (std::vector<ImageRect>{medium, sameArea, large}));
  EXPECT_EQ(topPersonBoxes({small, medium}, {}), (std::vector<ImageRect>{medium, small}));
}

struct Scripted {
  std::map<O, OrientationInference> results;
  std::vector<O> calls;

  OrientationInference operator()(O orientation) {
    calls.push_back(orientation);
    OrientationInference inference = results.count(orientation) ? results[orientation] : OrientationInference{};
    inference.orientation = orientation;
    return inference;
  }
};

OrientationInference search(Scripted& scripted, std::optional<O> remembered, bool attention) {
  return searchOrientations(remembered, attention, [&](O orientation) { return scripted(orientation); });
}

TEST(OrientationSearch, WithoutAttentionStopsAtTheFirstOrientationThatSeesSomething) {
  Scripted scripted{{{O::up, pass(0.15)}}, {}};
  const OrientationInference best = search(scripted, std::nullopt, false);
  EXPECT_EQ(scripted.calls, (std::vector<O>{O::up}));
  EXPECT_EQ(nextPreferredOrientation(std::nullopt, best), O::up);

  Scripted weak{{{O::up, pass(0.11)}, {O::upMirrored, pass(0.12)}, {O::left, pass(0.9)}}, {}};
  const OrientationInference found = search(weak, std::nullopt, false);
  EXPECT_EQ(weak.calls, (std::vector<O>{O::up, O::upMirrored}));
  EXPECT_EQ(found.orientation, O::upMirrored);
}

TEST(OrientationSearch, WithAttentionLooksForSomeoneFacingTheDisplay) {
  Scripted scripted{{{O::up, pass(0.30, DisplayAttention::down)},
                     {O::left, pass(0.31, DisplayAttention::onDisplay)},
                     {O::right, pass(0.99, DisplayAttention::onDisplay)}},
                    {}};
  const OrientationInference best = search(scripted, std::nullopt, true);
  EXPECT_EQ(scripted.calls, (std::vector<O>{O::up, O::upMirrored, O::left}));
  EXPECT_EQ(best.orientation, O::left);
}

TEST(OrientationSearch, NobodyAnywhereTriesEveryOrientationAndKeepsTheRememberedOne) {
  Scripted scripted;
  const OrientationInference best = search(scripted, O::right, true);
  EXPECT_EQ(scripted.calls.size(), 6u);
  EXPECT_EQ(best.orientation, O::right);  // all zero: the first candidate stays best
  EXPECT_EQ(nextPreferredOrientation(O::right, best), O::right);
  EXPECT_EQ(nextPreferredOrientation(std::nullopt, best), std::nullopt);
}

TEST(OrientationSearch, AFailingPassEndsTheSearch) {
  int calls = 0;
  const auto failing = [&](O orientation) -> OrientationInference {
    if (++calls == 2) throw std::runtime_error("vision failed");
    OrientationInference nobody;
    nobody.orientation = orientation;
    return nobody;
  };
  EXPECT_THROW(searchOrientations(std::nullopt, true, failing), std::runtime_error);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace lanternmoss
