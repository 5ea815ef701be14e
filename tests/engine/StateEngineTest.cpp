#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/StateEngine.hpp"
#include "tests/engine/DecisionTestSupport.hpp"

namespace lanternmoss {
namespace {

using test::cameraRecord;
using test::evidence;
using test::runningSession;
using test::Sample;

constexpr Date kNow = 2'000'000;

// A moment of a running `standard` session that started long ago, with no inputs yet.
StateEngineInput baseInput() {
  StateEngineInput input;
  input.now = kNow;
  input.session = runningSession(kNow - 3600);
  input.phonePolicy = PhonePolicySnapshot::initial();
  return input;
}

FocusSessionRecord& session(StateEngineInput& input) { return *input.session; }

void setCamera(StateEngineInput& input, const Sample& newest, const std::vector<Sample>& older = {}) {
  input.camera = cameraRecord(newest, input.now);
  input.cameraHistory.clear();
  for (const Sample& sample : older) input.cameraHistory.push_back(cameraRecord(sample, input.now));
}

void setIdle(StateEngineInput& input, double age, bool afk = true) {
  input.idle = BucketEventRecord<IdleEventPayload>{
      .id = 90, .sessionID = "S", .timestamp = input.now - age, .payload = {afk, afk ? 75 : 2}};
}

void setApp(StateEngineInput& input, const std::string& bundleID, const std::string& name,
            std::optional<RuleClassification> classification) {
  input.frontmostApp = BucketEventRecord<FrontmostAppEventPayload>{
      .id = 91, .sessionID = "S", .timestamp = input.now - 30, .payload = {bundleID, name, 321, std::nullopt}};
  input.activityResolution.appLabel = name;
  input.activityResolution.appMatchValue = bundleID;
  input.activityResolution.appClassification = classification;
  input.activityResolution.effectiveClassification = classification;
  input.activityResolution.sourceLabel = name;
}

void setDomain(StateEngineInput& input, const std::string& domain, std::optional<RuleClassification> classification) {
  input.browserDomain = BucketEventRecord<BrowserDomainEventPayload>{
      .id = 92, .sessionID = "S", .timestamp = input.now - 20, .payload = {"Safari", domain, "https", std::nullopt}};
  input.activityResolution.domainClassification = classification;
  input.activityResolution.domainLabel = domain;
  input.activityResolution.domainMatchValue = domain;
  if (classification) input.activityResolution.effectiveClassification = classification;
  input.activityResolution.sourceLabel = domain;
}

void setPhone(StateEngineInput& input, PhonePolicyPhase phase) { input.phonePolicy.phase = phase; }

// Looking at the display, away from it, or down; confidence absent unless given.
Sample looking(std::int64_t id, double age, DisplayAttention attention, std::optional<double> confidence = {}) {
  return {.id = id, .age = age, .attention = attention, .attentionConf = confidence};
}

struct Expected {
  SessionState state = SessionState::unknown;
  std::string reason{};
  std::optional<std::string> rawState{};
  std::optional<std::string> rawReason{};
  std::optional<std::int64_t> judgedSample{};  // id of the sample in the payload, none without one
  std::int64_t nextViolationCount = 0;
  bool shouldWarn = false;
};

struct DecisionCase {
  const char* name;
  std::function<void(StateEngineInput&)> arrange;
  Expected expected;
};

// Test listings show the case name, not the bytes of the case.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

void expectDecision(const StateEngineInput& input, const Expected& expected) {
  const std::optional<StateEngineDecision> decision = StateEngine::evaluate(input);
  ASSERT_TRUE(decision.has_value());
  EXPECT_EQ(rawValue(decision->state), rawValue(expected.state));
  EXPECT_EQ(decision->reason, expected.reason);
  EXPECT_EQ(decision->payload.rawState, expected.rawState);
  EXPECT_EQ(decision->payload.rawReason, expected.rawReason);
  if (expected.judgedSample) {
    ASSERT_TRUE(decision->payload.camera.has_value());
    EXPECT_EQ(decision->payload.camera->attentionEvidence, evidence(*expected.judgedSample));
  } else {
    EXPECT_FALSE(decision->payload.camera.has_value());
  }
  EXPECT_EQ(decision->nextViolationCount, expected.nextViolationCount);
  EXPECT_EQ(decision->shouldWarn, expected.shouldWarn);
  EXPECT_FALSE(decision->shouldAutoPause);
  EXPECT_FALSE(decision->autoPauseReason.has_value());
}

class StateEngineDecisions : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(StateEngineDecisions, MatchTheDecisionTable) {
  StateEngineInput input = baseInput();
  GetParam().arrange(input);
  expectDecision(input, GetParam().expected);
}

const std::string kAway = "away";
const std::string kNeutralState = "neutral";
const std::string kDigital = "digital_distraction";
const std::string kPhone = "phone_distraction";
const std::string kAttention = "attention_required";
constexpr auto kOn = DisplayAttention::onDisplay;
constexpr auto kLookAway = DisplayAttention::away;
constexpr auto kDown = DisplayAttention::down;
constexpr auto kDistractingRule = RuleClassification::distracting;
constexpr auto kProductiveRule = RuleClassification::productive;
constexpr auto kNeutralRule = RuleClassification::neutral;

// ---- the camera's availability, freshness and warm-up ------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Camera, StateEngineDecisions,
    ::testing::Values(
        DecisionCase{"WarmingUpWithoutSample",
                     [](auto& in) { session(in).startedAt = kNow - 5; },
                     {SessionState::unknown, "camera_warmup", {}, {}, {}}},
        DecisionCase{"WarmUpOverAtItsLength",
                     [](auto& in) { session(in).startedAt = kNow - 8; },
                     {SessionState::unknown, "camera_missing", {}, {}, {}}},
        DecisionCase{"BalancedWarmUpIsNineSeconds",
                     [](auto& in) {
                       session(in).samplingMode = SamplingMode::balanced;
                       session(in).startedAt = kNow - 8.5;
                     },
                     {SessionState::unknown, "camera_warmup", {}, {}, {}}},
        DecisionCase{"BatterySaverWarmUpIsTenSeconds",
                     [](auto& in) {
                       session(in).samplingMode = SamplingMode::batterySaver;
                       session(in).startedAt = kNow - 9.5;
                     },
                     {SessionState::unknown, "camera_warmup", {}, {}, {}}},
        DecisionCase{"BatterySaverWarmUpOverAtTenSeconds",
                     [](auto& in) {
                       session(in).samplingMode = SamplingMode::batterySaver;
                       session(in).startedAt = kNow - 10;
                     },
                     {SessionState::unknown, "camera_missing", {}, {}, {}}},
        DecisionCase{"MissingCameraButIdleAway",
                     [](auto& in) {
                       session(in).startedAt = kNow - 8;
                       setIdle(in, 1);
                     },
                     {SessionState::away, "idle_afk", kAway, "idle_afk", {}}},
        DecisionCase{"WarmUpNeedsNoHealthySampleInHistory",
                     [](auto& in) {
                       session(in).startedAt = kNow - 5;
                       in.cameraHistory.push_back(cameraRecord({.id = 1, .age = 2}, kNow));
                     },
                     {SessionState::unknown, "camera_missing", {}, {}, {}}},
        DecisionCase{"SampleAtStalenessIsFresh",
                     [](auto& in) { setCamera(in, {.id = 1, .age = 6}); },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{"SampleOlderThanStalenessIsStale",
                     [](auto& in) { setCamera(in, {.id = 1, .age = 6.5}); },
                     {SessionState::unknown, "camera_stale", {}, {}, 1}},
        DecisionCase{"StaleSampleWithIdleAway",
                     [](auto& in) {
                       setCamera(in, {.id = 1, .age = 6.5});
                       setIdle(in, 20);
                     },
                     {SessionState::away, "idle_afk", kAway, "idle_afk", 1}},
        DecisionCase{"BalancedStalenessIsTwelveSeconds",
                     [](auto& in) {
                       session(in).samplingMode = SamplingMode::balanced;
                       setCamera(in, {.id = 1, .age = 12});
                     },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{"BatterySaverStalenessIsThirtySeconds",
                     [](auto& in) {
                       session(in).samplingMode = SamplingMode::batterySaver;
                       setCamera(in, {.id = 1, .age = 30.5});
                     },
                     {SessionState::unknown, "camera_stale", {}, {}, 1}},
        DecisionCase{"LowConfidenceDuringWarmUp",
                     [](auto& in) {
                       session(in).startedAt = kNow - 5;
                       setCamera(in, {.id = 1, .health = CameraHealth::confidenceLow});
                     },
                     {SessionState::unknown, "camera_warmup", {}, {}, 1}},
        DecisionCase{"UnavailableCameraIsNoWarmUp",
                     [](auto& in) {
                       session(in).startedAt = kNow - 5;
                       setCamera(in, {.id = 1, .health = CameraHealth::unavailable});
                     },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{"InferenceErrorIsNoWarmUp",
                     [](auto& in) {
                       session(in).startedAt = kNow - 5;
                       setCamera(in, {.id = 1, .health = CameraHealth::inferenceError});
                     },
                     {SessionState::unknown, "inference_error", {}, {}, 1}},
        DecisionCase{"LowConfidenceAfterWarmUp",
                     [](auto& in) { setCamera(in, {.id = 1, .health = CameraHealth::confidenceLow}); },
                     {SessionState::unknown, "confidence_low", {}, {}, 1}},
        DecisionCase{"UnhealthyCameraWithIdleAway",
                     [](auto& in) {
                       setCamera(in, {.id = 1, .health = CameraHealth::inferenceError});
                       setIdle(in, 3);
                     },
                     {SessionState::away, "idle_afk", kAway, "idle_afk", 1}},
        DecisionCase{"PermissionDeniedJudgesActivityWithChecksOff",
                     [](auto& in) {
                       setCamera(in, {.id = 2, .health = CameraHealth::permissionDenied}, {{.id = 1, .age = 4.5}});
                       setPhone(in, PhonePolicyPhase::pending);
                       session(in).requiresAttentionForFocus = true;
                     },
                     {SessionState::focused, "not_distracting", {}, {}, 2}},
        DecisionCase{
            "UnavailableCameraStillSeesDistraction",
            [](auto& in) {
              setCamera(in, {.id = 1, .health = CameraHealth::unavailable});
              setDomain(in, "video.example", kDistractingRule);
            },
            {SessionState::digitalDistraction, "distracting_domain", kDigital, "distracting_domain", 1, 1, true}},
        DecisionCase{"UnhealthyNewestSmoothedByRecentHealthySample",
                     [](auto& in) {
                       setCamera(in, {.id = 2, .health = CameraHealth::unavailable}, {{.id = 1, .age = 4}});
                       setPhone(in, PhonePolicyPhase::pending);
                     },
                     {SessionState::phoneDistraction, "phone_visible", kPhone, "phone_visible", 1, 0, true}},
        DecisionCase{"AttentionSessionSmoothsOnlyWithOnDisplaySample",
                     [](auto& in) {
                       session(in).requiresAttentionForFocus = true;
                       setCamera(in, {.id = 3, .health = CameraHealth::inferenceError},
                                 {looking(2, 1, kLookAway), looking(1, 3, kOn)});
                     },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{"AttentionSessionWithoutOnDisplaySample",
                     [](auto& in) {
                       session(in).requiresAttentionForFocus = true;
                       setCamera(in, {.id = 2, .health = CameraHealth::inferenceError}, {looking(1, 1, kLookAway)});
                     },
                     {SessionState::unknown, "inference_error", {}, {}, 2}}),
    [](const ::testing::TestParamInfo<DecisionCase>& param) { return param.param.name; });

// ---- idle, presence and the smoothing of short absences -----------------------------------

INSTANTIATE_TEST_SUITE_P(
    Presence, StateEngineDecisions,
    ::testing::Values(
        DecisionCase{"IdleAtFreshnessCounts",
                     [](auto& in) {
                       session(in).cameraTrackingEnabled = false;
                       setIdle(in, 20);
                     },
                     {SessionState::away, "idle_afk", kAway, "idle_afk", {}}},
        DecisionCase{"IdleOlderThanFreshnessIsIgnored",
                     [](auto& in) {
                       session(in).cameraTrackingEnabled = false;
                       setIdle(in, 20.5);
                     },
                     {SessionState::unknown, "activity_missing", {}, {}, {}}},
        DecisionCase{"IdleWithoutAfkIsIgnored",
                     [](auto& in) {
                       session(in).cameraTrackingEnabled = false;
                       setIdle(in, 1, false);
                     },
                     {SessionState::unknown, "activity_missing", {}, {}, {}}},
        DecisionCase{"BalancedIdleFreshnessIsTwentySeconds",
                     [](auto& in) {
                       session(in).cameraTrackingEnabled = false;
                       session(in).samplingMode = SamplingMode::balanced;
                       setIdle(in, 20.5);
                     },
                     {SessionState::unknown, "activity_missing", {}, {}, {}}},
        DecisionCase{"BatterySaverIdleFreshnessIsThirtySeconds",
                     [](auto& in) {
                       session(in).cameraTrackingEnabled = false;
                       session(in).samplingMode = SamplingMode::batterySaver;
                       setIdle(in, 30);
                     },
                     {SessionState::away, "idle_afk", kAway, "idle_afk", {}}},
        DecisionCase{"IdleIsNotConsultedWithAPersonInView",
                     [](auto& in) {
                       setCamera(in, {.id = 1});
                       setIdle(in, 1);
                     },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{
            "AbsenceReachingTheGrace",
            [](auto& in) { setCamera(in, {.id = 2, .person = false}, {{.id = 1, .age = 3, .person = false}}); },
            {SessionState::away, "person_missing", kAway, "person_missing", 2}},
        DecisionCase{"ShortAbsenceSmoothedByRecentPerson",
                     [](auto& in) { setCamera(in, {.id = 2, .person = false}, {{.id = 1, .age = 3}}); },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{"SubstituteAtTheSmoothingWindow",
                     [](auto& in) { setCamera(in, {.id = 2, .person = false}, {{.id = 1, .age = 4}}); },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{"SubstituteOlderThanTheWindow",
                     [](auto& in) { setCamera(in, {.id = 2, .person = false}, {{.id = 1, .age = 4.5}}); },
                     {SessionState::away, "person_missing", kAway, "person_missing", 2}},
        DecisionCase{"BalancedSmoothingWindowIsSixSeconds",
                     // A standard-mode sample credits 3 s, short of the balanced grace of 6 s.
                     [](auto& in) {
                       session(in).samplingMode = SamplingMode::balanced;
                       setCamera(in, {.id = 2, .person = false}, {{.id = 1, .age = 6}});
                     },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{"BalancedSubstituteOlderThanTheWindow",
                     [](auto& in) {
                       session(in).samplingMode = SamplingMode::balanced;
                       setCamera(in, {.id = 2, .person = false}, {{.id = 1, .age = 6.5}});
                     },
                     {SessionState::away, "person_missing", kAway, "person_missing", 2}},
        DecisionCase{"BatterySaverSampleAloneReachesTheGrace",
                     [](auto& in) {
                       session(in).samplingMode = SamplingMode::batterySaver;
                       setCamera(in, {.id = 2, .person = false, .mode = SamplingMode::batterySaver},
                                 {{.id = 1, .age = 5}});
                     },
                     {SessionState::away, "person_missing", kAway, "person_missing", 2}},
        DecisionCase{"LowConfidenceAfterConfirmedAbsence",
                     [](auto& in) {
                       setCamera(in, {.id = 3, .person = false, .health = CameraHealth::confidenceLow},
                                 {{.id = 2, .age = 3, .person = false, .health = CameraHealth::confidenceLow},
                                  {.id = 1, .age = 6}});
                     },
                     {SessionState::away, "person_missing", kAway, "person_missing", 3}},
        DecisionCase{
            "LowConfidenceAbsenceExactlyAtTheGrace",
            [](auto& in) {
              session(in).samplingMode = SamplingMode::balanced;
              setCamera(
                  in, {.id = 2, .person = false, .health = CameraHealth::confidenceLow, .mode = SamplingMode::balanced},
                  {{.id = 1, .age = 5}});
            },
            {SessionState::away, "person_missing", kAway, "person_missing", 2}},
        DecisionCase{"InferenceErrorBreaksTheAbsenceRun",
                     [](auto& in) {
                       setCamera(in, {.id = 2, .person = false, .health = CameraHealth::inferenceError},
                                 {{.id = 1, .age = 5, .person = false}});
                     },
                     {SessionState::unknown, "inference_error", {}, {}, 2}},
        DecisionCase{
            "OldestFirstHistoryIsOrdered",
            // Sorted, the newest two lack a person (6 s): absence. Unsorted, the
            // person sample would be second and smooth the gap over.
            [](auto& in) {
              setCamera(in, {.id = 3, .person = false}, {{.id = 1, .age = 3.5}, {.id = 2, .age = 3, .person = false}});
            },
            {SessionState::away, "person_missing", kAway, "person_missing", 3}},
        DecisionCase{"NewestFirstHistoryIsTakenAsGiven",
                     [](auto& in) {
                       setCamera(in, {.id = 4, .person = false},
                                 {{.id = 1, .age = 3},
                                  {.id = 2, .age = 5, .person = false},
                                  {.id = 3, .age = 2, .person = false}});
                     },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{"RepeatedIdsCountOnce",
                     [](auto& in) {
                       setCamera(in, {.id = 2, .person = false}, {{.id = 2, .person = false}, {.id = 1, .age = 3}});
                     },
                     {SessionState::focused, "not_distracting", {}, {}, 1}}),
    [](const ::testing::TestParamInfo<DecisionCase>& param) { return param.param.name; });

// ---- classification ------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Classification, StateEngineDecisions,
    ::testing::Values(
        DecisionCase{"PendingPhoneWarns",
                     [](auto& in) {
                       setCamera(in, {.id = 1, .phone = true});
                       setPhone(in, PhonePolicyPhase::pending);
                       in.violationCount = 1;
                     },
                     {SessionState::phoneDistraction, "phone_visible", kPhone, "phone_visible", 1, 0, true}},
        DecisionCase{"ConfirmedPhoneNoLongerWarns",
                     [](auto& in) {
                       setCamera(in, {.id = 1, .phone = true});
                       setPhone(in, PhonePolicyPhase::confirmed);
                     },
                     {SessionState::phoneDistraction, "phone_visible", kPhone, "phone_visible", 1}},
        DecisionCase{"PhoneBeatsDistractingDomain",
                     [](auto& in) {
                       setCamera(in, {.id = 1, .phone = true});
                       setPhone(in, PhonePolicyPhase::confirmed);
                       setDomain(in, "video.example", kDistractingRule);
                     },
                     {SessionState::phoneDistraction, "phone_visible", kPhone, "phone_visible", 1}},
        DecisionCase{"FirstDistractingDomainWarns",
                     [](auto& in) {
                       setCamera(in, {.id = 1});
                       setDomain(in, "video.example", kDistractingRule);
                     },
                     {SessionState::digitalDistraction, "distracting_domain", kDigital, "distracting_domain", 1, 1,
                      true}},
        DecisionCase{"RepeatedDistractingDomainDoesNotWarn",
                     [](auto& in) {
                       setCamera(in, {.id = 1});
                       setDomain(in, "video.example", kDistractingRule);
                       in.violationCount = 1;
                     },
                     {SessionState::digitalDistraction, "distracting_domain", kDigital, "distracting_domain", 1, 1}},
        DecisionCase{"DistractingDomainBeatsProductiveApp",
                     [](auto& in) {
                       setCamera(in, {.id = 1});
                       setApp(in, "com.apple.Safari", "Safari", kProductiveRule);
                       setDomain(in, "video.example", kDistractingRule);
                     },
                     {SessionState::digitalDistraction, "distracting_domain", kDigital, "distracting_domain", 1, 1,
                      true}},
        DecisionCase{"DistractingDomainBeatsDistractingApp",
                     [](auto& in) {
                       setCamera(in, {.id = 1});
                       setApp(in, "com.apple.Safari", "Safari", kDistractingRule);
                       setDomain(in, "video.example", kDistractingRule);
                     },
                     {SessionState::digitalDistraction, "distracting_domain", kDigital, "distracting_domain", 1, 1,
                      true}},
        DecisionCase{"DistractingAppBeatsOwnApp",
                     [](auto& in) {
                       setCamera(in, {.id = 1});
                       setApp(in, "com.velmora.Lanternmoss", "Lanternmoss", kDistractingRule);
                     },
                     {SessionState::digitalDistraction, "distracting_app", kDigital, "distracting_app", 1, 1, true}},
        DecisionCase{"DistractingAppWithoutCameraTracking",
                     [](auto& in) {
                       session(in).cameraTrackingEnabled = false;
                       setApp(in, "com.game", "Game", kDistractingRule);
                     },
                     {SessionState::digitalDistraction, "distracting_app", kDigital, "distracting_app", {}, 1, true}},
        DecisionCase{"OwnAppIsNeutral",
                     [](auto& in) {
                       setCamera(in, {.id = 1});
                       setApp(in, "com.velmora.Lanternmoss", "Lanternmoss", kProductiveRule);
                     },
                     {SessionState::neutral, "neutral_match", kNeutralState, "neutral_match", 1}},
        DecisionCase{"OwnAppInMixedStudyIsScored",
                     [](auto& in) {
                       session(in).sessionMode = FocusSessionMode::mixedStudy;
                       setCamera(in, {.id = 1});
                       setApp(in, "com.velmora.Lanternmoss", "Lanternmoss", kNeutralRule);
                     },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{"OwnAppIdentifierIsCaseSensitive",
                     [](auto& in) {
                       setCamera(in, {.id = 1});
                       setApp(in, "com.velmora.lanternmoss", "Lanternmoss", std::nullopt);
                     },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{"StrictNeutralMatch",
                     [](auto& in) {
                       session(in).scoringMode = FocusScoringMode::strict;
                       setCamera(in, {.id = 1});
                       setApp(in, "com.apple.mail", "Mail", kNeutralRule);
                     },
                     {SessionState::neutral, "neutral_match", kNeutralState, "neutral_match", 1}},
        DecisionCase{"StrictProductiveMatch",
                     [](auto& in) {
                       session(in).scoringMode = FocusScoringMode::strict;
                       setCamera(in, {.id = 1});
                       setApp(in, "com.microsoft.VSCode", "Code", kProductiveRule);
                     },
                     {SessionState::focused, "productive_match", {}, {}, 1}},
        DecisionCase{"StrictWithoutMatchingRule",
                     [](auto& in) {
                       session(in).scoringMode = FocusScoringMode::strict;
                       setCamera(in, {.id = 1});
                       setApp(in, "org.example.Tool", "Tool", std::nullopt);
                     },
                     {SessionState::neutral, "strict_requires_productive_match", kNeutralState,
                      "strict_requires_productive_match", 1, 1, true}},
        DecisionCase{"StrictWithoutActivity",
                     [](auto& in) {
                       session(in).scoringMode = FocusScoringMode::strict;
                       setCamera(in, {.id = 1});
                       in.violationCount = 1;
                     },
                     {SessionState::unknown, "strict_requires_productive_match", {}, {}, 1}},
        DecisionCase{"StrictActivityFromTheResolutionAlone",
                     [](auto& in) {
                       session(in).scoringMode = FocusScoringMode::strict;
                       session(in).cameraTrackingEnabled = false;
                       in.activityResolution.sourceLabel = "Tool";
                       in.violationCount = 1;
                     },
                     {SessionState::neutral, "strict_requires_productive_match", kNeutralState,
                      "strict_requires_productive_match", {}, 1}},
        DecisionCase{"PermissiveWithoutActivity", [](auto& in) { setCamera(in, {.id = 1}); },
                     {SessionState::focused, "not_distracting", {}, {}, 1}},
        DecisionCase{"CameraOffWithoutActivity", [](auto& in) { session(in).cameraTrackingEnabled = false; },
                     {SessionState::unknown, "activity_missing", {}, {}, {}}},
        DecisionCase{"CameraOffFallsBackToTheEffectiveSample",
                     // With the checks off even a confirmed phone is not looked at.
                     [](auto& in) {
                       session(in).cameraTrackingEnabled = false;
                       setPhone(in, PhonePolicyPhase::confirmed);
                       setCamera(in, {.id = 1, .phone = true});
                       setApp(in, "com.game", "Game", kDistractingRule);
                     },
                     {SessionState::digitalDistraction, "distracting_app", kDigital, "distracting_app", 1, 1, true}},
        DecisionCase{"CameraOffFocusCarriesNoSample",
                     [](auto& in) {
                       session(in).cameraTrackingEnabled = false;
                       setCamera(in, {.id = 1});
                       setApp(in, "com.apple.mail", "Mail", kNeutralRule);
                     },
                     {SessionState::focused, "not_distracting", {}, {}, {}}},
        DecisionCase{"StoppedSessionIsJudgedLikeARunningOne",
                     [](auto& in) {
                       session(in).status = SessionStatus::stopped;
                       setCamera(in, {.id = 1, .person = false}, {{.id = 0, .age = 3, .person = false}});
                     },
                     {SessionState::away, "person_missing", kAway, "person_missing", 1}}),
    [](const ::testing::TestParamInfo<DecisionCase>& param) { return param.param.name; });

// ---- attention and study material -----------------------------------------------------------

Sample studying(std::int64_t id, double age, double confidence, std::optional<StudyMaterialKind> kind = {}) {
  return {.id = id,
          .age = age,
          .attention = DisplayAttention::down,
          .studyMaterial = true,
          .studyConfidence = confidence,
          .studyKind = kind};
}

INSTANTIATE_TEST_SUITE_P(
    Attention, StateEngineDecisions,
    ::testing::Values(DecisionCase{"OneLookAwayIsNotEnough",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     setCamera(in, looking(2, 0, kLookAway, 0.7), {looking(1, 3, kOn)});
                                   },
                                   {SessionState::focused, "not_distracting", {}, {}, 2}},
                      DecisionCase{"TwoLookAwaysRequireAttention",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     // On the threshold, which counts.
                                     setCamera(in, looking(2, 0, kLookAway, 0.64), {looking(1, 3, kDown)});
                                   },
                                   {SessionState::attentionRequired, "hard_mode_attention_required", kAttention,
                                    "hard_mode_attention_required", 2}},
                      DecisionCase{"LowAttentionConfidenceIsNotLookingAway",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     setCamera(in, looking(2, 0, kLookAway, 0.63), {looking(1, 3, kLookAway)});
                                   },
                                   {SessionState::focused, "not_distracting", {}, {}, 2}},
                      DecisionCase{
                          "AttentionIsCheckedOnlyWhenRequired",
                          [](auto& in) { setCamera(in, looking(2, 0, kLookAway), {looking(1, 3, kLookAway)}); },
                          {SessionState::focused, "not_distracting", {}, {}, 2}},
                      DecisionCase{"SingleSampleNeedsASecond",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     setCamera(in, looking(1, 0, kLookAway));
                                   },
                                   {SessionState::focused, "not_distracting", {}, {}, 1}},
                      DecisionCase{"CalibratedStrictReadingAloneSuffices",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     session(in).sessionMode = FocusSessionMode::strictAccountability;
                                     Sample newest = looking(1, 0, kLookAway, 0.8);  // on the threshold
                                     newest.attentionMode = AttentionMode::calibrated;
                                     setCamera(in, newest);
                                   },
                                   {SessionState::attentionRequired, "hard_mode_attention_required", kAttention,
                                    "hard_mode_attention_required", 1}},
                      DecisionCase{"CalibratedReadingWithoutConfidenceCountsAsCertain",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     session(in).sessionMode = FocusSessionMode::strictAccountability;
                                     Sample newest = looking(1, 0, kLookAway);
                                     newest.attentionMode = AttentionMode::calibrated;
                                     setCamera(in, newest);
                                   },
                                   {SessionState::attentionRequired, "hard_mode_attention_required", kAttention,
                                    "hard_mode_attention_required", 1}},
                      DecisionCase{"CalibratedReadingBelowPointEightNeedsASecond",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     session(in).sessionMode = FocusSessionMode::strictAccountability;
                                     Sample newest = looking(1, 0, kLookAway, 0.75);
                                     newest.attentionMode = AttentionMode::calibrated;
                                     setCamera(in, newest);
                                   },
                                   {SessionState::focused, "not_distracting", {}, {}, 1}},
                      DecisionCase{"UncalibratedStrictReadingNeedsASecond",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     session(in).sessionMode = FocusSessionMode::strictAccountability;
                                     setCamera(in, looking(1, 0, kLookAway, 0.9));
                                   },
                                   {SessionState::focused, "not_distracting", {}, {}, 1}},
                      DecisionCase{"AttentionViolationBeatsOwnApp",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     setCamera(in, looking(2, 0, kLookAway), {looking(1, 3, kLookAway)});
                                     setApp(in, "com.velmora.Lanternmoss", "Lanternmoss", kNeutralRule);
                                   },
                                   {SessionState::attentionRequired, "hard_mode_attention_required", kAttention,
                                    "hard_mode_attention_required", 2}},
                      DecisionCase{"StudyMaterialExcusesLookingDown",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     session(in).sessionMode = FocusSessionMode::mixedStudy;
                                     // On the threshold, which counts.
                                     setCamera(in, studying(2, 0, 0.45), {studying(1, 3, 0.45)});
                                   },
                                   {SessionState::focused, "study_material_visible", {}, {}, 2}},
                      DecisionCase{"StudyMaterialKindCountsBelowTheConfidence",
                                   [](auto& in) {
                                     session(in).sessionMode = FocusSessionMode::mixedStudy;
                                     setCamera(in, studying(1, 0, 0.1, StudyMaterialKind::book));
                                   },
                                   {SessionState::focused, "study_material_visible", {}, {}, 1}},
                      DecisionCase{"FaintStudyMaterialDoesNotExcuse",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     session(in).sessionMode = FocusSessionMode::mixedStudy;
                                     setCamera(in, studying(2, 0, 0.44), {studying(1, 3, 0.44)});
                                   },
                                   {SessionState::attentionRequired, "hard_mode_attention_required", kAttention,
                                    "hard_mode_attention_required", 2}},
                      DecisionCase{"LookingAwayIsNeverExcused",
                                   [](auto& in) {
                                     session(in).requiresAttentionForFocus = true;
                                     session(in).sessionMode = FocusSessionMode::mixedStudy;
                                     Sample newest = studying(2, 0, 0.9);
                                     newest.attention = kLookAway;
                                     Sample older = studying(1, 3, 0.9);
                                     older.attention = kLookAway;
                                     setCamera(in, newest, {older});
                                   },
                                   {SessionState::attentionRequired, "hard_mode_attention_required", kAttention,
                                    "hard_mode_attention_required", 2}},
                      DecisionCase{"StudyMaterialOnlyInMixedStudy",
                                   [](auto& in) { setCamera(in, studying(1, 0, 0.9)); },
                                   {SessionState::focused, "not_distracting", {}, {}, 1}},
                      DecisionCase{"StudyMaterialComesBeforeScoring",
                                   [](auto& in) {
                                     session(in).sessionMode = FocusSessionMode::mixedStudy;
                                     session(in).scoringMode = FocusScoringMode::strict;
                                     setCamera(in, studying(1, 0, 0.9));
                                     setApp(in, "com.apple.mail", "Mail", kNeutralRule);
                                   },
                                   {SessionState::focused, "study_material_visible", {}, {}, 1}}),
    [](const ::testing::TestParamInfo<DecisionCase>& param) { return param.param.name; });

// ---- paused sessions --------------------------------------------------------------------------

void pause(StateEngineInput& input, std::optional<std::string> reason) {
  session(input).status = SessionStatus::paused;
  session(input).lastPauseReason = std::move(reason);
}

INSTANTIATE_TEST_SUITE_P(
    Paused, StateEngineDecisions,
    ::testing::Values(
        DecisionCase{"WithoutReasonCountsAsManual",
                     [](auto& in) { pause(in, std::nullopt); },
                     {SessionState::unknown, "manual", {}, {}, {}}},
        DecisionCase{"ManualPauseIgnoresFreshInputs",
                     [](auto& in) {
                       pause(in, "manual");
                       setCamera(in, {.id = 1});
                       setDomain(in, "video.example", kDistractingRule);
                     },
                     {SessionState::unknown, "manual", {}, {}, 1}},
        DecisionCase{"Sleep", [](auto& in) { pause(in, "sleep"); }, {SessionState::away, "sleep", {}, {}, {}}},
        DecisionCase{"ScreenInactive",
                     [](auto& in) { pause(in, "screen_inactive"); },
                     {SessionState::away, "screen_inactive", {}, {}, {}}},
        DecisionCase{"PersonMissing",
                     [](auto& in) { pause(in, "person_missing"); },
                     {SessionState::away, "person_missing", {}, {}, {}}},
        DecisionCase{"AutoPausePersonMissingIsNotRederived",
                     [](auto& in) {
                       pause(in, "auto_pause_person_missing");
                       setCamera(in, {.id = 1});
                     },
                     {SessionState::away, "auto_pause_person_missing", {}, {}, 1}},
        DecisionCase{"AutoPausePhoneWithoutFreshCamera",
                     [](auto& in) { pause(in, "auto_pause_phone_visible"); },
                     {SessionState::phoneDistraction, "auto_pause_phone_visible", kPhone, "phone_visible", {}}},
        DecisionCase{
            "AutoPauseDomainWithStaleCamera",
            [](auto& in) {
              pause(in, "auto_pause_distracting_domain");
              setCamera(in, {.id = 1, .age = 7});
            },
            {SessionState::digitalDistraction, "auto_pause_distracting_domain", kDigital, "distracting_domain", 1}},
        DecisionCase{"AutoPauseAppDuringWarmUp",
                     [](auto& in) {
                       pause(in, "auto_pause_distracting_app");
                       session(in).startedAt = kNow - 2;
                     },
                     {SessionState::digitalDistraction, "auto_pause_distracting_app", kDigital, "distracting_app", {}}},
        DecisionCase{"AutoPauseRederivedFromFreshInputs",
                     [](auto& in) {
                       pause(in, "auto_pause_distracting_app");
                       session(in).scoringMode = FocusScoringMode::strict;
                       setCamera(in, {.id = 1});
                       setApp(in, "com.microsoft.VSCode", "Code", kProductiveRule);
                     },
                     {SessionState::focused, "productive_match", {}, {}, 1}},
        DecisionCase{"RederivedViolationNeitherWarnsNorCounts",
                     [](auto& in) {
                       pause(in, "auto_pause_distracting_domain");
                       setCamera(in, {.id = 1});
                       setDomain(in, "video.example", kDistractingRule);
                     },
                     {SessionState::digitalDistraction, "distracting_domain", kDigital, "distracting_domain", 1}},
        DecisionCase{"RederivedPhoneDoesNotWarn",
                     [](auto& in) {
                       pause(in, "auto_pause_phone_visible");
                       setCamera(in, {.id = 1, .phone = true});
                       setPhone(in, PhonePolicyPhase::pending);
                     },
                     {SessionState::phoneDistraction, "phone_visible", kPhone, "phone_visible", 1}},
        DecisionCase{"RederivedAbsence",
                     [](auto& in) {
                       pause(in, "auto_pause_phone_visible");
                       setCamera(in, {.id = 2, .person = false}, {{.id = 1, .age = 3, .person = false}});
                     },
                     {SessionState::away, "person_missing", kAway, "person_missing", 2}},
        DecisionCase{"UnknownAutoPauseReasonRederives",
                     [](auto& in) {
                       pause(in, "auto_pause_something_new");
                       session(in).cameraTrackingEnabled = false;
                     },
                     {SessionState::unknown, "activity_missing", {}, {}, {}}},
        DecisionCase{"UnknownAutoPauseReasonWithoutCamera",
                     [](auto& in) { pause(in, "auto_pause_something_new"); },
                     {SessionState::unknown, "auto_pause_something_new", {}, {}, {}}},
        DecisionCase{"ReasonsCompareCaseSensitively",
                     [](auto& in) { pause(in, "Sleep"); },
                     {SessionState::unknown, "Sleep", {}, {}, {}}},
        DecisionCase{"PausePayloadUsesTheEffectiveSample",
                     [](auto& in) {
                       pause(in, "sleep");
                       setCamera(in, {.id = 2, .person = false}, {{.id = 1, .age = 3}});
                     },
                     {SessionState::away, "sleep", {}, {}, 1}}),
    [](const ::testing::TestParamInfo<DecisionCase>& param) { return param.param.name; });

// ---- the payload -----------------------------------------------------------------------------

TEST(StateEngine, NoSessionNoDecision) {
  StateEngineInput input = baseInput();
  input.session.reset();
  setCamera(input, {.id = 1});
  EXPECT_FALSE(StateEngine::evaluate(input).has_value());
}

TEST(StateEngine, PayloadDescribesTheResolvedActivity) {
  StateEngineInput input = baseInput();
  setCamera(input, {.id = 1, .studyKind = StudyMaterialKind::notes});
  setApp(input, "org.example.Tool", "Tool", std::nullopt);
  input.activityResolution.appMatchValue.reset();
  input.activityResolution.domainLabel = "docs.example";
  const StateEngineDecision decision = *StateEngine::evaluate(input);

  const DerivedStatePayload& payload = decision.payload;
  EXPECT_EQ(payload.app, (ActivityClassificationSnapshot{"Tool", "uncategorized", std::nullopt}));
  // Not a browser in front: the resolution's domain label, its own text as match value.
  EXPECT_EQ(payload.domain, (ActivityClassificationSnapshot{"docs.example", "uncategorized", "docs.example"}));
  EXPECT_EQ(payload.sourceLabel, "Tool");
  ASSERT_TRUE(payload.camera.has_value());
  EXPECT_EQ(*payload.camera, makeCameraStateSnapshot(input.camera->payload));
  EXPECT_EQ(payload.camera->studyMaterialKind, StudyMaterialKind::notes);
  EXPECT_EQ(payload.activitySignature(), "Tool||docs.example|docs.example|Tool");
}

TEST(StateEngine, BrowserInFrontShowsTheDomainItReports) {
  StateEngineInput input = baseInput();
  setCamera(input, {.id = 1});
  setDomain(input, "news.example", kNeutralRule);
  setApp(input, "com.google.Chrome", "Google Chrome", kNeutralRule);
  input.activityResolution.domainLabel = "stale.example";
  input.activityResolution.domainMatchValue = "example";
  const DerivedStatePayload payload = StateEngine::evaluate(input)->payload;
  EXPECT_EQ(payload.domain, (ActivityClassificationSnapshot{"news.example", "neutral", "example"}));
  EXPECT_EQ(payload.app, (ActivityClassificationSnapshot{"Google Chrome", "neutral", "com.google.Chrome"}));

  // A browser identifier in other letter case is no supported browser.
  setApp(input, "com.google.chrome", "Google Chrome", kNeutralRule);
  input.activityResolution.domainLabel.reset();
  EXPECT_FALSE(StateEngine::evaluate(input)->payload.domain.has_value());
}

TEST(StateEngine, SourceLabelFollowsTheRawReason) {
  StateEngineInput input = baseInput();
  input.session->requiresAttentionForFocus = true;
  setApp(input, "com.apple.mail", "Mail", kNeutralRule);

  setCamera(input, {.id = 1, .phone = true});
  setPhone(input, PhonePolicyPhase::confirmed);
  EXPECT_EQ(StateEngine::evaluate(input)->payload.sourceLabel, "Phone visible");

  setPhone(input, PhonePolicyPhase::clear);
  setCamera(input, looking(2, 0, kLookAway), {looking(1, 3, kLookAway)});
  const DerivedStatePayload attention = StateEngine::evaluate(input)->payload;
  EXPECT_EQ(attention.rawReason, "hard_mode_attention_required");
  EXPECT_FALSE(attention.sourceLabel.has_value());
  EXPECT_TRUE(attention.app.has_value());

  input.session->status = SessionStatus::paused;
  input.session->lastPauseReason = "auto_pause_phone_visible";
  input.camera.reset();
  input.cameraHistory.clear();
  EXPECT_EQ(StateEngine::evaluate(input)->payload.sourceLabel, "Phone visible");
}

TEST(StateEngine, ViolationCountCyclesThroughTheCaller) {
  StateEngineInput input = baseInput();
  setCamera(input, {.id = 1});
  std::vector<bool> warnings;
  const auto step = [&](std::optional<RuleClassification> domain) {
    setDomain(input, "site.example", domain);
    const StateEngineDecision decision = *StateEngine::evaluate(input);
    warnings.push_back(decision.shouldWarn);
    input.violationCount = decision.nextViolationCount;
  };
  step(kDistractingRule);
  step(kDistractingRule);
  step(kProductiveRule);
  step(kDistractingRule);
  EXPECT_EQ(warnings, (std::vector<bool>{true, false, false, true}));
}

TEST(StateEngine, EqualInputsGiveEqualDecisions) {
  StateEngineInput input = baseInput();
  setCamera(input, {.id = 3, .person = false}, {{.id = 2, .age = 3}, {.id = 1, .age = 6, .phone = true}});
  setDomain(input, "site.example", kNeutralRule);
  EXPECT_EQ(StateEngine::evaluate(input), StateEngine::evaluate(input));
}

}  // namespace
}  // namespace lanternmoss
