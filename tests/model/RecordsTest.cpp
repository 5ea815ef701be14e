#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "model/Json.hpp"
#include "model/Records.hpp"
#include "model/Utf8.hpp"

namespace lanternmoss {
namespace {

// 2024-05-01 09:30:00.25 UTC
constexpr Date kStart = 1714555800.25;

FocusSessionRecord runningSession() {
  return {
      .id = "8F14E45F-CEA1-4E5B-9A3C-2D1B0E6F7A89",
      .startedAt = kStart,
      .status = SessionStatus::running,
      .sessionOrigin = SessionOrigin::autoLogin,
      .samplingMode = SamplingMode::batterySaver,
      .createdAt = kStart,
      .updatedAt = kStart + 12.5,
      .requiresAttentionForFocus = true,
      .scoringMode = FocusScoringMode::strict,
      .sessionMode = FocusSessionMode::strictAccountability,
      .cameraTrackingEnabled = true,
      .phoneDetectionEnabled = true,
  };
}

Json withKey(Json object, const std::string& key, Json value) {
  object[key] = std::move(value);
  return object;
}

Json withoutKey(Json object, const std::string& key) {
  object.erase(key);
  return object;
}

std::string errorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const JsonError& error) {
    return error.what();
  }
  return "<no error>";
}

TEST(FocusSessionRecordJson, RunningSessionLeavesAbsentFieldsOut) {
  const FocusSessionRecord session = runningSession();
  const std::string text = encodeJsonText(session);
  const Json json = parseJson(text);
  for (const char* key : {"endedAt", "goalText", "lastPauseReason"}) EXPECT_FALSE(json.contains(key)) << key;
  EXPECT_EQ(text.find("null"), std::string::npos);
  EXPECT_EQ(json.size(), 12u);
  // The store's coder: dates in seconds since 2001, with fraction.
  EXPECT_EQ(json["startedAt"].get<double>(), kStart - 978307200.0);
  EXPECT_EQ(json["sessionOrigin"], "auto_login");
  EXPECT_EQ(json["samplingMode"], "battery_saver");

  const auto read = decodeJsonText<FocusSessionRecord>(text);
  EXPECT_EQ(read, session);
  EXPECT_FALSE(read.endedAt);
  EXPECT_FALSE(read.goalText);
  EXPECT_FALSE(read.lastPauseReason);
}

TEST(FocusSessionRecordJson, StoppedSessionRoundTripsInEveryDateForm) {
  FocusSessionRecord session = runningSession();
  session.status = SessionStatus::stopped;
  session.endedAt = kStart + 3600;
  session.goalText = "Chapter 4 \u2014 \"limits\" / proofs";
  for (JsonDateForm form :
       {JsonDateForm::referenceSeconds, JsonDateForm::unixSeconds, JsonDateForm::iso8601Fractional}) {
    const JsonCoding coding{.dates = form};
    EXPECT_EQ(decodeJsonText<FocusSessionRecord>(encodeJsonText(session, coding), coding), session);
  }
}

TEST(FocusSessionRecordJson, EveryRequiredKeyMustBePresentAndNotNull) {
  const Json json = toJson(runningSession());
  for (const char* key :
       {"id", "startedAt", "status", "sessionOrigin", "samplingMode", "createdAt", "updatedAt",
        "requiresAttentionForFocus", "scoringMode", "sessionMode", "cameraTrackingEnabled", "phoneDetectionEnabled"}) {
    EXPECT_THROW(fromJson<FocusSessionRecord>(withoutKey(json, key)), JsonError) << key;
    EXPECT_THROW(fromJson<FocusSessionRecord>(withKey(json, key, nullptr)), JsonError) << key;
  }
  for (const char* key : {"endedAt", "goalText", "lastPauseReason"})
    EXPECT_FALSE(fromJson<FocusSessionRecord>(withKey(json, key, nullptr)).endedAt) << key;
}

TEST(FocusSessionRecordJson, WrongTypesFailTheWholeRecord) {
  const Json json = toJson(runningSession());
  struct Case {
    const char* key;
    Json value;
  };
  const Case cases[] = {
      {"phoneDetectionEnabled", 1},
      {"cameraTrackingEnabled", "true"},
      {"startedAt", "2024-05-01"},
      {"id", 42},
      {"goalText", 7},
      {"endedAt", false},
      {"status", "Running"},
      {"scoringMode", "lenient"},
      {"sessionOrigin", Json::object()},
      {"lastPauseReason", Json::array()},
  };
  for (const Case& c : cases)
    EXPECT_THROW(fromJson<FocusSessionRecord>(withKey(json, c.key, c.value)), JsonError) << c.key;
}

TEST(FocusSessionRecordJson, LegacySessionModeReadsAsMixedStudy) {
  const Json json = withKey(toJson(runningSession()), "sessionMode", "offscreen_study");
  const auto session = fromJson<FocusSessionRecord>(json);
  EXPECT_EQ(session.sessionMode, FocusSessionMode::mixedStudy);
  EXPECT_EQ(toJson(session)["sessionMode"], "mixed_study");

  const Json bad = withKey(json, "sessionMode", "Mixed_Study");
  EXPECT_EQ(errorOf([&] { fromJson<FocusSessionRecord>(bad); }), "Unsupported session mode: Mixed_Study");
}

TEST(FocusSessionRecordJson, UnknownKeysAreIgnored) {
  const Json json = withKey(toJson(runningSession()), "futureField", Json::object({{"x", 1}}));
  EXPECT_EQ(fromJson<FocusSessionRecord>(json), runningSession());
}

TEST(RecordEquality, EveryFieldCounts) {
  FocusSessionRecord later = runningSession();
  later.updatedAt += 1;
  EXPECT_NE(later, runningSession());
  FocusSessionRecord withGoal = runningSession();
  withGoal.goalText = "";
  EXPECT_NE(withGoal, runningSession());  // present-but-empty is not absent

  EXPECT_NE((RuleTarget{RuleKind::bundleID, "com.apple.Safari", "Safari"}),
            (RuleTarget{RuleKind::bundleID, "com.apple.Safari", "Safari Browser"}));
  EXPECT_EQ((RuleTarget{RuleKind::domain, "x.com", "X"}), (RuleTarget{RuleKind::domain, "x.com", "X"}));

  const StateSegmentRecord segment{
      .id = 7, .sessionID = "S", .state = SessionState::away, .startedAt = 10, .endedAt = 20};
  StateSegmentRecord extended = segment;
  extended.endedAt = 25;
  EXPECT_NE(segment, extended);
  StateSegmentRecord otherSource = segment;
  otherSource.payload.sourceLabel = "Xcode";
  EXPECT_NE(segment, otherSource);

  const RuleRecord rule{.id = "catalog.x", .kind = RuleKind::domain, .matchValue = "x.com", .enabled = true};
  RuleRecord disabled = rule;
  disabled.enabled = false;
  EXPECT_NE(rule, disabled);
}

TEST(StateSegmentRecordJson, RoundTripsWithItsNestedPayload) {
  const StateSegmentRecord segment{
      .id = std::numeric_limits<std::int64_t>::max(),
      .sessionID = "S1",
      .state = SessionState::digitalDistraction,
      .startedAt = kStart,
      .endedAt = kStart + 30.125,
      .reason = "distracting_domain",
      .payload = {.domain = ActivityClassificationSnapshot{"youtube.com", "distracting", "youtube.com"},
                  .rawState = "digital_distraction",
                  .sourceLabel = "youtube.com"},
  };
  const Json json = toJson(segment);
  EXPECT_TRUE(json["payload"].is_object());
  EXPECT_EQ(fromJson<StateSegmentRecord>(json), segment);
  EXPECT_THROW(fromJson<StateSegmentRecord>(withoutKey(json, "payload")), JsonError);
  EXPECT_THROW(fromJson<StateSegmentRecord>(withKey(json, "id", 1.5)), JsonError);
}

TEST(RuleRecordJson, RoundTripAndStrictVocabulary) {
  const RuleRecord rule{.id = "overlay.mixed.notes",
                        .kind = RuleKind::appFamily,
                        .matchType = RuleMatchType::suffix,
                        .matchValue = "Notes",
                        .classification = RuleClassification::productive,
                        .enabled = false};
  const Json json = toJson(rule);
  EXPECT_EQ(writeJson(json),
            R"({"id":"overlay.mixed.notes","kind":"app_family","matchType":"suffix","matchValue":"Notes",)"
            R"("classification":"productive","enabled":false})");
  EXPECT_EQ(fromJson<RuleRecord>(json), rule);
  EXPECT_THROW(fromJson<RuleRecord>(withKey(json, "kind", "bundleID")), JsonError);
  EXPECT_THROW(fromJson<RuleRecord>(withKey(json, "enabled", 0)), JsonError);
  EXPECT_THROW(fromJson<RuleRecord>(withoutKey(json, "matchType")), JsonError);
}

TEST(SessionEventPayloadJson, LaterEventsHoldOnlyTheirThreeKeys) {
  for (SessionLifecycleEvent event :
       {SessionLifecycleEvent::pause, SessionLifecycleEvent::resume, SessionLifecycleEvent::stop}) {
    const SessionEventPayload payload{.event = event, .reason = "manual", .samplingMode = SamplingMode::standard};
    const std::string text = encodeJsonText(payload);
    EXPECT_EQ(text,
              R"({"event":")" + std::string(rawValue(event)) + R"(","reason":"manual","samplingMode":"standard"})");
    const auto read = decodeJsonText<SessionEventPayload>(text);
    EXPECT_EQ(read.event, event);
    EXPECT_FALSE(read.goalText || read.requiresAttentionForFocus || read.scoringMode || read.sessionMode ||
                 read.cameraTrackingEnabled || read.phoneDetectionEnabled);
  }
}

TEST(SessionEventPayloadJson, StartEventCarriesTheSessionSettings) {
  const SessionEventPayload start{.event = SessionLifecycleEvent::start,
                                  .reason = "manual",
                                  .samplingMode = SamplingMode::balanced,
                                  .goalText = "Essay",
                                  .requiresAttentionForFocus = false,
                                  .scoringMode = FocusScoringMode::permissive,
                                  .sessionMode = FocusSessionMode::cameraLess,
                                  .cameraTrackingEnabled = false,
                                  .phoneDetectionEnabled = false};
  const Json json = toJson(start);
  EXPECT_EQ(json.size(), 9u);
  EXPECT_EQ(json["requiresAttentionForFocus"], false);  // false is recorded, not left out
  const auto read = fromJson<SessionEventPayload>(json);
  EXPECT_EQ(read.requiresAttentionForFocus, false);
  EXPECT_EQ(read.sessionMode, FocusSessionMode::cameraLess);
  EXPECT_EQ(fromJson<SessionEventPayload>(withKey(json, "sessionMode", "offscreen_study")).sessionMode,
            FocusSessionMode::mixedStudy);
  EXPECT_THROW(fromJson<SessionEventPayload>(withKey(json, "cameraTrackingEnabled", "no")), JsonError);
  EXPECT_THROW(fromJson<SessionEventPayload>(withKey(json, "event", "begin")), JsonError);
}

TEST(FrontmostAppEventPayloadJson, ProcessIdentifierMustFitThirtyTwoBits) {
  const Json base = parseJson(R"({"bundleID":"com.apple.dt.Xcode","appName":"Xcode","processID":0})");
  struct Case {
    Json processID;
    bool reads;
  };
  const Case cases[] = {{2147483647, true},     {-2147483648LL, true}, {2147483648LL, false},
                        {-2147483649LL, false}, {12.5, false},         {"123", false}};
  for (const Case& c : cases) {
    const Json json = withKey(base, "processID", c.processID);
    if (c.reads)
      EXPECT_EQ(fromJson<FrontmostAppEventPayload>(json).processID, c.processID.get<std::int64_t>());
    else
      EXPECT_THROW(fromJson<FrontmostAppEventPayload>(json), JsonError) << c.processID.dump();
  }
  const auto read = fromJson<FrontmostAppEventPayload>(base);
  EXPECT_FALSE(read.windowTitle);
  EXPECT_EQ(writeJson(toJson(read)), R"({"bundleID":"com.apple.dt.Xcode","appName":"Xcode","processID":0})");
}

TEST(FrontmostAppEventPayloadJson, BrokenUtf8InWindowTitleIsRepairedNotFatal) {
  const FrontmostAppEventPayload payload{.bundleID = "org.gnome.Terminal",
                                         .appName = "Terminal",
                                         .processID = 4242,
                                         .windowTitle = "build \xC3( log\xE2\x82"};
  const std::string text = encodeJsonText(payload);
  EXPECT_TRUE(isValidUtf8(text));
  const auto read = decodeJsonText<FrontmostAppEventPayload>(text);
  ASSERT_TRUE(read.windowTitle);
  EXPECT_TRUE(isValidUtf8(*read.windowTitle));
  EXPECT_EQ(read.windowTitle->rfind("build \uFFFD( log\uFFFD", 0), 0u);
  EXPECT_EQ(encodeJsonText(read), text);
}

TEST(BrowserDomainEventPayloadJson, RoundTripWithAndWithoutTitle) {
  BrowserDomainEventPayload payload{.browser = "Chrome", .domain = "docs.example.org", .urlScheme = "https"};
  EXPECT_EQ(encodeJsonText(payload), R"({"browser":"Chrome","domain":"docs.example.org","urlScheme":"https"})");
  payload.pageTitle = "Notes / Week 3";
  const auto read = decodeJsonText<BrowserDomainEventPayload>(encodeJsonText(payload));
  EXPECT_EQ(read.pageTitle, "Notes / Week 3");
  EXPECT_EQ(read.domain, "docs.example.org");
  EXPECT_THROW(decodeJsonText<BrowserDomainEventPayload>(R"({"browser":"Chrome","domain":"a.b"})"), JsonError);
}

TEST(IdleEventPayloadJson, IdleSecondsIsAWholeNumber) {
  EXPECT_EQ(encodeJsonText(IdleEventPayload{.afk = true, .idleSeconds = 61}), R"({"afk":true,"idleSeconds":61})");
  EXPECT_EQ(decodeJsonText<IdleEventPayload>(R"({"afk":false,"idleSeconds":9223372036854775807})").idleSeconds,
            std::numeric_limits<std::int64_t>::max());
  for (const char* text : {R"({"afk":false,"idleSeconds":1.5})", R"({"afk":false,"idleSeconds":9223372036854775808})",
                           R"({"afk":false,"idleSeconds":9.223372036854775808e18})", R"({"afk":0,"idleSeconds":1})",
                           R"({"idleSeconds":1})", R"({"afk":true,"idleSeconds":null})"})
    EXPECT_THROW(decodeJsonText<IdleEventPayload>(text), JsonError) << text;
}

constexpr const char* kCameraMinimal =
    R"({"person":true,"phone":false,"personConf":0.91,"phoneConf":0.02,"health":"ok","samplingMode":"balanced"})";

TEST(CameraEventPayloadJson, MissingStudyMaterialReadsAsNotVisible) {
  for (const Json& json :
       {parseJson(kCameraMinimal), withKey(withKey(parseJson(kCameraMinimal), "studyMaterialVisible", nullptr),
                                           "studyMaterialConfidence", nullptr)}) {
    const auto sample = fromJson<CameraEventPayload>(json);
    EXPECT_FALSE(sample.studyMaterialVisible);
    EXPECT_EQ(sample.studyMaterialConfidence, 0);
    EXPECT_FALSE(sample.studyMaterialKind);
    EXPECT_FALSE(sample.headPose || sample.headPoseConf || sample.displayAttention || sample.displayAttentionConf ||
                 sample.attentionMode || sample.attentionEvidence);
    EXPECT_EQ(sample.personConf, 0.91);
    EXPECT_EQ(sample.samplingMode, SamplingMode::balanced);
  }
  EXPECT_THROW(fromJson<CameraEventPayload>(withKey(parseJson(kCameraMinimal), "studyMaterialVisible", "false")),
               JsonError);
  EXPECT_THROW(fromJson<CameraEventPayload>(withoutKey(parseJson(kCameraMinimal), "personConf")), JsonError);
}

TEST(CameraEventPayloadJson, WritesEveryNonOptionalFieldAndRoundTrips) {
  const CameraEventPayload minimal = fromJson<CameraEventPayload>(parseJson(kCameraMinimal));
  EXPECT_EQ(writeJson(toJson(minimal)),
            R"({"person":true,"phone":false,"studyMaterialVisible":false,"studyMaterialConfidence":0,)"
            R"("personConf":0.91,"phoneConf":0.02,"health":"ok","samplingMode":"balanced"})");

  const CameraEventPayload full{.person = true,
                                .phone = true,
                                .studyMaterialVisible = true,
                                .studyMaterialConfidence = 0.4,
                                .studyMaterialKind = StudyMaterialKind::notes,
                                .personConf = 0.99,
                                .phoneConf = 0.87,
                                .health = CameraHealth::confidenceLow,
                                .samplingMode = SamplingMode::standard,
                                .headPose = HeadPose::turnedAway,
                                .headPoseConf = 0.5,
                                .displayAttention = DisplayAttention::onDisplay,
                                .displayAttentionConf = 0.75,
                                .attentionMode = AttentionMode::calibrated,
                                .attentionEvidence = "pitch=-12.5 yaw=3"};
  const Json json = toJson(full);
  EXPECT_EQ(json.size(), 15u);
  const auto read = fromJson<CameraEventPayload>(json);
  EXPECT_EQ(writeJson(toJson(read)), writeJson(json));
  EXPECT_EQ(read.headPose, HeadPose::turnedAway);
  EXPECT_EQ(read.displayAttentionConf, 0.75);
  EXPECT_EQ(read.attentionMode, AttentionMode::calibrated);
}

TEST(CameraEventPayloadJson, ReadsKeysInOrderAndStopsAtTheFirstFailure) {
  // `person` is missing and `health` is unknown: the error is about `person`.
  const Json json = withKey(withoutKey(parseJson(kCameraMinimal), "person"), "health", "broken");
  EXPECT_NE(errorOf([&] { fromJson<CameraEventPayload>(json); }).find("person"), std::string::npos);
  // `personConf` wrong, `samplingMode` unknown: `personConf` comes first.
  const Json json2 = withKey(withKey(parseJson(kCameraMinimal), "personConf", "high"), "samplingMode", "turbo");
  EXPECT_NE(errorOf([&] { fromJson<CameraEventPayload>(json2); }).find("personConf"), std::string::npos);
  for (const char* key : {"headPose", "displayAttention", "attentionMode", "studyMaterialKind"})
    EXPECT_THROW(fromJson<CameraEventPayload>(withKey(parseJson(kCameraMinimal), key, "sideways")), JsonError) << key;
  EXPECT_THROW(fromJson<CameraEventPayload>(withKey(parseJson(kCameraMinimal), "headPoseConf", "0.5")), JsonError);
}

TEST(CameraEventPayloadJson, NonFiniteConfidenceCannotBeWritten) {
  CameraEventPayload sample = fromJson<CameraEventPayload>(parseJson(kCameraMinimal));
  sample.personConf = std::nan("");
  EXPECT_THROW(encodeJsonText(sample), JsonError);
  sample.personConf = 1;
  sample.headPoseConf = std::numeric_limits<double>::infinity();
  EXPECT_THROW(encodeJsonText(sample), JsonError);
}

TEST(CameraEventPayloadJson, ExtraKeysAreIgnored) {
  const auto sample = fromJson<CameraEventPayload>(withKey(parseJson(kCameraMinimal), "faceCount", 2));
  EXPECT_EQ(writeJson(toJson(sample)).find("faceCount"), std::string::npos);
}

TEST(BucketEventRecord, EachPayloadBelongsToItsBucket) {
  EXPECT_EQ(BucketEventRecord<CameraEventPayload>{}.bucketID, BucketID::rawCamera);
  EXPECT_EQ(BucketEventRecord<FrontmostAppEventPayload>{}.bucketID, BucketID::rawFrontmostApp);
  EXPECT_EQ(BucketEventRecord<BrowserDomainEventPayload>{}.bucketID, BucketID::rawBrowserDomain);
  EXPECT_EQ(BucketEventRecord<IdleEventPayload>{}.bucketID, BucketID::rawIdle);
  EXPECT_EQ(BucketEventRecord<SessionEventPayload>{}.bucketID, BucketID::rawSession);
}

}  // namespace
}  // namespace lanternmoss
