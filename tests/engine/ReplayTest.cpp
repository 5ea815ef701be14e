// Drives a scripted stream of inputs down the whole decision road of a live session: store
// the raw event, overlay and resolve the rules, run the phone policy over the recent camera
// events, evaluate, and record the decision as state segments in a real database file.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/EngineConstants.hpp"
#include "engine/PhonePolicyEngine.hpp"
#include "engine/RuleResolution.hpp"
#include "engine/StateEngine.hpp"
#include "storage/BucketStore.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

constexpr Date kReplayStart = 1'750'000'000;

// The coordinator's side of the road, reduced to what the engines need.
class ReplaySession {
 public:
  explicit ReplaySession(const std::filesystem::path& databasePath) : store_(databasePath.string(), clock_) {
    session_ =
        store_
            .createSession(SamplingMode::standard, "Write the report", false, FocusScoringMode::strict,
                           FocusSessionMode::screenFocus, true, true, SessionOrigin::manual, "manual", kReplayStart)
            .session;
  }

  const std::string& sessionID() const { return session_.id; }
  BucketStore& store() { return store_; }
  const std::vector<double>& warnings() const { return warnings_; }

  void frontmost(double at, const std::string& bundleID, const std::string& name) {
    append(BucketID::rawFrontmostApp, at, FrontmostAppEventPayload{bundleID, name, 4242, std::nullopt});
  }
  void page(double at, const std::string& domain) {
    append(BucketID::rawBrowserDomain, at, BrowserDomainEventPayload{"Safari", domain, "https", std::nullopt});
  }
  void idle(double at, bool afk) { append(BucketID::rawIdle, at, IdleEventPayload{afk, afk ? 90 : 1}); }
  void camera(double at, bool person, bool phone = false) {
    CameraEventPayload sample;
    sample.person = person;
    sample.phone = phone;
    sample.personConf = person ? 0.92 : 0.05;
    sample.phoneConf = phone ? 0.81 : 0.02;
    sample.health = CameraHealth::ok;
    sample.samplingMode = SamplingMode::standard;
    append(BucketID::rawCamera, at, sample);
  }
  void pause(double at, const std::string& reason) {
    session_ = store_.pauseSession(session_.id, reason, kReplayStart + at).session;
    evaluate(kReplayStart + at);
  }
  void resume(double at) {
    session_ = store_.resumeSession(session_.id, kReplayStart + at, "manual").session;
    evaluate(kReplayStart + at);
  }

 private:
  template <class Payload>
  void append(BucketID bucket, double at, const Payload& payload) {
    store_.appendEvent(bucket, session_.id, kReplayStart + at, payload);
    evaluate(kReplayStart + at);
  }

  template <class Payload>
  std::optional<BucketEventRecord<Payload>> latest(BucketID bucket) {
    std::vector<BucketEventRecord<Payload>> events =
        store_.bucketEvents<Payload>(bucket, session_.id, true, std::nullopt);
    if (events.empty()) return std::nullopt;
    return events.front();
  }

  template <class Payload>
  static std::optional<Payload> payloadOf(const std::optional<BucketEventRecord<Payload>>& event) {
    return event ? std::optional(event->payload) : std::nullopt;
  }

  void evaluate(Date now) {
    StateEngineInput input;
    input.now = now;
    input.session = session_;
    input.cameraHistory = store_.bucketEvents<CameraEventPayload>(BucketID::rawCamera, session_.id, false,
                                                                  static_cast<int>(kRecentCameraSampleLimit));
    input.camera = latest<CameraEventPayload>(BucketID::rawCamera);
    input.frontmostApp = latest<FrontmostAppEventPayload>(BucketID::rawFrontmostApp);
    input.browserDomain = latest<BrowserDomainEventPayload>(BucketID::rawBrowserDomain);
    input.idle = latest<IdleEventPayload>(BucketID::rawIdle);
    input.violationCount = violationCount_;
    input.scoringMode = session_.scoringMode;
    const std::vector<RuleRecord> rules = applySessionModeOverlays(store_.allRules(), session_.sessionMode);
    input.activityResolution =
        resolveActivity(payloadOf(input.frontmostApp), payloadOf(input.browserDomain), rules, locale_);
    input.phonePolicy = PhonePolicyEngine().evaluate(now, input.cameraHistory);

    const std::optional<StateEngineDecision> decision = StateEngine::evaluate(input);
    ASSERT_TRUE(decision.has_value());
    violationCount_ = decision->nextViolationCount;
    if (decision->shouldWarn) warnings_.push_back(now - kReplayStart);
    store_.recordDerivedState(session_.id, decision->state, decision->reason, decision->payload, now);
  }

  test::FakeClock clock_;
  BucketStore store_;
  FocusSessionRecord session_;
  LocaleContext locale_ = LocaleContext::make("en_US", "UTC");
  std::int64_t violationCount_ = 0;
  std::vector<double> warnings_;
};

struct ExpectedSegment {
  std::string state;
  std::string reason;
  double start;  // seconds after the session's start
  double end;
};

TEST(DecisionReplay, ScriptedStreamBecomesStateSegments) {
  test::TemporaryFolder folder;
  const std::filesystem::path databasePath = folder.path() / "Lanternmoss.sqlite";
  std::string sessionID;
  {
    ReplaySession replay(databasePath);
    sessionID = replay.sessionID();
    replay.frontmost(1, "com.microsoft.VSCode", "Code");  // no camera sample yet
    replay.camera(3, true);
    replay.camera(6, true);
    replay.frontmost(9, "com.apple.Safari", "Safari");
    replay.page(9.5, std::string(kOverlayMessagingDomain));  // neutral by the screen-focus overlay
    replay.page(10, "www.youtube.com");
    replay.camera(12, true);
    replay.camera(13, true, true);  // phone pending
    replay.camera(16, true, true);  // confirmed, penalty until 23
    replay.camera(19, true);
    replay.camera(22, true);
    replay.camera(25, true);  // recovered and past the penalty
    replay.frontmost(26, "com.microsoft.VSCode", "Code");
    replay.camera(28, false);  // smoothed over by the sample at 25
    replay.camera(31, false);  // 6 s without a person
    replay.camera(34, true);
    replay.pause(40, "manual");
    replay.resume(45);  // the newest camera sample is 11 s old
    replay.camera(46, true);
    replay.idle(50, true);  // not consulted while the camera sees the person
    replay.idle(60, true);  // the camera went stale
    EXPECT_EQ(replay.warnings(), (std::vector<double>{10, 13, 25}));
  }

  const std::vector<ExpectedSegment> expected = {
      {"unknown", "camera_warmup", 1, 3},
      {"focused", "productive_match", 3, 9},
      {"neutral", "neutral_match", 9, 9.5},
      {"neutral", "neutral_match", 9.5, 10},
      {"digital_distraction", "distracting_domain", 10, 13},
      {"phone_distraction", "phone_visible", 13, 25},
      {"digital_distraction", "distracting_domain", 25, 26},
      {"focused", "productive_match", 26, 31},
      {"away", "person_missing", 31, 34},
      {"focused", "productive_match", 34, 40},
      {"unknown", "manual", 40, 45},
      {"unknown", "camera_stale", 45, 46},
      {"focused", "productive_match", 46, 60},
      {"away", "idle_afk", 60, 60},
  };

  // Read back by the sqlite3 tool, independently of the store.
  const Json rows = test::sqlite3ToolRows(
      databasePath, "SELECT state, reason, started_at - " + std::to_string(static_cast<long long>(kReplayStart)) +
                        " AS start, ended_at - " + std::to_string(static_cast<long long>(kReplayStart)) +
                        " AS end, payload_json FROM state_segments WHERE session_id = '" + sessionID +
                        "' ORDER BY started_at, id;");
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    SCOPED_TRACE("segment " + std::to_string(index));
    EXPECT_EQ(rows[index]["state"], expected[index].state);
    EXPECT_EQ(rows[index]["reason"], expected[index].reason);
    EXPECT_DOUBLE_EQ(rows[index]["start"].get<double>(), expected[index].start);
    EXPECT_DOUBLE_EQ(rows[index]["end"].get<double>(), expected[index].end);
  }

  // The evidence travels with each segment.
  const Json phone = parseJson(rows[5]["payload_json"].get<std::string>());
  EXPECT_EQ(phone["sourceLabel"], "Phone visible");
  EXPECT_EQ(phone["rawReason"], "phone_visible");
  EXPECT_EQ(phone["domain"]["label"], "www.youtube.com");
  EXPECT_EQ(phone["domain"]["classification"], "distracting");
  EXPECT_EQ(phone["domain"]["matchValue"], "www.youtube.com");
  EXPECT_EQ(phone["app"]["classification"], "neutral");
  EXPECT_EQ(phone["camera"]["phone"], false);  // the last sample the segment grew with was clean

  const Json messaging = parseJson(rows[3]["payload_json"].get<std::string>());
  EXPECT_EQ(messaging["domain"]["classification"], "neutral");
  EXPECT_EQ(messaging["sourceLabel"], std::string(kOverlayMessagingDomain));

  const Json smoothed = parseJson(rows[7]["payload_json"].get<std::string>());
  EXPECT_FALSE(smoothed.contains("domain"));  // the browser's domain does not follow a non-browser
  EXPECT_EQ(smoothed["camera"]["person"], true);

  // The store reads back the same timeline after reopening the file.
  const test::FakeClock clock;
  BucketStore reopened(databasePath.string(), clock);
  const std::vector<StateSegmentRecord> segments = reopened.stateSegments(sessionID);
  ASSERT_EQ(segments.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(rawValue(segments[index].state), expected[index].state);
    EXPECT_EQ(segments[index].reason, expected[index].reason);
  }
  EXPECT_EQ(segments[8].payload.rawState, "away");
  EXPECT_EQ(segments[10].payload.rawState, std::nullopt);
}

}  // namespace
}  // namespace lanternmoss
