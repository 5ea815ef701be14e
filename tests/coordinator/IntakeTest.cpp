// Every watcher input through the real coordinator on a real file: what is mirrored, what is
// stored (read back with the sqlite3 tool), what is dropped.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Watchers/bridge/SafariBridge.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "model/TextLimits.hpp"
#include "platform/FilePasteboard.hpp"
#include "support/harness/Process.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/coordinator/LiveInputs.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

TEST(CoordinatorIntake, AnInputThatRepeatsTheLatestStoredOneStoresNothing) {
  Intake intake;
  intake.harness.start();
  SessionCoordinator& c = intake.coordinator;
  struct Step {
    std::string what;
    std::function<void()> input;
    std::string_view bucket;
    bool stored;
    // Judged: every stored input, and every idle sample, so that the open segment keeps up with
    // the time however long nothing changes.
    bool evaluated = stored;
  };
  const std::vector<Step> steps = {
      {"an application", [&] { intake.front("com.editor.Code", "Code", 10, "a.txt"); }, kApps, true},
      {"its name alone changed", [&] { intake.front("com.editor.Code", "Code Insiders", 10, "a.txt"); }, kApps, false},
      {"another title", [&] { intake.front("com.editor.Code", "Code", 10, "b.txt"); }, kApps, true},
      {"no title", [&] { intake.front("com.editor.Code", "Code", 10); }, kApps, true},
      {"no title again", [&] { intake.front("com.editor.Code", "Code", 10); }, kApps, false},
      {"another process", [&] { intake.front("com.editor.Code", "Code", 11); }, kApps, true},
      {"Safari in front", [&] { intake.front("com.apple.Safari", "Safari", 20); }, kApps, true},
      {"a page", [&] { intake.page("Safari", "example.org", 1); }, kPages, true},
      {"its link and number alone changed",
       [&] { intake.page("Safari", "example.org", 2, std::nullopt, "https://example.org/b"); }, kPages, false},
      {"a page title", [&] { intake.page("Safari", "example.org", 3, "Docs"); }, kPages, true},
      {"another scheme", [&] { intake.page("Safari", "example.org", 4, "Docs", std::nullopt, "http"); }, kPages, true},
      {"still at the keyboard",
       [&] {
         c.applyIdleSample({false, 5});
       },
       kIdle, false, true},
      {"away from the keyboard",
       [&] {
         c.applyIdleSample({true, 70});
       },
       kIdle, true},
      {"still away",
       [&] {
         c.applyIdleSample({true, 75});
       },
       kIdle, false, true},
  };
  for (const Step& step : steps) {
    intake.harness.clock().advance(2);
    const std::int64_t before = intake.rows(step.bucket);
    const Date nowBefore = c.live.now.get();
    const std::string segments = intake.harness.rows("SELECT id, ended_at FROM state_segments;").dump();
    step.input();
    EXPECT_EQ(intake.rows(step.bucket), before + (step.stored ? 1 : 0)) << step.what;
    const std::string segmentsAfter = intake.harness.rows("SELECT id, ended_at FROM state_segments;").dump();
    if (step.evaluated) {
      EXPECT_NE(segmentsAfter, segments) << step.what;  // evaluated: the open segment grew or a new one began
    } else {
      EXPECT_EQ(segmentsAfter, segments) << step.what;  // not evaluated
      EXPECT_EQ(c.live.now.get(), nowBefore) << step.what;
    }
  }
  // Idle samples are stored only when away changes, yet the engine sees the newest one.
  ASSERT_TRUE(c.live.latestIdleEvent);
  EXPECT_EQ(c.live.latestIdleEvent->payload.idleSeconds, 75);
  EXPECT_EQ(c.live.latestIdleEvent->timestamp, intake.harness.clock().now());
  EXPECT_EQ(c.interface.warningBanner.get(), "Away");
  // The repeated page was still mirrored and noted as heard from.
  EXPECT_EQ(intake.logLines("Applied browser domain event from Safari seq 2"), 1u);
  EXPECT_EQ(c.inputs.liveFrontmostAppName.get(), "Safari");
}

// A sample that changes nothing grows the open segment in the store, and the live copy takes the
// end the store gave it: none where the store could not grow it (its stored end no longer reads).
TEST(CoordinatorIntake, ASampleThatChangesNothingGrowsTheShownSegmentOnlyAsTheStoreGrewIt) {
  Intake intake;
  intake.harness.start();
  SessionCoordinator& c = intake.coordinator;
  const std::string session = c.live.currentSession.get()->id;
  intake.harness.clock().advance(5);
  c.applyIdleSample({false, 1});
  ASSERT_FALSE(c.live.currentSegments.get().empty());
  const StateSegmentRecord stored = c.store().stateSegments(session).back();
  EXPECT_EQ(stored.endedAt, intake.harness.clock().now());
  EXPECT_EQ(c.live.currentSegments.get().back().endedAt, stored.endedAt);

  c.store().database().execute("UPDATE state_segments SET ended_at = 'soon' WHERE id = ?;", {stored.id});
  intake.harness.clock().advance(5);
  c.applyIdleSample({false, 2});
  EXPECT_EQ(c.live.currentSegments.get().back().endedAt, stored.endedAt);
  EXPECT_EQ(intake.harness.rows("SELECT ended_at FROM state_segments WHERE id = " + std::to_string(stored.id) + ";")
                .at(0)
                .at("ended_at"),
            "soon");
}

// Titles are other programs' texts, and a goal may come from anywhere: each is cut to its limit
// on arrival, whole characters kept, before anything shows or stores it.
TEST(CoordinatorIntake, LongTitlesAndGoalsAreCutToTheirLimitsOnArrival) {
  const std::string word(40'000, 'w');
  const std::string accented = std::string(TextLimit::title - 1, 'a') + "e\u0301" + "tail";
  Intake intake;
  intake.harness.start(word + " and more");
  SessionCoordinator& c = intake.coordinator;
  // Compared whole, and only its length shown: a failure must not print forty thousand letters.
  const auto same = [](const std::optional<std::string>& text, const std::string& expected) {
    return ::testing::AssertionResult(text == expected) << "a text of " << (text ? text->size() : 0) << " bytes";
  };
  EXPECT_TRUE(same(c.live.currentSession.get()->goalText, std::string(TextLimit::goal, 'w')));

  struct Case {
    std::string title;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {word, std::string(TextLimit::title, 'w')},
      // The accent stays with its letter: the cut counts what a reader sees as one character.
      {accented, std::string(TextLimit::title - 1, 'a') + "e\u0301"},
      {"Short title", "Short title"},
  };
  std::int64_t pid = 20;
  for (const Case& each : cases) {
    intake.harness.clock().advance(2);
    intake.front("com.apple.Safari", "Safari", static_cast<std::int32_t>(++pid), each.title);
    EXPECT_TRUE(same(c.inputs.liveFrontmostWindowTitle.get(), each.kept));
    intake.page("Safari", "example.org", pid, each.title);
    EXPECT_TRUE(same(c.inputs.liveBrowserPageTitle.get(), each.kept));
  }
  const Json stored = intake.harness.rows(
      "SELECT json_extract(payload_json, '$.windowTitle') AS w, json_extract(payload_json, '$.pageTitle') AS p "
      "FROM bucket_events WHERE bucket_id IN ('raw.frontmost_app', 'raw.browser_domain') ORDER BY id;");
  ASSERT_EQ(stored.size(), 2 * cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(same(stored[2 * i]["w"].get<std::string>(), cases[i].kept));
    EXPECT_TRUE(same(stored[2 * i + 1]["p"].get<std::string>(), cases[i].kept));
  }
}

TEST(CoordinatorIntake, AnApplicationIsNeverStampedBeforeTheSessionOrItsPredecessor) {
  Intake intake;
  intake.harness.start();
  const Date started = intake.coordinator.live.currentSession.get()->startedAt;
  intake.front("com.editor.Code", "Code", 1, std::nullopt, started - 100);
  intake.harness.clock().advance(10);
  intake.front("com.mail.Mail", "Mail", 2, std::nullopt, started + 10);
  intake.front("com.notes.Notes", "Notes", 3, std::nullopt, started + 5);  // observed before the previous one
  EXPECT_EQ(intake.times(kApps), (std::vector<Date>{started, started + 10, started + 10}));
}

TEST(CoordinatorIntake, APageCountsOnlyWhileItsBrowserIsInFront) {
  Intake intake;
  intake.harness.start();
  SessionCoordinator& c = intake.coordinator;
  intake.page("Safari", "first.example");  // nothing in front yet
  EXPECT_EQ(c.inputs.liveBrowserDomain.get(), std::nullopt);
  EXPECT_EQ(intake.logLines("Ignored browser domain event from Safari because the frontmost app did not match"), 1u);

  struct Case {
    std::string frontmost;
    std::string browser;
    bool applied;
    std::string logged;  // the sender picks the name, so the log shows only names it knows
  };
  const std::vector<Case> cases = {
      {"com.apple.Safari", "Safari", true, "Safari"},
      {"com.google.Chrome", "Chrome", true, "Chrome"},
      {"com.openai.atlas", "Chrome", true, "Chrome"},
      {"com.google.Chrome", "Safari", false, "Safari"},
      {"com.apple.Safari", "Chrome", false, "Chrome"},
      {"com.openai.atlas", "Atlas", false, "other"},
      {"org.mozilla.firefox", "Chrome", false, "Chrome"},
      {"com.apple.Safari", "safari", false, "other"},
      {"com.google.Chrome", "https://example.org/?token=s3cret", false, "other"},
  };
  int index = 0;
  for (const Case& c2 : cases) {
    const std::size_t ignoredBefore = intake.logLines("Ignored browser domain event from " + c2.logged + " because");
    const std::string domain = "case" + std::to_string(index++) + ".example";
    intake.front(c2.frontmost, "Browser", index);
    intake.harness.clock().advance(1);
    const std::optional<std::string> domainBefore = c.inputs.liveBrowserDomain.get();
    const std::optional<Date> heardBefore = c.inputs.lastBrowserExtensionMessageAt.get();
    const std::int64_t pagesBefore = intake.rows(kPages);
    intake.page(c2.browser, domain);
    const std::string what = c2.browser + " in " + c2.frontmost;
    if (c2.applied) {
      EXPECT_EQ(c.inputs.liveBrowserDomain.get(), domain) << what;
      EXPECT_EQ(c.inputs.liveBrowserName.get(), c2.browser) << what;
      EXPECT_EQ(c.inputs.lastBrowserExtensionMessageAt.get(), intake.harness.clock().now()) << what;
      EXPECT_EQ(intake.rows(kPages), pagesBefore + 1) << what;
    } else {
      EXPECT_EQ(c.inputs.liveBrowserDomain.get(), domainBefore) << what;
      EXPECT_EQ(c.inputs.lastBrowserExtensionMessageAt.get(), heardBefore) << what;
      EXPECT_EQ(intake.rows(kPages), pagesBefore) << what;
      EXPECT_EQ(intake.logLines("Ignored browser domain event from " + c2.logged + " because"), ignoredBefore + 1)
          << what;
    }
  }
  EXPECT_EQ(intake.logLines("s3cret"), 0u);
}

TEST(CoordinatorIntake, OnlyASessionThatTakesInputsStoresThemWhileTheMirrorsAlwaysFollow) {
  struct Case {
    std::optional<std::string> pausedAs;  // none: running
    bool session;
    bool stores;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false, false},
      {std::nullopt, true, true},
      {"manual", true, false},
      {"sleep", true, false},
      {"screen_inactive", true, false},
      {"auto_pause_phone_visible", true, true},
      {"auto_pause_person_missing", true, true},
  };
  for (const Case& c : cases) {
    Intake intake;
    if (c.session) intake.harness.start();
    if (c.pausedAs) intake.pauseAs(*c.pausedAs);
    const std::string what = c.session ? c.pausedAs.value_or("running") : "no session";
    const std::int64_t apps = intake.rows(kApps);
    const std::int64_t pages = intake.rows(kPages);
    const std::int64_t idle = intake.rows(kIdle);
    intake.harness.clock().advance(3);
    intake.front("com.apple.Safari", "Safari", 7, "Start Page");
    intake.page("Safari", "example.org");
    intake.coordinator.applyIdleSample({true, 90});
    const int stored = c.stores ? 1 : 0;
    EXPECT_EQ(intake.rows(kApps), apps + stored) << what;
    EXPECT_EQ(intake.rows(kPages), pages + stored) << what;
    // A running session stored its first idle sample at its start already.
    EXPECT_EQ(intake.rows(kIdle), idle + stored) << what;
    const LiveInputState& mirrors = intake.coordinator.inputs;
    EXPECT_EQ(mirrors.liveFrontmostAppBundleID.get(), "com.apple.Safari") << what;
    EXPECT_EQ(mirrors.liveFrontmostWindowTitle.get(), "Start Page") << what;
    EXPECT_EQ(mirrors.liveBrowserDomain.get(), "example.org") << what;
    EXPECT_EQ(mirrors.liveIdleSeconds.get(), 90) << what;
    EXPECT_TRUE(mirrors.liveIdleIsAFK.get()) << what;
    EXPECT_EQ(mirrors.lastIdleSampleAt.get(), intake.harness.clock().now()) << what;
  }
}

TEST(CoordinatorIntake, TheFirstPageOfEachBrowserIsReportedOnceEvenWithoutASession) {
  Intake intake;
  intake.front("com.apple.Safari", "Safari");
  intake.page("Safari", "a.example");
  intake.page("Safari", "b.example");
  intake.front("com.google.Chrome", "Chrome");
  intake.page("Chrome", "c.example");
  const auto firsts = [&] {
    std::vector<std::string> kinds;
    for (const RecordingPostHogTracking::Capture& capture : intake.harness.analytics().captures)
      if (capture.event == "browser_extension_connected_first_time")
        kinds.push_back(capture.properties.at("browser_kind").get<std::string>());
    return kinds;
  };
  EXPECT_EQ(firsts(), (std::vector<std::string>{"safari", "chrome"}));

  intake.harness.quit();  // the next run remembers
  SessionCoordinator& again = intake.harness.launch();
  again.applyFrontmostAppSnapshot({"com.apple.Safari", "Safari", 1, std::nullopt, 0});
  again.applyBrowserDomainEvent({"Safari", "d.example", "https", std::nullopt, std::nullopt, 0, 9});
  EXPECT_TRUE(firsts().empty());
}

TEST(CoordinatorIntake, EveryCameraSampleIsStoredInOrderOfTimeWhateverItsArrival) {
  Intake intake;
  intake.harness.start("Essay", FocusSessionMode::screenFocus);
  SessionCoordinator& c = intake.coordinator;
  const FocusSessionRecord session = *c.live.currentSession.get();
  ASSERT_TRUE(session.cameraTrackingEnabled);
  const Date t = intake.harness.clock().now();
  const auto sample = [&](Date at, bool person) {
    CameraInferenceSnapshot snapshot;
    snapshot.sampledAt = at;
    snapshot.person = person;
    snapshot.personConfidence = person ? 0.9 : 0.1;
    c.applyCameraInferenceSnapshot(snapshot);
  };
  for (int i = 0; i < 35; ++i) sample(t + 3 * i, true);
  sample(t + 3 * 34, true);  // the same again
  sample(t + 10, false);     // late, from before the newest ones
  EXPECT_EQ(intake.rows(kCamera), 37);
  EXPECT_EQ(c.live.now.get(), t + 3 * 34);  // never moved back
  // The evaluation's recent samples are exactly what the store's newest-first read gives.
  std::vector<std::int64_t> held;
  for (const CameraEvent& event : c.makeStateEngineInput(session, false).cameraHistory) held.push_back(event.id);
  std::vector<std::int64_t> read;
  for (const CameraEvent& event : c.recentCameraEvents(session.id)) read.push_back(event.id);
  EXPECT_EQ(held, read);
  EXPECT_EQ(held.size(), 30u);
}

TEST(CoordinatorIntake, TheServersEventsAreForTheConfiguredExtensionAndAppliedOnTheMainLoopOnly) {
  Intake intake([&](CoordinatorHarness& harness) {
    harness.environment["CHROME_EXTENSION_IDS"] = "abcdefghijklmnopabcdefghijklmnop";
  });
  CoordinatorHarness& harness = intake.harness;
  harness.start();
  SessionCoordinator& c = intake.coordinator;
  EXPECT_EQ(harness.bridgeServer().allowedOrigins,
            (std::set<std::string>{"chrome-extension://abcdefghijklmnopabcdefghijklmnop"}));
  intake.front("com.google.Chrome", "Chrome");
  const std::int64_t before = intake.rows(kPages);
  harness.bridgeServer().deliver({"Chrome", "chrome.example", "https", std::nullopt, "Board", 0, 4});
  EXPECT_EQ(intake.rows(kPages), before);  // the server's thread only hands the event on
  harness.loop().drain();
  EXPECT_EQ(c.inputs.liveBrowserDomain.get(), "chrome.example");
  EXPECT_EQ(intake.rows(kPages), before + 1);
}

TEST(CoordinatorIntake, AStoreFailureEndsTheInputInTheBannerAndACrashReport) {
  Intake intake([](CoordinatorHarness& harness) {
    harness.policy.sentryEnabled = true;
    harness.telemetryConfiguration.sentryDSN = "https://public@crash.example/42";
  });
  SessionCoordinator& c = intake.coordinator;
  intake.harness.start();
  sqlite3Tool(intake.harness.databasePath(),
              "CREATE TRIGGER refuse BEFORE INSERT ON bucket_events WHEN NEW.bucket_id = 'raw.frontmost_app' "
              "BEGIN SELECT RAISE(ABORT, 'The disk said no'); END;");
  const std::size_t requestsBefore = intake.harness.transport().requests().size();
  intake.harness.clock().advance(4);
  c.applyFrontmostAppSnapshot({"com.editor.Code", "Code", 3, std::nullopt, intake.harness.clock().now()});
  ASSERT_TRUE(c.interface.warningBanner.get());
  // In the program's words; the store's own text is in the log.
  EXPECT_EQ(c.interface.warningBanner.get()->rfind("Lanternmoss could not read or save its data.", 0), 0u);
  EXPECT_EQ(intake.harness.log().linesContaining("SQLite: The disk said no"), 1u) << intake.harness.log().text();
  EXPECT_EQ(c.inputs.liveFrontmostAppBundleID.get(), "com.editor.Code");  // mirrored before the failure
  EXPECT_EQ(c.live.now.get(), intake.harness.clock().now());              // and the clock moved
  EXPECT_FALSE(c.live.latestFrontmostAppEvent);
  const std::vector<HttpRequest> requests = intake.harness.transport().requests();
  ASSERT_EQ(requests.size(), requestsBefore + 1);
  EXPECT_NE(requests.back().body.find("\"tags\":{}"), std::string::npos);
}

TEST(CoordinatorIntake, TheWatchersAreBoundToTheIntake) {
  Intake intake;
  CoordinatorHarness& harness = intake.harness;
  harness.start();
  harness.activeWindow().activate({"com.editor.Code", "Code", 42, "notes.md", WindowKind::normal});
  harness.loop().drain();
  EXPECT_EQ(intake.coordinator.inputs.liveFrontmostWindowTitle.get(), "notes.md");
  EXPECT_EQ(intake.rows(kApps), 1);
  harness.idleTime().set(300);
  harness.loop().advance(3);  // the idle watcher's next sample
  EXPECT_TRUE(intake.coordinator.inputs.liveIdleIsAFK.get());
  EXPECT_EQ(intake.rows(kIdle), 2);  // at the start, then away
}

}  // namespace
}  // namespace lanternmoss::test
