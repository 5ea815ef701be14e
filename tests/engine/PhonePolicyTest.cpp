#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/PhonePolicyEngine.hpp"
#include "tests/engine/DecisionTestSupport.hpp"

namespace lanternmoss {
namespace {

using test::cameraRecord;
using test::Sample;

constexpr Date kPolicyNow = 1'000'000;

// Samples by class: a phone in view, a clean view, an unhealthy camera, nobody in view.
Sample phone(std::int64_t id, double age, SamplingMode mode = SamplingMode::standard) {
  return {.id = id, .age = age, .phone = true, .mode = mode};
}
Sample clean(std::int64_t id, double age, SamplingMode mode = SamplingMode::standard) {
  return {.id = id, .age = age, .mode = mode};
}
Sample unhealthy(std::int64_t id, double age) { return {.id = id, .age = age, .health = CameraHealth::inferenceError}; }
Sample nobody(std::int64_t id, double age) { return {.id = id, .age = age, .person = false}; }

std::vector<CameraEventRecord> records(const std::vector<Sample>& samples) {
  std::vector<CameraEventRecord> list;
  for (const Sample& sample : samples) list.push_back(cameraRecord(sample, kPolicyNow));
  return list;
}

PhonePolicySnapshot snapshot(PhonePolicyPhase phase, double visible, double cleanCredit, double streakAge,
                             double lastSeenAge) {
  return {phase, visible, cleanCredit, kPolicyNow - streakAge, kPolicyNow - lastSeenAge, kPolicyNow - streakAge + 10};
}

struct PhaseCase {
  const char* name;
  std::vector<Sample> samples;  // in the order handed to the engine
  PhonePolicySnapshot expected;
};

// Test listings show the case name, not the bytes of the case.
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

class PhonePolicyPhases : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(PhonePolicyPhases, FollowFromTheSamplesAlone) {
  const PhaseCase& c = GetParam();
  EXPECT_EQ(PhonePolicyEngine().evaluate(kPolicyNow, records(c.samples)), c.expected);
}

const PhonePolicySnapshot kClear = PhonePolicySnapshot::initial();
constexpr auto kPending = PhonePolicyPhase::pending;
constexpr auto kConfirmed = PhonePolicyPhase::confirmed;
constexpr auto kBattery = SamplingMode::batterySaver;
constexpr auto kBalanced = SamplingMode::balanced;

INSTANTIATE_TEST_SUITE_P(
    Runs, PhonePolicyPhases,
    ::testing::Values(
        PhaseCase{"NoSamples", {}, kClear},
        PhaseCase{"OnePhoneSampleIsPending", {phone(1, 0)}, snapshot(kPending, 3, 0, 0, 0)},
        PhaseCase{"TwoPhoneSamplesConfirm", {phone(2, 0), phone(1, 3)}, snapshot(kConfirmed, 6, 0, 3, 0)},
        PhaseCase{"TwoBatterySaverSamplesConfirm",
                  {phone(2, 0, kBattery), phone(1, 15, kBattery)},
                  snapshot(kConfirmed, 30, 0, 15, 0)},
        PhaseCase{"OneBatterySaverSampleLacksTheCount", {phone(1, 0, kBattery)}, snapshot(kPending, 15, 0, 0, 0)},
        PhaseCase{
            "CreditFollowsEachSamplesOwnMode", {phone(2, 0, kBattery), phone(1, 2)}, snapshot(kConfirmed, 18, 0, 2, 0)},
        PhaseCase{
            "RunStopsAtTheFirstOtherClass", {phone(3, 0), clean(2, 3), phone(1, 6)}, snapshot(kPending, 3, 0, 0, 0)},
        // Penalty over (run began 20 s ago), but 3 s of clean credit is short of the 5 s recovery.
        PhaseCase{"ShortCleanRunKeepsConfirmed",
                  {clean(3, 0), phone(2, 17), phone(1, 20)},
                  snapshot(kConfirmed, 6, 3, 20, 17)},
        PhaseCase{"RecoveredAfterPenalty", {clean(4, 0), clean(3, 3), phone(2, 17), phone(1, 20)}, kClear},
        PhaseCase{"OneBalancedCleanSampleRecovers", {clean(3, 0, kBalanced), phone(2, 17), phone(1, 20)}, kClear},
        // Run began 8 s ago: the 10 s penalty outlasts a full recovery.
        PhaseCase{"PenaltyOutlastsRecovery",
                  {clean(4, 0), clean(3, 3), phone(2, 5), phone(1, 8)},
                  snapshot(kConfirmed, 6, 6, 8, 5)},
        PhaseCase{"PenaltyEndsExactlyNow", {clean(4, 0), clean(3, 3), phone(2, 7), phone(1, 10)}, kClear},
        PhaseCase{"UnconfirmedRunLeavesNoTrace", {clean(2, 0), phone(1, 3)}, kClear},
        PhaseCase{"UnhealthyNewestClearsAtOnce", {unhealthy(3, 0), phone(2, 3), phone(1, 6)}, kClear},
        PhaseCase{"NobodyInViewClearsAtOnce", {nobody(3, 0), phone(2, 3), phone(1, 6)}, kClear},
        PhaseCase{"PhoneWithoutPersonIsUnusable", {{.id = 1, .person = false, .phone = true}}, kClear},
        PhaseCase{"UnusableSampleCutsThePhoneRunOff", {clean(4, 0), unhealthy(3, 3), phone(2, 6), phone(1, 9)}, kClear},
        PhaseCase{"OldestFirstIsOrderedBeforeJudging",
                  {phone(1, 20), phone(2, 17), clean(3, 0)},
                  snapshot(kConfirmed, 6, 3, 20, 17)},
        // Equal first timestamps are no reason to sort either.
        PhaseCase{"EqualLeadingTimestampsAreTakenAsGiven",
                  {phone(1, 3), phone(2, 3), clean(3, 0)},
                  snapshot(kConfirmed, 6, 0, 3, 3)},
        // The first record is newer than the second, so the list is taken as given: the
        // phone run from the front holds one sample only.
        PhaseCase{
            "NewestFirstListIsTakenAsGiven", {phone(3, 0), clean(1, 6), phone(2, 3)}, snapshot(kPending, 3, 0, 0, 0)}),
    [](const ::testing::TestParamInfo<PhaseCase>& param) { return param.param.name; });

TEST(PhonePolicyEngine, MeasuresARunFromTheFrontOfTheList) {
  const std::vector<CameraEventRecord> list = records({clean(4, 0), clean(3, 3, kBalanced), phone(2, 9), clean(1, 12)});
  EXPECT_EQ(PhonePolicyEngine::measureRun(list, PhonePolicyEngine::SampleClass::clean),
            (PhonePolicyEngine::RunMeasurement{9, 2, kPolicyNow - 3, kPolicyNow}));
  EXPECT_EQ(PhonePolicyEngine::measureRun(list, PhonePolicyEngine::SampleClass::phoneVisible),
            PhonePolicyEngine::RunMeasurement{});
  EXPECT_EQ(PhonePolicyEngine::measureRun({}, PhonePolicyEngine::SampleClass::clean),
            PhonePolicyEngine::RunMeasurement{});
}

TEST(PhonePolicyEngine, ConfigurationDecidesConfirmationAndRecovery) {
  EXPECT_EQ(PhonePolicyEngine().configuration, (PhonePolicyEngine::Configuration{4.0, 2, 10.0, 5.0}));

  const PhonePolicyEngine lenient(PhonePolicyEngine::Configuration{3.0, 1, 0.0, 3.0});
  EXPECT_EQ(lenient.evaluate(kPolicyNow, records({phone(1, 0)})).phase, PhonePolicyPhase::confirmed);
  EXPECT_EQ(lenient.evaluate(kPolicyNow, records({clean(2, 0), phone(1, 3)})), PhonePolicySnapshot::initial());

  // A configuration that would confirm an empty run still needs a phone behind the clean run.
  const PhonePolicyEngine degenerate(PhonePolicyEngine::Configuration{0.0, 0, 10.0, 5.0});
  EXPECT_EQ(degenerate.evaluate(kPolicyNow, records({clean(1, 0)})), PhonePolicySnapshot::initial());
}

}  // namespace
}  // namespace lanternmoss
