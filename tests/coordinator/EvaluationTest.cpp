// The live evaluation, the automatic resume and the rebuild after a rule change, through the
// real coordinator on a real file.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "coordinator/SegmentRebuild.hpp"
#include "model/SegmentTimelineChange.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/coordinator/LiveInputs.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

constexpr std::string_view kWorkApp = "com.example.Work";
constexpr std::string_view kGameApp = "com.example.Game";
constexpr std::string_view kChrome = "com.google.Chrome";

RuleRecord appRule(std::string_view bundleID, RuleClassification classification) {
  return {"RULE-" + std::string(bundleID), RuleKind::bundleID, RuleMatchType::exact,
          std::string(bundleID),           classification,     true};
}
RuleRecord domainRule(std::string_view domain, RuleClassification classification) {
  return {"RULE-" + std::string(domain), RuleKind::domain, RuleMatchType::exact,
          std::string(domain),           classification,   true};
}

// A launched coordinator whose rules know a game (distracting), a work app (productive) and a
// games site (distracting).
struct RuledIntake : Intake {
  RuledIntake() {
    for (const RuleRecord& rule :
         {appRule(kGameApp, RuleClassification::distracting), appRule(kWorkApp, RuleClassification::productive),
          domainRule("games.example", RuleClassification::distracting)})
      EXPECT_TRUE(coordinator.saveRule(rule));
  }
  const std::string& sessionID() const { return coordinator.live.currentSession.get()->id; }
  std::vector<StateSegmentRecord> storedSegments() const { return coordinator.store().stateSegments(sessionID()); }
  void camera(bool person, bool phone = false) {
    CameraInferenceSnapshot snapshot;
    snapshot.sampledAt = harness.clock().now();
    snapshot.person = person;
    snapshot.personConfidence = person ? 0.9 : 0.1;
    snapshot.phone = phone;
    snapshot.phoneConfidence = phone ? 0.8 : 0;
    coordinator.applyCameraInferenceSnapshot(snapshot);
  }
};

std::string stateReason(const StateSegmentRecord& segment) {
  return std::string(rawValue(segment.state)) + "/" + segment.reason;
}

TEST(CoordinatorEvaluation, EachDecisionSetsTheBannerAndTheScreenKeepsTheStoredSegments) {
  RuledIntake intake;
  intake.harness.start();
  SessionCoordinator& c = intake.coordinator;
  struct Step {
    std::string what;
    std::function<void()> input;
    std::string stateReason;
    std::optional<std::string> banner;
  };
  const std::vector<Step> steps = {
      {"a game", [&] { intake.front(std::string(kGameApp)); }, "digital_distraction/distracting_app",
       "Distracting App"},
      {"away from the keyboard",
       [&] {
         c.applyIdleSample({true, 60});
       },
       "away/idle_afk", "Away"},
      {"back",
       [&] {
         c.applyIdleSample({false, 0});
       },
       "digital_distraction/distracting_app", "Distracting App"},
      {"work", [&] { intake.front(std::string(kWorkApp)); }, "focused/productive_match", std::nullopt},
      {"an app without a rule", [&] { intake.front("com.example.Other"); }, "neutral/strict_requires_productive_match",
       "Needs Productive Rule"},
      {"a games site",
       [&] {
         intake.front(std::string(kChrome), "Chrome");
         intake.page("Chrome", "games.example");
       },
       "digital_distraction/distracting_domain", "Distracting Domain"},
  };
  for (const Step& step : steps) {
    intake.harness.clock().advance(5);
    step.input();
    ASSERT_FALSE(c.live.currentSegments.get().empty()) << step.what;
    EXPECT_EQ(stateReason(c.live.currentSegments.get().back()), step.stateReason) << step.what;
    EXPECT_EQ(c.interface.warningBanner.get(), step.banner) << step.what;
    // What the screen shows is what the store holds, ends included.
    EXPECT_EQ(c.live.currentSegments.get(), intake.storedSegments()) << step.what;
  }
  // The same moment judged again stays in its one segment.
  const std::size_t count = c.live.currentSegments.get().size();
  c.evaluateLiveState();
  c.evaluateLiveState();
  EXPECT_EQ(c.live.currentSegments.get().size(), count);
  EXPECT_EQ(c.live.currentSegments.get(), intake.storedSegments());
  const SessionBreakdown breakdown = c.live.currentBreakdown.get();
  EXPECT_EQ(breakdown.digital, 5 + 5);  // the game before and after the idle spell
  EXPECT_EQ(breakdown.away, 5);
  EXPECT_EQ(breakdown.focused, 5);
  EXPECT_EQ(breakdown.neutral, 5);
}

TEST(CoordinatorEvaluation, ANewSegmentClosesThePreviousOnScreenOrIsSortedIntoPlace) {
  RuledIntake intake;
  intake.harness.start();
  SessionCoordinator& c = intake.coordinator;
  const std::string id = intake.sessionID();
  const Date t = intake.harness.clock().now();
  const StateSegmentRecord open = c.live.currentSegments.get().back();
  StateSegmentRecord later{open.id + 100, id, SessionState::away, t + 50, t + 60, "idle_afk", {}};
  // Cut where it began, as the store does for a state told late.
  c.updateCurrentSegments(later, {SegmentTimelineStep::cut, t + 50, t + 50, t + 60});
  ASSERT_EQ(c.live.currentSegments.get().size(), 2u);
  EXPECT_EQ(c.live.currentSegments.get()[0].endedAt, t + 50);  // closed where the new one begins
  StateSegmentRecord earlier{open.id + 101, id, SessionState::neutral, t - 30, t - 20, "neutral_match", {}};
  c.updateCurrentSegments(earlier, {SegmentTimelineStep::open, 0, t - 30, t - 20});
  std::vector<std::int64_t> order;
  for (const StateSegmentRecord& segment : c.live.currentSegments.get()) order.push_back(segment.id);
  EXPECT_EQ(order, (std::vector<std::int64_t>{earlier.id, open.id, later.id}));
  EXPECT_EQ(c.live.currentBreakdown.get().away, 10);
  EXPECT_EQ(c.live.currentBreakdown.get().neutral, 10);
  // The selected session is the current one, so the history screen follows.
  EXPECT_EQ(c.interface.selectedSessionSegments.get(), c.live.currentSegments.get());
}

TEST(CoordinatorEvaluation, ASegmentTakesTheEntryOfItsRowWhereverItSitsInTheList) {
  // Ids 1 to 5; 2, 3 and 4 share a start, so only the id tells them apart.
  const auto segment = [](std::int64_t id, Date start, Date end) {
    return StateSegmentRecord{id, "S", SessionState::focused, start, end, "not_distracting", {}};
  };
  const std::vector<StateSegmentRecord> list{segment(1, 0, 10), segment(2, 10, 10), segment(3, 10, 10),
                                             segment(4, 10, 20), segment(5, 20, 30)};
  struct Case {
    const char* what;
    StateSegmentRecord placed;
    std::vector<std::int64_t> ids;
    std::size_t firstChanged;
  };
  const Case cases[] = {
      {"the open segment grows", segment(5, 20, 45), {1, 2, 3, 4, 5}, 4},
      {"the first row changes", segment(1, 0, 9), {1, 2, 3, 4, 5}, 0},
      {"a row among those of one start", segment(3, 10, 12), {1, 2, 3, 4, 5}, 2},
      {"the last of one start", segment(4, 10, 19), {1, 2, 3, 4, 5}, 3},
      {"a new row after the others", segment(6, 40, 40), {1, 2, 3, 4, 5, 6}, 4},
      // As the store does it: a decision at the open one's start ends it there.
      {"a new row at the open one's start", segment(6, 20, 20), {1, 2, 3, 4, 5, 6}, 4},
      {"a new row inside the open one", segment(6, 25, 25), {1, 2, 3, 4, 5, 6}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<StateSegmentRecord> segments = list;
    EXPECT_EQ(SessionCoordinator::placeSegment(segments, c.placed, c.placed.startedAt), c.firstChanged);
    std::vector<std::int64_t> ids;
    for (const StateSegmentRecord& entry : segments) ids.push_back(entry.id);
    EXPECT_EQ(ids, c.ids);
    const auto entry = std::find_if(segments.begin(), segments.end(),
                                    [&](const StateSegmentRecord& candidate) { return candidate.id == c.placed.id; });
    ASSERT_NE(entry, segments.end());
    EXPECT_EQ(entry->endedAt, c.placed.endedAt);
    // A new row ends the one before it where it begins.
    if (segments.size() > list.size()) {
      EXPECT_EQ(segments[segments.size() - 2].endedAt, c.placed.startedAt);
    }
  }
}

TEST(CoordinatorEvaluation, TheCameraAndThePhoneCountOnlyWhenTheSessionAsksForThem) {
  struct Case {
    FocusSessionMode mode;
    bool cameraHistory;
    PhonePolicyPhase phase;
    std::string stateReason;
  };
  const std::vector<Case> cases = {
      {FocusSessionMode::cameraLess, false, PhonePolicyPhase::clear, "focused/productive_match"},
      {FocusSessionMode::screenFocus, true, PhonePolicyPhase::clear, "focused/productive_match"},
      {FocusSessionMode::mixedStudy, true, PhonePolicyPhase::confirmed, "phone_distraction/phone_visible"},
  };
  for (const Case& test : cases) {
    RuledIntake intake;
    intake.harness.start("Essay", test.mode);
    SessionCoordinator& c = intake.coordinator;
    const std::string what(rawValue(test.mode));
    intake.front(std::string(kWorkApp));
    // The camera's samples reach the store in every mode (camera-less ones written directly).
    for (int i = 0; i < 4; ++i) {
      intake.harness.clock().advance(3);
      if (c.live.currentSession.get()->cameraTrackingEnabled) {
        intake.camera(true, true);
      } else {
        CameraEventPayload payload;
        payload.person = payload.phone = true;
        c.store().appendEvent(BucketID::rawCamera, intake.sessionID(), intake.harness.clock().now(), payload);
      }
    }
    intake.harness.clock().advance(1);
    c.applyIdleSample({false, 1});
    c.evaluateLiveState();
    const StateEngineInput input = c.makeStateEngineInput(*c.live.currentSession.get(), false);
    EXPECT_EQ(input.cameraHistory.size(), test.cameraHistory ? 4u : 0u) << what;
    EXPECT_EQ(input.camera.has_value(), test.cameraHistory) << what;
    EXPECT_EQ(c.inputs.livePhonePolicy.get().phase, test.phase) << what;
    EXPECT_EQ(stateReason(c.live.currentSegments.get().back()), test.stateReason) << what;
  }
}

TEST(CoordinatorEvaluation, TheDashboardIsRefreshedOnlyWhileAScreenShowsIt) {
  RuledIntake intake;
  intake.harness.start();
  SessionCoordinator& c = intake.coordinator;
  int refreshes = 0;
  const Subscription counting = c.history.dashboardSnapshot.subscribe([&](const DashboardSnapshot&) { ++refreshes; });
  for (const auto& [destination, refreshed] : std::vector<std::pair<AppDestination, bool>>{
           {AppDestination::home, true}, {AppDestination::analytics, true}, {AppDestination::settings, false}}) {
    c.interface.selectedDestination.set(destination);
    refreshes = 0;
    intake.harness.clock().advance(2);
    c.evaluateLiveState();
    EXPECT_EQ(refreshes > 0, refreshed) << rawValue(destination);
  }
}

TEST(CoordinatorAutoResume, AnEnginePauseEndsOnceItsCauseHasCleared) {
  struct Case {
    std::string pausedAs;
    std::string_view app;  // brought to the front while paused
    bool resumed;
  };
  const std::vector<Case> cases = {
      {"auto_pause_phone_visible", kGameApp, true},  // any known state ends a phone pause
      {"auto_pause_distracting_app", kWorkApp, true},
      {"auto_pause_distracting_app", kGameApp, false},
      {"auto_pause_distracting_domain", "com.example.Unknown", false},  // strict scoring: neutral is not focused
      {"auto_pause_something_new", kWorkApp, true},
      {"auto_pause_person_missing", kWorkApp, false},  // only the user ends it
  };
  for (const Case& test : cases) {
    RuledIntake intake;
    SessionCoordinator& c = intake.coordinator;
    intake.harness.start();
    intake.front("com.example.Before");
    intake.pauseAs(test.pausedAs);
    intake.harness.clock().advance(5);
    const std::size_t capturesBefore = intake.harness.capturedEvents().size();
    intake.front(std::string(test.app));
    const FocusSessionRecord session = *c.live.currentSession.get();
    const std::vector<std::string> lifecycle = intake.harness.lifecycleRows();
    const std::string what = test.pausedAs + " with " + std::string(test.app);
    if (test.resumed) {
      EXPECT_EQ(session.status, SessionStatus::running) << what;
      EXPECT_EQ(lifecycle.back(), "resume:auto") << what;
      EXPECT_EQ(intake.harness.lastCapture("session_resumed").at("resume_reason"), "auto") << what;
      // The resumed session's moment is recorded as running.
      EXPECT_EQ(c.live.currentSegments.get().back().startedAt, intake.harness.clock().now()) << what;
    } else {
      EXPECT_EQ(session.status, SessionStatus::paused) << what;
      EXPECT_EQ(lifecycle.back(), "pause:" + test.pausedAs) << what;
      EXPECT_EQ(intake.harness.capturedEvents().size(), capturesBefore) << what;
    }
    EXPECT_EQ(c.live.currentSegments.get(), intake.storedSegments()) << what;
  }
}

TEST(CoordinatorAutoResume, WhilePausedEachInputRecordsWhatHappensAsThoughRunning) {
  RuledIntake intake;
  SessionCoordinator& c = intake.coordinator;
  intake.harness.start();
  intake.front(std::string(kGameApp));
  c.live.violationCount.set(2);
  intake.pauseAs("auto_pause_distracting_domain");
  intake.harness.clock().advance(5);
  intake.front(std::string(kChrome), "Chrome");
  intake.page("Chrome", "games.example");
  EXPECT_EQ(c.live.currentSession.get()->status, SessionStatus::paused);
  EXPECT_EQ(c.interface.warningBanner.get(), "Distracting Domain");
  EXPECT_EQ(stateReason(c.live.currentSegments.get().back()), "digital_distraction/distracting_domain");
  EXPECT_EQ(c.live.currentSegments.get(), intake.storedSegments());
  // The engine counts no violations of a paused session.
  EXPECT_EQ(c.live.violationCount.get(), 0);
}

// A session recorded live from several hundred inputs of every kind; judged again window by
// window from its stored inputs under the same rules, it gives back what was recorded.
TEST(CoordinatorReclassification, ARebuildUnderTheSameRulesGivesBackTheLiveTimeline) {
  RuledIntake intake;
  SessionCoordinator& c = intake.coordinator;
  intake.harness.start("Replay", FocusSessionMode::mixedStudy);
  c.interface.selectedDestination.set(AppDestination::settings);  // no dashboard to refresh
  std::mt19937 random(18);
  const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const std::vector<std::string> apps = {std::string(kWorkApp), std::string(kGameApp), "com.example.Other",
                                         std::string(kChrome)};
  const std::vector<std::string> domains = {"docs.example", "games.example", "news.example"};
  Date lastCamera = 0;
  bool phone = false;
  bool person = true;
  bool away = false;
  Date awaySince = 0;
  bool cameraOut = false;  // spells without samples, when the keyboard decides
  for (int step = 0; step < 600; ++step) {
    intake.harness.clock().advance(1 + static_cast<int>(random() % 2));
    const Date now = intake.harness.clock().now();
    if (chance(2)) cameraOut = !cameraOut;
    if (!cameraOut && now - lastCamera >= 3) {
      // Runs of phone and absence, as a camera sees them.
      if (chance(10)) phone = !phone;
      if (chance(5)) person = !person;
      intake.camera(person, phone);
      lastCamera = now;
      continue;
    }
    const int kind = static_cast<int>(random() % 3);
    if (kind == 0) {
      intake.front(apps[random() % apps.size()], "App", 1 + static_cast<std::int32_t>(random() % 2));
    } else if (kind == 1) {
      intake.page("Chrome", domains[random() % domains.size()], step);
    } else {
      // Stored idle events mark only changes of away, so a spell stays shorter than the time an
      // idle sample counts for. A change is told a few seconds after it happened, as a sample
      // taken some time after the user left or came back tells it.
      const bool goAway = !away && chance(20);
      const bool comeBack = away && (now - awaySince > 12 || chance(30));
      if (goAway || comeBack) {
        away = goAway;
        awaySince = now;
      }
      c.applyIdleSample({away, static_cast<std::int64_t>(away ? 60 + random() % 4 : random() % 3)});
    }
  }
  ASSERT_FALSE(c.interface.warningBanner.get() && c.interface.warningBanner.get()->find("error") != std::string::npos);

  const FocusSessionRecord session = *c.live.currentSession.get();
  const std::vector<StateSegmentRecord> stored = intake.storedSegments();
  std::set<std::string> seen;
  for (const StateSegmentRecord& segment : stored) seen.insert(stateReason(segment));
  ASSERT_GE(stored.size(), 100u);
  for (const std::string_view expected :
       {"focused/not_distracting", "digital_distraction/distracting_app", "digital_distraction/distracting_domain",
        "phone_distraction/phone_visible", "away/person_missing", "away/idle_afk", "unknown/camera_stale"})
    EXPECT_TRUE(seen.contains(std::string(expected))) << expected << " among " << ::testing::PrintToString(seen);

  BucketStore& store = c.store();
  const auto events = [&]<class P>(BucketID bucket, P) { return store.bucketEvents<P>(bucket, session.id, false, {}); };
  const std::vector<StateSegmentReplacement> rebuilt = rebuildSegmentsFromEvents(
      session, stored, c.history.rules.get(), events(BucketID::rawFrontmostApp, FrontmostAppEventPayload{}),
      events(BucketID::rawBrowserDomain, BrowserDomainEventPayload{}),
      events(BucketID::rawCamera, CameraEventPayload{}), events(BucketID::rawIdle, IdleEventPayload{}),
      LocaleContext::make("en_US", "UTC"), c.phonePolicyEngine());
  ASSERT_EQ(rebuilt.size(), stored.size());
  for (std::size_t row = 0; row < stored.size(); ++row) {
    EXPECT_EQ(rebuilt[row].state, stored[row].state) << "row " << row;
    EXPECT_EQ(rebuilt[row].reason, stored[row].reason) << "row " << row;
    EXPECT_EQ(rebuilt[row].startedAt, stored[row].startedAt) << "row " << row;
    EXPECT_EQ(rebuilt[row].endedAt, stored[row].endedAt) << "row " << row;
    EXPECT_EQ(rebuilt[row].payload.activitySignature(), stored[row].payload.activitySignature()) << "row " << row;
  }
}

TEST(CoordinatorReclassification, ARuleChangeRewritesOnlyTheCurrentSessionsTimeline) {
  RuledIntake intake;
  SessionCoordinator& c = intake.coordinator;
  const auto input = [&](std::string_view app) {
    intake.harness.clock().advance(10);
    intake.front(std::string(app));
  };
  intake.harness.start("Past");
  input(kGameApp);
  c.stopSessionManually();
  const Json pastBefore = intake.harness.rows("SELECT * FROM state_segments ORDER BY id;");

  intake.harness.start("Now");
  input(kWorkApp);
  input(kGameApp);
  input(kWorkApp);
  input(kGameApp);
  intake.harness.clock().advance(10);
  c.evaluateLiveState();
  const std::vector<StateSegmentRecord> before = intake.storedSegments();
  ASSERT_EQ(before.size(), 5u);  // the start's moment, then four switches

  ASSERT_TRUE(c.classifyTarget({RuleKind::bundleID, std::string(kGameApp), "Game"}, RuleClassification::productive));
  EXPECT_EQ(c.interface.warningBanner.get(), "Marked Game as Productive.");
  const std::vector<StateSegmentRecord> after = intake.storedSegments();
  // Both apps are productive now, yet still two activities: the windows stay apart.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].state, i == 0 ? before[0].state : SessionState::focused) << i;
    EXPECT_EQ(after[i].startedAt, before[i].startedAt) << i;
    EXPECT_EQ(after[i].endedAt, before[i].endedAt) << i;
    EXPECT_GT(after[i].id, before.back().id) << i;  // written anew
  }
  EXPECT_EQ(c.live.currentSegments.get(), after);
  const Json pastAfter = intake.harness.rows(
      "SELECT * FROM state_segments WHERE id <= " + std::to_string(pastBefore.back().at("id").get<std::int64_t>()) +
      " ORDER BY id;");
  EXPECT_EQ(pastAfter, pastBefore);
}

TEST(CoordinatorReclassification, WithoutASessionNothingIsRewrittenAndAnUnreadableInputIsLeftOutAndKept) {
  {
    RuledIntake intake;  // no session: the rule is stored, nothing else
    ASSERT_TRUE(intake.coordinator.classifyTarget({RuleKind::domain, "news.example", "news.example"},
                                                  RuleClassification::distracting));
    EXPECT_EQ(intake.harness.rows("SELECT COUNT(*) AS n FROM state_segments;").at(0).at("n"), 0);
    EXPECT_FALSE(intake.coordinator.reclassifyCurrentSessionSegments());
  }
  RuledIntake intake;
  SessionCoordinator& c = intake.coordinator;
  intake.harness.start();
  intake.harness.clock().advance(10);
  intake.front(std::string(kGameApp));
  sqlite3Tool(intake.harness.databasePath(),
              "UPDATE bucket_events SET payload_json = '{\"bundleID\": 7}' WHERE bucket_id = 'raw.frontmost_app';");
  const Json eventsBefore = intake.harness.rows("SELECT * FROM bucket_events ORDER BY id;");
  EXPECT_TRUE(c.classifyTarget({RuleKind::bundleID, std::string(kGameApp), "Game"}, RuleClassification::productive));
  EXPECT_EQ(intake.harness.rows("SELECT * FROM bucket_events ORDER BY id;"), eventsBefore);
}

TEST(CoordinatorReclassification, ASessionPausedByTheEngineResumesWhenItsTimelineNowAgrees) {
  RuledIntake intake;
  SessionCoordinator& c = intake.coordinator;
  intake.harness.start();
  intake.harness.clock().advance(10);
  intake.front(std::string(kGameApp));
  intake.pauseAs("auto_pause_distracting_app");
  intake.harness.clock().advance(10);
  ASSERT_TRUE(c.classifyTarget({RuleKind::bundleID, std::string(kGameApp), "Game"}, RuleClassification::productive));
  EXPECT_EQ(c.live.currentSession.get()->status, SessionStatus::running);
  EXPECT_EQ(intake.harness.lifecycleRows().back(), "resume:auto");
}

}  // namespace
}  // namespace lanternmoss::test
