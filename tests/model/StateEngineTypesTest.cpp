#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "model/Json.hpp"
#include "model/StateEngineTypes.hpp"

namespace lanternmoss {
namespace {

using Snapshot = ActivityClassificationSnapshot;

TEST(DerivedStatePayload, EmptyPayloadIsTheEmptyObject) {
  const DerivedStatePayload empty;
  EXPECT_EQ(encodeJsonText(empty), "{}");
  EXPECT_EQ(decodeJsonText<DerivedStatePayload>("{}"), empty);
  EXPECT_EQ(empty.activitySignature(), "||||");
  const auto nulls = decodeJsonText<DerivedStatePayload>(
      R"({"app":null,"domain":null,"camera":null,"rawState":null,"rawReason":null,"sourceLabel":null,"other":1})");
  EXPECT_EQ(nulls, empty);
}

TEST(DerivedStatePayload, ActivitySignatureJoinsFiveTextsWithBars) {
  struct Case {
    DerivedStatePayload payload;
    const char* signature;
  };
  const Case cases[] = {
      {{.app = Snapshot{"A", "productive", "a.b"}, .sourceLabel = "A"}, "A|a.b|||A"},
      {{.app = Snapshot{"Xcode", "productive", std::nullopt}}, "Xcode||||"},
      {{.domain = Snapshot{"youtube.com", "distracting", "youtube.com"}, .sourceLabel = "youtube.com"},
       "||youtube.com|youtube.com|youtube.com"},
      {{.app = Snapshot{"Chrome", "uncategorized", "com.google.Chrome"},
        .domain = Snapshot{"docs.example.org", "productive", "example.org"},
        .sourceLabel = "docs.example.org"},
       "Chrome|com.google.Chrome|docs.example.org|example.org|docs.example.org"},
      {{.sourceLabel = "Phone visible"}, "||||Phone visible"},
  };
  for (const Case& c : cases) {
    const std::string signature = c.payload.activitySignature();
    EXPECT_EQ(signature, c.signature);
    EXPECT_EQ(std::count(signature.begin(), signature.end(), '|'), 4);
  }
}

TEST(DerivedStatePayload, SignatureIgnoresCameraRawStateAndClassification) {
  const DerivedStatePayload base{.app = Snapshot{"Slack", "neutral", "com.tinyspeck.slackmacgap"},
                                 .sourceLabel = "Slack"};
  DerivedStatePayload other = base;
  other.app->classification = "distracting";
  other.camera = CameraStateSnapshot{.person = true, .health = CameraHealth::ok};
  other.rawState = "away";
  other.rawReason = "person_missing";
  EXPECT_EQ(base.activitySignature(), other.activitySignature());
  EXPECT_NE(base, other);
}

TEST(DerivedStatePayload, BrokenUtf8SignatureMatchesTheStoredPayload) {
  // A fresh payload built from a broken window title must match the one read back from its
  // segment, or every evaluation would start a new segment.
  const DerivedStatePayload fresh{.app = Snapshot{"Term\xC3", "neutral", "org.gnome.Terminal"},
                                  .sourceLabel = "Term\xC3"};
  const auto stored = decodeJsonText<DerivedStatePayload>(encodeJsonText(fresh));
  EXPECT_EQ(stored.app->label, "Term\uFFFD");
  EXPECT_EQ(fresh.activitySignature(), stored.activitySignature());
}

TEST(DerivedStatePayload, RoundTripsEveryField) {
  const DerivedStatePayload payload{
      .app = Snapshot{"Safari", "uncategorized", std::nullopt},
      .domain = Snapshot{"news.example.com", "distracting", "example.com"},
      .camera = CameraStateSnapshot{.person = true,
                                    .phone = true,
                                    .studyMaterialVisible = true,
                                    .studyMaterialConfidence = 0.35,
                                    .studyMaterialKind = StudyMaterialKind::book,
                                    .health = CameraHealth::inferenceError,
                                    .headPose = HeadPose::down,
                                    .displayAttention = DisplayAttention::away,
                                    .attentionMode = AttentionMode::uncalibrated,
                                    .attentionEvidence = "eyes low"},
      .rawState = "phone_distraction",
      .rawReason = "phone_visible",
      .sourceLabel = "Phone visible",
  };
  const std::string text = encodeJsonText(payload);
  EXPECT_EQ(text.rfind(R"({"app":{"label":"Safari","classification":"uncategorized"},"domain":)", 0), 0u);
  EXPECT_EQ(decodeJsonText<DerivedStatePayload>(text), payload);
}

TEST(ActivityClassificationSnapshot, ClassificationIsAnyTextButRequired) {
  const auto read = decodeJsonText<Snapshot>(R"({"label":"Figma","classification":"uncategorized"})");
  EXPECT_EQ(read, (Snapshot{"Figma", "uncategorized", std::nullopt}));
  EXPECT_EQ(decodeJsonText<Snapshot>(R"({"label":"x","classification":"something new"})").classification,
            "something new");
  for (const char* text : {R"({"label":"Figma"})", R"({"label":"Figma","classification":null})",
                           R"({"classification":"neutral"})", R"({"label":"Figma","classification":1})",
                           R"({"label":"Figma","classification":"neutral","matchValue":false})"})
    EXPECT_THROW(decodeJsonText<Snapshot>(text), JsonError) << text;
  // A broken classification inside the payload fails the payload too.
  EXPECT_THROW(decodeJsonText<DerivedStatePayload>(R"({"app":{"label":"Figma"}})"), JsonError);
}

TEST(CameraStateSnapshot, StudyMaterialDefaultsAndRequiredHealth) {
  const auto read = decodeJsonText<CameraStateSnapshot>(R"({"person":true,"phone":false,"health":"ok"})");
  EXPECT_EQ(read, (CameraStateSnapshot{.person = true, .phone = false, .health = CameraHealth::ok}));
  EXPECT_FALSE(read.studyMaterialVisible);
  EXPECT_EQ(read.studyMaterialConfidence, 0);
  // Both defaults are still written.
  EXPECT_EQ(encodeJsonText(read),
            R"({"person":true,"phone":false,"studyMaterialVisible":false,"studyMaterialConfidence":0,"health":"ok"})");
  for (const char* text : {R"({"person":true,"phone":false})", R"({"person":true,"phone":false,"health":"fine"})",
                           R"({"person":true,"health":"ok"})",
                           R"({"person":true,"phone":false,"health":"ok","studyMaterialConfidence":"0.2"})"})
    EXPECT_THROW(decodeJsonText<CameraStateSnapshot>(text), JsonError) << text;
}

TEST(CameraStateSnapshot, KeepsTheSampleFieldsItCarries) {
  const CameraEventPayload sample{.person = true,
                                  .phone = false,
                                  .studyMaterialVisible = true,
                                  .studyMaterialConfidence = 0.6,
                                  .studyMaterialKind = StudyMaterialKind::paper,
                                  .personConf = 0.97,
                                  .phoneConf = 0.1,
                                  .health = CameraHealth::ok,
                                  .samplingMode = SamplingMode::batterySaver,
                                  .headPose = HeadPose::forward,
                                  .headPoseConf = 0.8,
                                  .displayAttention = DisplayAttention::onDisplay,
                                  .displayAttentionConf = 0.9,
                                  .attentionMode = AttentionMode::calibrated,
                                  .attentionEvidence = "baseline"};
  EXPECT_EQ(makeCameraStateSnapshot(sample), (CameraStateSnapshot{.person = true,
                                                                  .phone = false,
                                                                  .studyMaterialVisible = true,
                                                                  .studyMaterialConfidence = 0.6,
                                                                  .studyMaterialKind = StudyMaterialKind::paper,
                                                                  .health = CameraHealth::ok,
                                                                  .headPose = HeadPose::forward,
                                                                  .displayAttention = DisplayAttention::onDisplay,
                                                                  .attentionMode = AttentionMode::calibrated,
                                                                  .attentionEvidence = "baseline"}));
}

TEST(PhonePolicySnapshot, InitialValueWritesOnlyItsThreeRequiredKeys) {
  const PhonePolicySnapshot& initial = PhonePolicySnapshot::initial();
  EXPECT_EQ(&initial, &PhonePolicySnapshot::initial());
  EXPECT_EQ(initial, PhonePolicySnapshot{});
  EXPECT_EQ(encodeJsonText(initial), R"({"phase":"clear","visibleDuration":0,"cleanDuration":0})");
}

TEST(PhonePolicySnapshot, DatesRoundTripInTheCodersForm) {
  const PhonePolicySnapshot pending{.phase = PhonePolicyPhase::confirmed,
                                    .visibleDuration = 9,
                                    .cleanDuration = 0,
                                    .streakStartedAt = 978307200.0 + 100.5,
                                    .lastPhoneSeenAt = 978307200.0 + 109.5,
                                    .penaltyUntil = 978307200.0 + 169.5};
  const Json json = toJson(pending);
  EXPECT_EQ(json["streakStartedAt"].get<double>(), 100.5);
  EXPECT_EQ(json["phase"], "confirmed");
  EXPECT_EQ(fromJson<PhonePolicySnapshot>(json), pending);
  EXPECT_THROW(decodeJsonText<PhonePolicySnapshot>(R"({"phase":"clear","visibleDuration":0})"), JsonError);
  EXPECT_THROW(decodeJsonText<PhonePolicySnapshot>(R"({"phase":"idle","visibleDuration":0,"cleanDuration":0})"),
               JsonError);
}

TEST(PresenceAutoPauseSnapshot, InitialValueIsZeroAndAbsent) {
  const auto& initial = PresenceAutoPauseSnapshot::initial();
  EXPECT_EQ(initial, (PresenceAutoPauseSnapshot{0, 0, std::nullopt, std::nullopt}));
  EXPECT_NE(initial, (PresenceAutoPauseSnapshot{0, 0, std::nullopt, 5.0}));
}

TEST(AttentionCalibration, StoredWithTheStoresCoder) {
  const AttentionCalibration calibration{.capturedAt = 978307200.0 + 750000000.25,
                                         .baselinePitchDegrees = -8.5,
                                         .baselineYawDegrees = 1.25,
                                         .baselineRollDegrees = 0,
                                         .baselineEyeMidY = std::nullopt};
  const std::string text = encodeJsonText(calibration);
  EXPECT_EQ(
      text,
      R"({"capturedAt":750000000.25,"baselinePitchDegrees":-8.5,"baselineYawDegrees":1.25,"baselineRollDegrees":0})");
  EXPECT_EQ(decodeJsonText<AttentionCalibration>(text), calibration);

  AttentionCalibration withEye = calibration;
  withEye.baselineEyeMidY = 0.42;
  EXPECT_EQ(decodeJsonText<AttentionCalibration>(encodeJsonText(withEye)), withEye);
  EXPECT_NE(withEye, calibration);
  EXPECT_THROW(decodeJsonText<AttentionCalibration>(R"({"capturedAt":"2024-01-01T00:00:00Z","baselinePitchDegrees":0,)"
                                                    R"("baselineYawDegrees":0,"baselineRollDegrees":0})"),
               JsonError);
  EXPECT_THROW(
      decodeJsonText<AttentionCalibration>(R"({"capturedAt":1,"baselinePitchDegrees":0,"baselineYawDegrees":0})"),
      JsonError);
}

TEST(StateEngineDecision, EqualityReachesIntoThePayload) {
  const StateEngineDecision decision{.state = SessionState::digitalDistraction,
                                     .reason = "distracting_app",
                                     .payload = {.rawState = "digital_distraction", .rawReason = "distracting_app"},
                                     .nextViolationCount = 1,
                                     .shouldWarn = true};
  StateEngineDecision other = decision;
  EXPECT_EQ(other, decision);
  other.payload.rawReason = "distracting_domain";
  EXPECT_NE(other, decision);
  other = decision;
  other.autoPauseReason = "auto_pause_away";
  EXPECT_NE(other, decision);
}

TEST(ActivityResolution, AbsentDiffersFromPresent) {
  ActivityResolution resolution;
  EXPECT_EQ(resolution, ActivityResolution{});
  resolution.effectiveClassification = RuleClassification::neutral;
  EXPECT_NE(resolution, ActivityResolution{});
}

}  // namespace
}  // namespace lanternmoss
