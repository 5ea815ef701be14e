// A first day with Lanternmoss, end to end, on a desktop of the test's own: Xvfb managed by
// openbox with a trayer tray, private session and system buses (the login manager's stand-in
// on the system bus), Debian's notification server dunst, and headless Chromium with the test
// extension and the real native host. On a fresh profile: the greeting; a session started
// from the tray panel with a goal; an editor, a page in the browser that turns out to be
// distracting (its live notification's "Mark Productive", picked in dunst's menu, stores a
// rule), a game, a screen lock, a pause by hand through a minute without input; the stop while
// away. What the Sessions and Analytics screens show and what the exports hold are read back
// with dump-ui, the files and sqlite3, and compared with what the engine computes from a fresh
// read of the stored rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "coordinator/SegmentRebuild.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "engine/PhonePolicyEngine.hpp"
#include "model/ExportTexts.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "model/Json.hpp"
#include "platform/Clock.hpp"
#include "platform/SystemLocale.hpp"
#include "storage/BucketStore.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/DunstServer.hpp"
#include "tests/support/HeadlessChromium.hpp"
#include "tests/support/Sqlite3Tool.hpp"
#include "ui/presenters/DashboardPresentation.hpp"
#include "ui/presenters/SessionDetailPresentation.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// A distracting site of the built-in rules that the browser does not force onto HTTPS, so the
// test's loopback page server can play it.
const std::string kStreamHost = "twitch.tv";

// The text of the first widget of that name after the named one, in the window's order (a
// widget's children follow it).
std::string textAfter(const Json& dump, const std::string& anchor, const std::string& name) {
  bool passed = false;
  if (const Json* main = window(dump, "mainWindow"))
    for (const Json& entry : (*main)["widgets"]) {
      if (entry["objectName"] == anchor) passed = true;
      if (passed && entry["objectName"] == name) return entry["text"].get<std::string>();
    }
  return {};
}

std::string pill(const Json& dump) { return mainText(dump, "toolbarStatePill", "accessibleName"); }

// The texts of every widget of that name in the main window, in order.
std::vector<std::string> textsNamed(const Json& dump, const std::string& name) {
  std::vector<std::string> texts;
  if (const Json* main = window(dump, "mainWindow"))
    for (const Json& entry : (*main)["widgets"])
      if (entry["objectName"] == name) texts.push_back(entry["text"].get<std::string>());
  return texts;
}

// The login manager's stand-in on the desktop's system bus.
class LoginManager {
 public:
  explicit LoginManager(const ShellDesktop& desktop)
      : process_({siblingProgram("lm_fake_login1").string(), desktop.folders.systemBus.address()}) {
    if (!process_.waitForLineContaining("ready")) throw std::runtime_error("lm_fake_login1 did not start");
  }

  bool waitForSessionLookup() { return process_.waitForLineContaining("session requested c7").has_value(); }

  void tell(const std::string& command) {
    process_.writeInput(command + "\n");
    ASSERT_TRUE(process_.waitForLineContaining("sent")) << command;
  }

 private:
  ChildProcess process_;
};

class FirstDay : public ::testing::Test {
 protected:
  // Waits for the interface while the user is at the desk: the pointer moves now and then, so
  // that a run slowed by a loaded machine never crosses the away threshold by accident.
  Json dumpWhileAtDesk(const std::function<bool(const Json&)>& ready,
                       std::chrono::milliseconds patience = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    Json dump;
    do {
      desktop.nudgePointer();
      dump = dumpUntil(ready, 2s);
      if (dump.is_object() && ready(dump)) return dump;
    } while (std::chrono::steady_clock::now() < deadline);
    return dump;
  }

  Json pillReads(const std::string& state, std::chrono::milliseconds patience = std::chrono::seconds(30)) {
    return dumpWhileAtDesk([&](const Json& dump) { return pill(dump) == state; }, patience);
  }

  void activate(const TestWindow& window) {
    desktop.nudgePointer();
    const ProcessResult result = desktop.display.run({"xdotool", "windowactivate", "--sync", window.id()});
    ASSERT_EQ(result.exitStatus, 0) << result.output;
  }

  Json rows(const std::string& query) { return sqlite3ToolRows(desktop.folders.database(), query); }

  ScopedEnvironment sessionID{"XDG_SESSION_ID", "c7"};
  ScopedEnvironment secret{"BROWSER_BRIDGE_SHARED_SECRET", std::string(kBridgeSecret)};
  ShellDesktop desktop;
  LoginManager loginManager{desktop};
  DunstServer dunst{desktop.folders.sessionBus.address(), desktop.display.name()};
  const TestWindow editor{desktop.display, {"--class", "code", "--title", "chapter-3.md", "--pid", "2101"}};
  const TestWindow game{desktop.display, {"--class", "steam", "--title", "Library", "--pid", "2201"}};
  const TestWindow browserWindow{desktop.display, {"--class", "Chromium", "--title", "Stream", "--pid", "2301"}};
};

TEST_F(FirstDay, AFreshProfileRunsASessionThroughTheDesktopAndEveryScreenAndExportAgreesWithTheStoredRows) {
  RunningShell shell;

  // The greeting, then the tray panel's Start, and a goal for the session.
  const Json greeted = dumpUntil([](const Json& dump) { return mainShows(dump, "onboardingContinueButton"); });
  ASSERT_TRUE(mainShows(greeted, "onboardingContinueButton")) << writeJson(greeted);
  ASSERT_EQ(hook({"click", "onboardingContinueButton"}).exitStatus, 0);
  const Json home = dumpUntil([](const Json& dump) {
    return !mainShows(dump, "onboardingContinueButton") && dump["tray"]["geometry"]["width"].get<int>() > 0;
  });
  ASSERT_FALSE(mainShows(home, "onboardingContinueButton")) << writeJson(home);
  desktop.clickAt(home["tray"]["geometry"]);
  const Json panel = dumpUntil([](const Json& dump) { return widget(dump, "statusPanel", "panelStart") != nullptr; });
  ASSERT_NE(widget(panel, "statusPanel", "panelStart"), nullptr) << writeJson(panel);
  ASSERT_EQ(hook({"click", "panelStart"}).exitStatus, 0);
  ASSERT_TRUE(
      mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sessionStartSheet"); }), "sessionStartSheet"));
  ASSERT_EQ(hook({"type", "sessionStartGoalField", "Chapter 3 draft"}).exitStatus, 0);
  ASSERT_EQ(hook({"click", "sessionModeCard.camera_less"}).exitStatus, 0);
  ASSERT_TRUE(
      mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "explainerContinue"); }), "explainerContinue"));
  ASSERT_EQ(hook({"click", "explainerContinue"}).exitStatus, 0);
  ASSERT_FALSE(mainShows(dumpUntil([](const Json& dump) { return !mainShows(dump, "explainerContinue"); }),
                         "explainerContinue"));
  desktop.nudgePointer();
  ASSERT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);
  Json session = rows("SELECT id, status, goal_text, session_mode FROM focus_sessions");
  for (int tries = 0; tries < 100 && session.empty(); ++tries) {
    std::this_thread::sleep_for(50ms);
    session = rows("SELECT id, status, goal_text, session_mode FROM focus_sessions");
  }
  ASSERT_EQ(session.size(), 1u);
  const std::string id = session[0]["id"].get<std::string>();
  session[0].erase("id");
  EXPECT_EQ(session[0],
            Json::parse(R"({"status":"running","goal_text":"Chapter 3 draft","session_mode":"camera_less"})"));

  // The editor: work, by the built-in rules.
  activate(editor);
  const Json working = pillReads("Focused");
  ASSERT_EQ(pill(working), "Focused") << writeJson(working);

  // The browser in front, and a page its extension reports through the native host: a stream,
  // distracting by the built-in rules, and dunst shows the live notice.
  activate(browserWindow);
  StaticPageServer page("<!doctype html><html><head><title>Live coding</title></head><body>Stream</body></html>");
  HeadlessChromium browser({.sourceDirectory = LM_SOURCE_DIR,
                            .page = "http://" + kStreamHost + ":" + std::to_string(page.port()) + "/live",
                            // Only the native host's road: the loopback server is another test's.
                            .bridgeURL = "http://127.0.0.1:9/browser-domain",
                            .loopbackHost = kStreamHost,
                            .environment = {{"DBUS_SESSION_BUS_ADDRESS", desktop.folders.sessionBus.address()},
                                            {"XDG_RUNTIME_DIR", (desktop.folders.home.path() / "runtime").string()},
                                            {"BROWSER_BRIDGE_SHARED_SECRET", std::string(kBridgeSecret)}}});
  const Json distracted = pillReads("Distracted", HeadlessChromium::kPatience);
  ASSERT_EQ(pill(distracted), "Distracted") << writeJson(distracted) << browser.logTail();
  EXPECT_EQ(rows("SELECT json_extract(payload_json, '$.browser') AS browser, "
                 "json_extract(payload_json, '$.domain') AS domain FROM bucket_events "
                 "WHERE bucket_id = 'raw.browser_domain' AND session_id = '" +
                 id + "' LIMIT 1"),
            Json::parse(R"([{"browser":"Chrome","domain":"twitch.tv"}])"));
  const std::vector<DunstServer::Shown> notices = dunst.waitForShown(1);
  ASSERT_EQ(notices.size(), 1u);
  const DunstServer::Shown& notice = notices[0];
  EXPECT_EQ(notice.app, "Lanternmoss");
  EXPECT_EQ(notice.summary, "Distracting app or site");
  EXPECT_EQ(notice.body.substr(0, notice.body.find('\n')), kStreamHost) << notice.body;

  // It is a talk about work after all: "Mark Productive" in dunst's menu stores the rule, and
  // the stream counts as focused.
  const std::vector<std::string> offered = dunst.chooseAction(notice.id, "Mark Productive");
  const std::string markProductive =
      "#Mark Productive (Distracting app or site) [" + std::to_string(notice.id) + ",mark_productive]";
  EXPECT_NE(std::find(offered.begin(), offered.end(), markProductive), offered.end()) << offered.size();
  // An exact rule, beside the built-in suffix rule for the site, which stays.
  const std::string ruleQuery =
      "SELECT kind, classification FROM rules WHERE match_type = 'exact' AND match_value = '" + kStreamHost + "'";
  const Json productiveRule = Json::parse(R"([{"kind":"domain","classification":"productive"}])");
  Json rule = rows(ruleQuery);
  for (int tries = 0; tries < 200 && rule != productiveRule; ++tries) {
    std::this_thread::sleep_for(50ms);
    rule = rows(ruleQuery);
  }
  EXPECT_EQ(rule, productiveRule);
  EXPECT_EQ(pill(pillReads("Focused")), "Focused");
  browser.stop();

  // A game, then back to the editor.
  activate(game);
  EXPECT_EQ(pill(pillReads("Distracted")), "Distracted");
  activate(editor);
  EXPECT_EQ(pill(pillReads("Focused")), "Focused");

  // The screen locks: the session pauses, and waits for the user once it is unlocked.
  ASSERT_TRUE(loginManager.waitForSessionLookup());
  loginManager.tell("lock");
  // Nobody can see the window while the screen is locked: it is brought up to date at the
  // unlock, and the pause is in the store at once.
  const std::string statusQuery = "SELECT status FROM focus_sessions";
  const Json paused = Json::parse(R"([{"status":"paused"}])");
  Json status = rows(statusQuery);
  for (int tries = 0; tries < 200 && status != paused; ++tries) {
    std::this_thread::sleep_for(50ms);
    status = rows(statusQuery);
  }
  EXPECT_EQ(status, paused);
  loginManager.tell("unlock");
  const Json unlocked = dumpWhileAtDesk([](const Json& dump) {
    return mainText(dump, "warningBannerText") == "The screen is active again. Resume the session when you are ready.";
  });
  EXPECT_EQ(mainText(unlocked, "warningBannerText"),
            "The screen is active again. Resume the session when you are ready.")
      << writeJson(unlocked);
  EXPECT_EQ(rows("SELECT status, last_pause_reason FROM focus_sessions"),
            Json::parse(R"([{"status":"paused","last_pause_reason":"screen_inactive"}])"));
  // Resumed and stopped from the toolbar, which carries the controls away from home.
  ASSERT_EQ(hook({"click", "sidebar.sessions"}).exitStatus, 0);
  ASSERT_TRUE(
      mainShows(dumpWhileAtDesk([](const Json& dump) { return mainShows(dump, "toolbarResume"); }), "toolbarResume"));
  ASSERT_EQ(hook({"click", "toolbarResume"}).exitStatus, 0);
  EXPECT_EQ(pill(pillReads("Focused")), "Focused");
  const auto lastInput = std::chrono::steady_clock::now();

  // Paused by hand, and nobody touches the desktop for a minute. Resumed, the program sees at
  // once that the user is away (a minute without input; the toolbar's buttons are pressed
  // through the hook, which is no input), and the session is stopped while away.
  ASSERT_EQ(hook({"click", "toolbarPause"}).exitStatus, 0);
  EXPECT_EQ(pill(dumpUntil([](const Json& dump) { return pill(dump) == "Paused"; })), "Paused");
  std::this_thread::sleep_until(lastInput + 62s);
  ASSERT_EQ(hook({"click", "toolbarResume"}).exitStatus, 0);
  const Json away = dumpUntil([](const Json& dump) { return pill(dump) == "Away"; });
  ASSERT_EQ(pill(away), "Away") << writeJson(away);

  // The stop opens the session's detail over the list.
  ASSERT_EQ(hook({"click", "toolbarStop"}).exitStatus, 0);
  const Json detail = dumpUntil([](const Json& dump) { return mainShows(dump, "sessionDetailSheet"); });
  ASSERT_TRUE(mainShows(detail, "sessionDetailSheet")) << writeJson(detail);
  EXPECT_TRUE(hasTitle(detail, "Sessions"));
  EXPECT_TRUE(mainShows(detail, "sessionRow." + id));
  EXPECT_EQ(rows("SELECT json_extract(payload_json, '$.event') AS event, "
                 "json_extract(payload_json, '$.reason') AS reason FROM bucket_events "
                 "WHERE bucket_id = 'raw.session' ORDER BY id"),
            Json::parse(R"([{"event":"start","reason":"manual"},{"event":"pause","reason":"screen_inactive"},
                            {"event":"resume","reason":"manual"},{"event":"pause","reason":"manual"},
                            {"event":"resume","reason":"manual"},{"event":"stop","reason":"manual"}])"));
  // The paused minute is stored nowhere: one segment ends where the pause began, the next begins
  // as the session runs again (at its first sample). The stop while away ends an away segment at the stop.
  const std::string pauseByHand =
      "WITH p AS (SELECT ts AS paused, (SELECT ts FROM bucket_events WHERE bucket_id = 'raw.session' "
      "AND json_extract(payload_json, '$.event') = 'resume' ORDER BY id DESC LIMIT 1) AS resumed "
      "FROM bucket_events WHERE bucket_id = 'raw.session' AND json_extract(payload_json, '$.event') = 'pause' "
      "AND json_extract(payload_json, '$.reason') = 'manual') ";
  EXPECT_EQ(rows(pauseByHand + "SELECT resumed - paused >= 60 AS minute, "
                               "(SELECT COUNT(*) FROM state_segments WHERE started_at < resumed AND ended_at > paused) "
                               "AS inside, (SELECT COUNT(*) FROM state_segments WHERE ended_at = paused) AS endsThere, "
                               "(SELECT MIN(started_at) - resumed < 3 FROM state_segments WHERE started_at >= resumed) "
                               "AS beginsThere FROM p"),
            Json::parse(R"([{"minute":1,"inside":0,"endsThere":1,"beginsThere":1}])"));
  EXPECT_EQ(rows("SELECT s.state, s.reason, s.ended_at = f.ended_at AS atStop FROM state_segments s "
                 "JOIN focus_sessions f ON f.id = s.session_id ORDER BY s.started_at DESC, s.id DESC LIMIT 1"),
            Json::parse(R"([{"state":"away","reason":"idle_afk","atStop":1}])"));

  // The stored rows, read afresh. Every segment is what the engine judges from the stored
  // inputs under the stored rules, the stream's time under the new rule included.
  SystemClock clock;
  BucketStore store(desktop.folders.database().string(), clock);
  const FocusSessionRecord stored = store.requireSession(id);
  const std::vector<StateSegmentRecord> segments = store.stateSegments(id);
  const std::vector<RuleRecord> rules = store.allRules();
  const std::vector<StateSegmentReplacement> judged = rebuildSegmentsFromEvents(
      stored, segments, rules, store.bucketEvents<FrontmostAppEventPayload>(BucketID::rawFrontmostApp, id, false, {}),
      store.bucketEvents<BrowserDomainEventPayload>(BucketID::rawBrowserDomain, id, false, {}),
      store.bucketEvents<CameraEventPayload>(BucketID::rawCamera, id, false, {}),
      store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, id, false, {}), systemLocaleContext(),
      PhonePolicyEngine());
  std::vector<StateSegmentReplacement> recorded;
  for (const StateSegmentRecord& segment : segments)
    appendSegmentReplacement({segment.state, segment.startedAt, segment.endedAt, segment.reason, segment.payload},
                             recorded);
  EXPECT_EQ(recorded, judged);
  std::vector<std::string> states;
  for (const StateSegmentReplacement& segment : recorded)
    if (states.empty() || states.back() != rawValue(segment.state)) states.emplace_back(rawValue(segment.state));
  for (const char* state : {"focused", "digital_distraction", "away"})
    EXPECT_NE(std::find(states.begin(), states.end(), state), states.end()) << state;

  // The detail's verdict and facts, as the presenters make them from those rows.
  const std::vector<BucketEventRecord<SessionEventPayload>> lifecycle =
      store.bucketEvents<SessionEventPayload>(BucketID::rawSession, id, false, {});
  const SessionSnapshot snapshot =
      AnalyticsBuilder::buildSessionSnapshot(stored, segments, lifecycle, [] { return std::string("entry"); });
  const SessionDetailPresentation presented =
      SessionDetailPresentation::make(snapshot, segments, systemLocaleContext());
  EXPECT_EQ(textAfter(detail, "sessionVerdict", "insightTitle"), presented.verdict.title) << writeJson(detail);
  EXPECT_EQ(textAfter(detail, "sessionVerdict", "insightDetail"), presented.verdict.detail);
  std::vector<std::string> facts;
  for (const SessionSummaryFact& fact : presented.facts) facts.push_back(fact.value);
  EXPECT_EQ(textsNamed(detail, "summaryFactValue"), facts);
  EXPECT_EQ(facts.at(0), "Chapter 3 draft");

  // Analytics' day: the figures the builder computes from the same file.
  ASSERT_EQ(hook({"click", "sessionDetailClose"}).exitStatus, 0);
  ASSERT_FALSE(mainShows(dumpUntil([](const Json& dump) { return !mainShows(dump, "sessionDetailSheet"); }),
                         "sessionDetailSheet"));
  ASSERT_EQ(hook({"click", "sidebar.analytics"}).exitStatus, 0);
  const AnalyticsPeriodSnapshot day = storedPeriodSnapshot(desktop, AnalyticsPeriod::today, clock.now());
  ASSERT_GT(day.focusedSeconds, 0);
  const DashboardPresentation dashboard = DashboardPresentation::make(day);
  const Json analytics = dumpUntil([&](const Json& dump) {
    return mainText(dump, "analyticsPeriodTitle") == "Today" &&
           mainText(dump, "analyticsTileValue.Focused") == dashboard.tiles[0].value;
  });
  EXPECT_EQ(mainText(analytics, "analyticsPeriodTitle"), day.title) << writeJson(analytics);
  EXPECT_EQ(mainText(analytics, "analyticsTileValue.Focused"), dashboard.tiles[0].value);
  EXPECT_EQ(mainText(analytics, "analyticsTileValue.Focus Rate"), percentText(day.focusRate));
  EXPECT_EQ(mainText(analytics, "analyticsTileValue.Interruptions"), std::to_string(day.interruptions));
  EXPECT_EQ(mainText(analytics, "analyticsHeadline"), dashboard.headline);
  EXPECT_EQ(mainText(analytics, "analyticsSummary"), dashboard.summaryLine);

  // The exports, saved through the save panel: the session's summary and timeline exactly as
  // the export texts make them from the stored rows, and the archive with everything stored.
  ASSERT_EQ(hook({"click", "sidebar.settings"}).exitStatus, 0);
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "exportArchive"); }), "exportArchive"));
  const auto exported = [&](const char* card, const char* file) {
    EXPECT_EQ(hook({"click", card}).exitStatus, 0);
    const Json saving = dumpUntil([](const Json& dump) { return window(dump, "savePanel") != nullptr; });
    EXPECT_NE(window(saving, "savePanel"), nullptr) << writeJson(saving);
    EXPECT_EQ(hook({"key", "Return"}).exitStatus, 0);
    const std::filesystem::path path = desktop.folders.home.path() / file;
    dumpUntil([&](const Json& dump) {
      return mainText(dump, "warningBannerText").find(file) != std::string::npos && std::filesystem::exists(path);
    });
    return fileBytes(path);
  };
  EXPECT_EQ(exported("exportSessions", "Lanternmoss-session-summary.csv"), sessionSummaryCSV({snapshot}));
  EXPECT_EQ(exported("exportTimeline", "Lanternmoss-state-timeline.csv"), stateTimelineCSV(segments));
  const Json archive = parseJson(exported("exportArchive", "Lanternmoss-technical-archive.json"));
  ASSERT_EQ(archive.at("sessions").size(), 1u);
  EXPECT_EQ(archive["sessions"][0]["id"], id);
  EXPECT_EQ(archive.at("stateSegments").size(), segments.size());
  bool archivedRule = false;
  for (const Json& entry : archive.at("rules"))
    if (entry.value("matchValue", "") == kStreamHost && entry.value("classification", "") == "productive")
      archivedRule = true;
  EXPECT_TRUE(archivedRule);

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
