#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordinator/SegmentRebuild.hpp"

namespace lanternmoss {
namespace {

constexpr Date kStart = 1'800'000'000;
const std::string kArcade = "com.arcade.Game";
const std::string kEditor = "com.editor.Code";

// A camera-less strict session: the frontmost application alone decides.
struct Recording {
  FocusSessionRecord session = [] {
    FocusSessionRecord record;
    record.id = "S";
    record.startedAt = kStart;
    record.status = SessionStatus::running;
    record.scoringMode = FocusScoringMode::strict;
    record.sessionMode = FocusSessionMode::cameraLess;
    return record;
  }();
  std::vector<StateSegmentRecord> segments;
  std::vector<BucketEventRecord<FrontmostAppEventPayload>> apps;
  std::vector<BucketEventRecord<BrowserDomainEventPayload>> pages;
  std::vector<BucketEventRecord<CameraEventPayload>> cameras;
  std::vector<BucketEventRecord<IdleEventPayload>> idles;
  std::vector<RuleRecord> rules;

  void window(Date from, Date to) {
    StateSegmentRecord segment;
    segment.id = static_cast<std::int64_t>(segments.size()) + 1;
    segment.sessionID = "S";
    segment.startedAt = kStart + from;
    segment.endedAt = kStart + to;
    segments.push_back(segment);
  }
  void app(Date at, const std::string& bundleID) {
    BucketEventRecord<FrontmostAppEventPayload> event;
    event.id = static_cast<std::int64_t>(apps.size()) + 100;
    event.sessionID = "S";
    event.timestamp = kStart + at;
    event.payload.bundleID = bundleID;
    event.payload.appName = bundleID;
    event.payload.processID = static_cast<std::int32_t>(apps.size()) + 1;
    apps.insert(apps.begin(), event);  // the store gives them newest first
  }
  void page(Date at, const std::string& domain) {
    BucketEventRecord<BrowserDomainEventPayload> event;
    event.id = static_cast<std::int64_t>(pages.size()) + 200;
    event.sessionID = "S";
    event.timestamp = kStart + at;
    event.payload = {"Safari", domain, "https", std::nullopt};
    pages.insert(pages.begin(), event);
  }
  // Stored at each change of the away flag, with the idle time at that moment.
  void idle(Date at, bool afk) {
    BucketEventRecord<IdleEventPayload> event;
    event.id = static_cast<std::int64_t>(idles.size()) + 300;
    event.sessionID = "S";
    event.timestamp = kStart + at;
    event.payload = {afk, afk ? 60 : 0};
    idles.insert(idles.begin(), event);
  }
  void rule(const std::string& bundleID, RuleClassification classification) {
    rules.push_back({"rule." + bundleID, RuleKind::bundleID, RuleMatchType::exact, bundleID, classification, true});
  }

  std::vector<StateSegmentReplacement> rebuild() const {
    return rebuildSegmentsFromEvents(session, segments, rules, apps, pages, cameras, idles,
                                     LocaleContext::make("en_US", "UTC"), PhonePolicyEngine());
  }
};

// "state/reason from-to", times from the session's start.
std::vector<std::string> lines(const std::vector<StateSegmentReplacement>& timeline) {
  std::vector<std::string> out;
  for (const StateSegmentReplacement& segment : timeline)
    out.push_back(std::string(rawValue(segment.state)) + "/" + segment.reason + " " +
                  std::to_string(segment.startedAt - kStart) + "-" + std::to_string(segment.endedAt - kStart));
  return out;
}

TEST(SegmentRebuild, NoSegmentsGiveNoTimeline) {
  Recording recording;
  recording.app(0, kArcade);
  EXPECT_TRUE(recording.rebuild().empty());
}

TEST(SegmentRebuild, EachWindowIsJudgedByTheEventsCurrentAtItsStart) {
  Recording recording;
  recording.rule(kArcade, RuleClassification::productive);
  recording.rule(kEditor, RuleClassification::distracting);
  recording.window(0, 10);
  recording.window(10, 20);
  recording.window(20, 30);
  recording.app(0, kEditor);
  recording.app(10, kArcade);  // exactly at the window's start: used for it
  recording.app(25, kEditor);  // inside a window: only a later window would see it
  recording.app(40, kEditor);  // after the last window's start: never used
  EXPECT_EQ(lines(recording.rebuild()), (std::vector<std::string>{
                                            "digital_distraction/distracting_app 0.000000-10.000000",
                                            "focused/productive_match 10.000000-30.000000",
                                        }));
}

// An idle event is stored only when the away flag changes: the newest holds until the next,
// however long ago it was stored, also across a pause, and for windows that opened inside it
// (a window that raised itself, the desktop lost).
TEST(SegmentRebuild, AnIdleEventHoldsUntilTheNextOne) {
  Recording recording;
  recording.rule(kArcade, RuleClassification::distracting);
  recording.rule(kEditor, RuleClassification::productive);
  recording.app(0, kEditor);
  recording.idle(0, false);
  recording.idle(70, true);
  recording.app(130, kArcade);
  recording.app(160, "");
  recording.idle(400, false);
  recording.window(0, 70);
  recording.window(70, 130);
  recording.window(130, 160);
  recording.window(160, 200);  // paused at 200, resumed at 300
  recording.window(300, 400);
  recording.window(400, 410);
  EXPECT_EQ(lines(recording.rebuild()), (std::vector<std::string>{
                                            "focused/productive_match 0.000000-70.000000",
                                            "away/idle_afk 70.000000-130.000000",
                                            "away/idle_afk 130.000000-160.000000",
                                            "away/idle_afk 160.000000-200.000000",
                                            "away/idle_afk 300.000000-400.000000",
                                            "unknown/activity_missing 400.000000-410.000000",
                                        }));
}

// A running stretch's first segment begins at the stretch's start (a start, a resume), before
// the first decision, which came with the stretch's first activity input: it is judged there.
// Later windows, and a first window with no input inside, are judged at their start.
TEST(SegmentRebuild, AStretchsFirstWindowIsJudgedAtItsFirstActivityInput) {
  Recording recording;
  recording.rule(kArcade, RuleClassification::distracting);
  recording.rule(kEditor, RuleClassification::productive);
  recording.app(0.4, kEditor);
  recording.window(0, 10);
  recording.app(10, kArcade);
  recording.window(10, 20);
  recording.app(30.7, kEditor);  // the first input after the resume at 30
  recording.window(30, 40);
  recording.app(40, kArcade);  // at the end of the window it closed: not inside it
  recording.window(40, 50);
  recording.window(60, 70);  // resumed at 60 with nothing new
  EXPECT_EQ(lines(recording.rebuild()), (std::vector<std::string>{
                                            "focused/productive_match 0.000000-10.000000",
                                            "digital_distraction/distracting_app 10.000000-20.000000",
                                            "focused/productive_match 30.000000-40.000000",
                                            "digital_distraction/distracting_app 40.000000-50.000000",
                                            "digital_distraction/distracting_app 60.000000-70.000000",
                                        }));
}

TEST(SegmentRebuild, OnlyTouchingWindowsWithTheSameActivityAreJoined) {
  Recording recording;
  recording.rule(kArcade, RuleClassification::productive);
  recording.app(0, kArcade);
  recording.window(0, 10);
  recording.window(10.0009, 20);  // touching: less than a millisecond apart
  recording.window(20.0011, 30);  // a millisecond or more apart: kept apart
  recording.app(30, kEditor);
  recording.window(30, 40);  // another application, though just as productive
  recording.rule(kEditor, RuleClassification::productive);
  const std::vector<StateSegmentReplacement> timeline = recording.rebuild();
  ASSERT_EQ(lines(timeline), (std::vector<std::string>{
                                 "focused/productive_match 0.000000-20.000000",
                                 "focused/productive_match 20.001100-30.000000",
                                 "focused/productive_match 30.000000-40.000000",
                             }));
  // The joined segment keeps the first window's payload.
  EXPECT_EQ(timeline[0].payload.app->matchValue, kArcade);
  EXPECT_EQ(timeline[2].payload.app->matchValue, kEditor);
}

// The desktop stopped telling what was in front: from the event that names no application on,
// neither the application before it nor the browser's page counts, as they did not live.
TEST(SegmentRebuild, AfterAnEventThatNamesNoApplicationNeitherTheApplicationNorThePageCounts) {
  Recording recording;
  recording.rules.push_back(
      {"rule.games", RuleKind::domain, RuleMatchType::exact, "games.example", RuleClassification::distracting, true});
  recording.app(0, "com.apple.Safari");
  recording.page(0, "games.example");
  recording.app(10, "");
  recording.app(20, "com.apple.Safari");
  recording.window(0, 10);
  recording.window(10, 20);
  recording.window(20, 30);
  EXPECT_EQ(lines(recording.rebuild()), (std::vector<std::string>{
                                            "digital_distraction/distracting_domain 0.000000-10.000000",
                                            "unknown/activity_missing 10.000000-20.000000",
                                            "digital_distraction/distracting_domain 20.000000-30.000000",
                                        }));
}

TEST(SegmentRebuild, AWindowRecordedWhilePausedIsJudgedAsRunning) {
  Recording recording;
  recording.session.status = SessionStatus::paused;
  recording.session.lastPauseReason = "manual";
  recording.rule(kArcade, RuleClassification::distracting);
  recording.app(0, kArcade);
  recording.window(0, 10);
  EXPECT_EQ(lines(recording.rebuild()),
            (std::vector<std::string>{"digital_distraction/distracting_app 0.000000-10.000000"}));
}

TEST(SegmentRebuild, TheCameraCountsOnlyWhenTheSessionTracksIt) {
  Recording recording;
  recording.rule(kEditor, RuleClassification::productive);
  recording.app(0, kEditor);
  BucketEventRecord<CameraEventPayload> nobody;
  nobody.id = 7;
  nobody.timestamp = kStart + 100;
  nobody.payload.person = false;
  nobody.payload.health = CameraHealth::ok;
  recording.cameras = {nobody};
  recording.window(100, 110);
  EXPECT_EQ(lines(recording.rebuild()), (std::vector<std::string>{"focused/productive_match 100.000000-110.000000"}));

  recording.session.cameraTrackingEnabled = true;
  EXPECT_EQ(lines(recording.rebuild()), (std::vector<std::string>{"away/person_missing 100.000000-110.000000"}));
}

TEST(SegmentRebuild, AppendingJoinsOnlyAnEqualTouchingNeighbour) {
  std::vector<StateSegmentReplacement> list;
  StateSegmentReplacement first{SessionState::neutral, 0, 10, "neutral_match", {}};
  first.payload.sourceLabel = "Notes";
  first.payload.rawReason = "first";
  appendSegmentReplacement(first, list);
  StateSegmentReplacement second = first;
  second.startedAt = 10;
  second.endedAt = 15;
  second.payload.rawReason = "second";  // outside the activity signature
  appendSegmentReplacement(second, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].endedAt, 15);
  EXPECT_EQ(list[0].payload.rawReason, "first");

  StateSegmentReplacement otherSource = second;
  otherSource.startedAt = 15;
  otherSource.endedAt = 20;
  otherSource.payload.sourceLabel = "Mail";
  appendSegmentReplacement(otherSource, list);
  StateSegmentReplacement otherReason = otherSource;
  otherReason.startedAt = 20;
  otherReason.endedAt = 25;
  otherReason.reason = "strict_requires_productive_match";
  appendSegmentReplacement(otherReason, list);
  EXPECT_EQ(list.size(), 3u);
}

}  // namespace
}  // namespace lanternmoss
