// Short absences of the real program's user, on an X11 desktop of the test's own and under
// headless sway, each case in a process and on a desktop of its own so that a parallel run takes
// them side by side. The program samples at its default interval (15 s); the user leaves the editor
// for a minute and a few seconds, or another window raises itself while the user is away and the
// user classifies it with one click on Home's live card while away or just back. Away is stored from
// the moment the idle time reached the minute to the return, within a second each end, whatever
// else happened; and judged again from the stored inputs under the rules the session ended with,
// the timeline is what was stored live, segment for segment.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Watchers/IdleWatcher.hpp"
#include "engine/PhonePolicyEngine.hpp"
#include "model/Json.hpp"
#include "platform/Clock.hpp"
#include "platform/SystemLocale.hpp"
#include "storage/BucketStore.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/app/SwayDesktop.hpp"
#include "tests/coordinator/StoredTimelineRebuild.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

constexpr double kThreshold = IdleWatcher::kAfkThresholdSeconds;
// How far a stored end may lie from the moment it stands for.
constexpr double kTolerance = 1.0;

// One absence, its moments counted in seconds from the user's last input.
struct AbsenceCase {
  const char* name;
  double returnAfter;
  // The arcade raises itself then, without input.
  std::optional<double> arcadeRaisedAfter;
  // The user classifies the window in front (the arcade) as distracting with one click then:
  // before the return while away, or this long after the return when negative.
  std::optional<double> classifiedAfter;
  // The state stored from the return on.
  std::optional<std::string> stateOnReturn;
};

const std::vector<AbsenceCase> kAbsences{
    {"BackAfterSixtyOneAndAHalfSeconds", 61.5, std::nullopt, std::nullopt, "focused"},
    {"BackAfterSixtyNineSeconds", 69, std::nullopt, std::nullopt, "focused"},
    // Raised between the threshold's moment and the next sample of the interval.
    {"AWindowRaisesItselfTwoSecondsPastTheThreshold", 68, 62, std::nullopt, std::nullopt},
    // Raised when the stored idle event is older than the engine lets a sample count (30 s at
    // this sampling): a rebuild that dropped it would judge the rest of the stretch by the window.
    {"AWindowRaisesItselfAndIsClassifiedWhileAway", 103, 95, 98, "digital_distraction"},
    {"AWindowRaisesItselfAndIsClassifiedJustAfterTheReturn", 100, 95, -1, "digital_distraction"},
};

// A desktop running the program, in a camera-less session with the editor in front (classified
// productive) and the arcade (no rule) behind it.
class AbsenceDesktop {
 public:
  virtual ~AbsenceDesktop() = default;
  // One input of the user's.
  virtual void touch() = 0;
  // The arcade takes the front as the window manager is asked to, with no input.
  virtual void raiseArcade() = 0;
  // What Home's live card names the arcade by, and the program's id for it.
  virtual std::string arcadeName() const = 0;
  virtual std::string arcadeBundleID() const = 0;
  virtual std::filesystem::path database() const = 0;

  // Quits the program as a user does, and waits for it to end.
  void quit() {
    ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
    EXPECT_EQ(shell->process->wait(), 0) << shell->process->output();
  }

  Json rows(const std::string& query) const { return sqlite3ToolRows(database(), query); }
  // Asks until `ready` holds for the query's rows, for at most `patience`.
  Json rowsWhen(const std::string& query, const std::function<bool(const Json&)>& ready,
                std::chrono::milliseconds patience = 20s) const {
    return sqlite3ToolRowsWhen(database(), query, ready, patience);
  }

  // Waits for the newest stored segment to be in that state.
  bool newestSegmentBecomes(const std::string& state) const {
    const auto isIt = [&](const Json& found) { return !found.empty() && found[0]["state"] == state; };
    return isIt(rowsWhen("SELECT state FROM state_segments ORDER BY started_at DESC, id DESC LIMIT 1", isIt, 60s));
  }

 protected:
  // Started by each desktop once its windows are there, and ended by its process id with the
  // test.
  std::unique_ptr<RunningShell> shell;
};

RuleRecord editorRule(const std::string& bundleID) {
  return {"rule-editor", RuleKind::bundleID, RuleMatchType::exact, bundleID, RuleClassification::productive, true};
}

class X11AbsenceDesktop final : public AbsenceDesktop {
 public:
  ~X11AbsenceDesktop() override { shell.reset(); }

  void start() {
    seedFinishedProfile(desktop, {editorRule("x11.editor")});
    shell = std::make_unique<RunningShell>();
    desktop.nudgePointer();
    ASSERT_NO_FATAL_FAILURE(startSessionThroughHomesPrompt());
    // (Present, whatever the start took on a loaded machine.)
    touch();
    activate(editor);
    ASSERT_TRUE(newestSegmentBecomes("focused")) << writeJson(rows("SELECT * FROM state_segments"));
  }

  void touch() override { desktop.nudgePointer(); }
  void raiseArcade() override { activate(arcade); }
  std::string arcadeName() const override { return "Arcade"; }
  std::string arcadeBundleID() const override { return "x11.arcade"; }
  std::filesystem::path database() const override { return desktop.folders.database(); }

 private:
  void activate(const TestWindow& window) const {
    const ProcessResult result = desktop.display.run({"xdotool", "windowactivate", "--sync", window.id()});
    ASSERT_EQ(result.exitStatus, 0) << result.output;
  }

  ShellDesktop desktop;
  const TestWindow editor{desktop.display, {"--class", "Editor", "--title", "notes.txt", "--pid", "1401"}};
  const TestWindow arcade{desktop.display, {"--class", "Arcade", "--title", "Level 3", "--pid", "1301"}};
};

class SwayAbsenceDesktop final : public AbsenceDesktop {
 public:
  ~SwayAbsenceDesktop() override { shell.reset(); }

  void start() {
    desktop.seedFinishedProfile({editorRule("x11.org.example.editor")});
    for (const char* appID : {"org.example.Arcade", "org.example.Editor"}) {
      windows.push_back(desktop.sway.compositor().startClient(
          {siblingProgram("lm_test_wayland_window").string(), "--app-id", appID, "--title", appID}));
      ASSERT_TRUE(windows.back()->waitForLineContaining("shown")) << windows.back()->output();
    }
    shell = std::make_unique<RunningShell>();
    ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }, 60s), "Home"))
        << shell->process->output();
    touch();
    ASSERT_FALSE(desktop.startSession().empty());
    // (Present, whatever the start took on a loaded machine.)
    touch();
    desktop.sway.focus("org.example.Editor");
    ASSERT_TRUE(newestSegmentBecomes("focused")) << writeJson(rows("SELECT * FROM state_segments"));
  }

  void touch() override {
    const ProcessResult typed = desktop.sway.compositor().run({"wtype", "-k", "Shift_L"});
    ASSERT_EQ(typed.exitStatus, 0) << typed.output;
  }
  void raiseArcade() override { desktop.sway.focus("org.example.Arcade"); }
  std::string arcadeName() const override { return "org.example.Arcade"; }
  std::string arcadeBundleID() const override { return "x11.org.example.arcade"; }
  std::filesystem::path database() const override { return desktop.folders.database(); }

 private:
  SwayDesktop desktop;
  std::vector<std::unique_ptr<ChildProcess>> windows;
};

// Classifies the window in front as distracting on Home's live card, as a user does with one
// click, and waits for the rule to be stored.
void classifyArcadeDistracting(const AbsenceDesktop& desktop) {
  ASSERT_EQ(hook({"click", "sidebar.home"}).exitStatus, 0);
  const std::string name = desktop.arcadeName();
  const auto offered = [&](const Json& dump) {
    return mainText(dump, "currentActivityLine", "accessibleName").find(name) != std::string::npos &&
           mainShows(dump, "liveSource.classify.distracting");
  };
  const Json live = dumpUntil(offered);
  ASSERT_TRUE(offered(live)) << writeJson(live);
  ASSERT_EQ(hook({"click", "liveSource.classify.distracting"}).exitStatus, 0);
  const Json rule =
      desktop.rowsWhen("SELECT classification FROM rules WHERE match_value = '" + desktop.arcadeBundleID() + "'",
                       [](const Json& found) { return !found.empty(); });
  ASSERT_EQ(rule, Json::parse(R"([{"classification":"distracting"}])"));
}

// Sleeps until that many seconds after `from` (a moment of the script, not an assertion).
void waitUntil(Date from, double seconds, SystemClock& clock) {
  const double left = from + seconds - clock.now();
  if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

// Plays the absence, quits the program and reads back what it stored.
void playAbsence(AbsenceDesktop& desktop, const AbsenceCase& absence) {
  SystemClock clock;
  EXPECT_EQ(desktop.rows("SELECT sampling_mode FROM focus_sessions"),
            Json::parse(R"([{"sampling_mode":"battery_saver"}])"));
  // The last input, between these two moments; then only the hook and database reads, which are
  // no input.
  const Date leftFrom = clock.now();
  ASSERT_NO_FATAL_FAILURE(desktop.touch());
  const Date leftTo = clock.now();
  if (absence.arcadeRaisedAfter) {
    waitUntil(leftTo, *absence.arcadeRaisedAfter, clock);
    ASSERT_NO_FATAL_FAILURE(desktop.raiseArcade());
  }
  if (absence.classifiedAfter && *absence.classifiedAfter >= 0) {
    waitUntil(leftTo, *absence.classifiedAfter, clock);
    ASSERT_NO_FATAL_FAILURE(classifyArcadeDistracting(desktop));
  }
  waitUntil(leftTo, absence.returnAfter, clock);
  const Date backFrom = clock.now();
  ASSERT_NO_FATAL_FAILURE(desktop.touch());
  const Date backTo = clock.now();
  ASSERT_LT(backFrom - leftTo, absence.returnAfter + 10) << "the machine was too slow to play the case";
  // Stored once the program has heard of the return.
  const auto returned = [&](const Json& found) { return !found.empty(); };
  ASSERT_TRUE(returned(desktop.rowsWhen("SELECT id FROM state_segments WHERE state != 'away' AND started_at > " +
                                            writeJson(Json(leftTo + kThreshold - kTolerance)),
                                        returned)))
      << writeJson(desktop.rows("SELECT state, started_at, ended_at FROM state_segments"));
  if (absence.classifiedAfter && *absence.classifiedAfter < 0) {
    waitUntil(backTo, -*absence.classifiedAfter, clock);
    ASSERT_NO_FATAL_FAILURE(classifyArcadeDistracting(desktop));
  }
  if (absence.stateOnReturn) {
    ASSERT_TRUE(desktop.newestSegmentBecomes(*absence.stateOnReturn));
  }
  ASSERT_NO_FATAL_FAILURE(desktop.quit());

  // Away is one stretch from the threshold's moment to the return, whatever began inside it.
  const Json segments =
      desktop.rows("SELECT state, reason, started_at, ended_at FROM state_segments ORDER BY started_at, id");
  SCOPED_TRACE(writeJson(segments));
  std::optional<std::pair<Date, Date>> away;
  std::optional<std::string> onReturn;
  for (const Json& segment : segments) {
    const Date start = segment["started_at"].get<double>();
    const Date end = segment["ended_at"].get<double>();
    if (end <= leftFrom) continue;
    if (away && !onReturn && std::abs(start - away->second) < 1e-3) {
      if (segment["state"] == "away") {
        away->second = end;
        continue;
      }
      onReturn = segment["state"].get<std::string>();
    }
    if (segment["state"] != "away") continue;
    ASSERT_FALSE(away) << "a second away stretch";
    EXPECT_EQ(segment["reason"], "idle_afk");
    away = {start, end};
  }
  ASSERT_TRUE(away) << "no away stored";
  // Seconds since the last input, which lies up to `leftTo - leftFrom` before `leftTo`.
  const double begins = away->first - leftTo;
  const double ends = away->second - leftTo;
  EXPECT_GE(begins, leftFrom - leftTo + kThreshold - kTolerance);
  EXPECT_LE(begins, kThreshold + kTolerance);
  EXPECT_GE(ends, backFrom - leftTo - kTolerance);
  EXPECT_LE(ends, backTo - leftTo + kTolerance);
  ASSERT_TRUE(onReturn) << "nothing stored after the away stretch";
  if (absence.stateOnReturn) {
    EXPECT_EQ(*onReturn, *absence.stateOnReturn);
  }

  // Judged again from the stored inputs under the rules it ended with: the stored timeline. (The
  // session is camera-less, so the phone policy plays no part.)
  BucketStore store(desktop.database().string(), clock);
  const Json session = desktop.rows("SELECT id FROM focus_sessions");
  ASSERT_EQ(session.size(), 1u);
  expectRebuildGivesBackTheStoredTimeline(store, session[0]["id"].get<std::string>(), store.allRules(),
                                          systemLocaleContext(), PhonePolicyEngine{});
}

std::string caseName(const ::testing::TestParamInfo<AbsenceCase>& info) { return info.param.name; }
void PrintTo(const AbsenceCase& absence, std::ostream* out) { *out << absence.name; }

class ShortAbsenceOnX11 : public ::testing::TestWithParam<AbsenceCase> {};

TEST_P(ShortAbsenceOnX11, IsAwayFromTheThresholdToTheReturnAndARebuildGivesBackTheStoredTimeline) {
  X11AbsenceDesktop desktop;
  ASSERT_NO_FATAL_FAILURE(desktop.start());
  playAbsence(desktop, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Absences, ShortAbsenceOnX11, ::testing::ValuesIn(kAbsences), caseName);

class ShortAbsenceOnSway : public ::testing::TestWithParam<AbsenceCase> {};

TEST_P(ShortAbsenceOnSway, IsAwayFromTheThresholdToTheReturnAndARebuildGivesBackTheStoredTimeline) {
  if (const auto missing = missingPrograms(swayDesktopPrograms())) GTEST_SKIP() << *missing;
  SwayAbsenceDesktop desktop;
  ASSERT_NO_FATAL_FAILURE(desktop.start());
  playAbsence(desktop, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Absences, ShortAbsenceOnSway, ::testing::ValuesIn(kAbsences), caseName);

}  // namespace
}  // namespace lanternmoss::test
