#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Watchers/camera/PhoneConfidenceSmoothing.hpp"

namespace lanternmoss {
namespace {

struct HoldCase {
  const char* name;
  std::vector<PhoneConfidenceSample> samples;
  double raw;
  double expected;
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class PhoneConfidenceHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(PhoneConfidenceHold, KeepsAClearPhoneFromFlickeringOut) {
  EXPECT_NEAR(holdRecentPhoneConfidence(GetParam().samples, GetParam().raw), GetParam().expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneConfidenceHold,
    ::testing::Values(HoldCase{"HeldTwoSecondsLater", {{2, 0.5}}, 0.3, 0.5 * 0.84},
                      HoldCase{"NotHeldAfterFourSeconds", {{5, 0.5}}, 0.3, 0.3},
                      HoldCase{"HeldAtExactlyFourSeconds", {{4, 0.5}}, 0.3, 0.5 * 0.74},
                      HoldCase{"BelowTheFloorIsNeverHeld", {{1, 0.9}}, 0.17, 0.17},
                      HoldCase{"AClearRawValueStandsAsIs", {{1, 0.9}}, 0.45, 0.45},
                      HoldCase{"ClearRawValuesAreNotCapped", {}, 0.995, 0.995},
                      HoldCase{"HeldFromHalfASecond", {{0.5, 0.95}}, 0.39, 0.95 * 0.915},
                      HoldCase{"TheHeldValueIsCapped", {{0, 1.2}}, 0.3, 0.99},
                      HoldCase{"AHigherRawValueWins", {{3, 0.4}}, 0.35, 0.35},
                      HoldCase{"WeakSamplesHoldNothing", {{1, 0.39}}, 0.3, 0.3},
                      HoldCase{"TheStrongestSampleIsHeld", {{1, 0.5}, {3, 0.9}, {2, 0.6}}, 0.3, 0.9 * 0.79},
                      HoldCase{"AmongEqualTheOldestListedWins", {{3, 0.8}, {1, 0.8}}, 0.3, 0.8 * 0.79}));

TEST(PhoneConfidenceHistory, HoldsFromEarlierFramesAndForgetsAfterSixSeconds) {
  PhoneConfidenceHistory history;
  EXPECT_DOUBLE_EQ(history.smooth(100, 0.5), 0.5);
  EXPECT_NEAR(history.smooth(102, 0.3), 0.42, 1e-12);
  EXPECT_DOUBLE_EQ(history.smooth(106, 0.2), 0.2);  // the 0.5 is four seconds too old to be held
  ASSERT_EQ(history.entries().size(), 3u);          // but six seconds old it is still kept
  history.smooth(106.5, 0.0);
  EXPECT_EQ(history.entries().front().timestamp, 102);
}

TEST(PhoneConfidenceHistory, TheFrameItselfIsNotHeldAgainstItself) {
  PhoneConfidenceHistory history;
  history.smooth(100, 0.9);
  EXPECT_DOUBLE_EQ(history.smooth(100, 0.3), 0.3);  // same instant: not an earlier sample
}

}  // namespace
}  // namespace lanternmoss
