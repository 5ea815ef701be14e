// Every second of a session counted once, in the state it was spent. Whatever happens to a
// session (pauses by hand and by the system, away time, stops, a program that quits, is killed
// or starts again hours later, a desktop that stops telling which window is in front, a rule,
// the scoring or the sampling changed meanwhile), its stored segments never overlap, lie within
// its start and end, and cover the time it ran, each second in the state the desktop gave it,
// to within what the inputs allow (about a second); paused time, and time no program watched,
// is in no segment. Each action is stored at its own second, and a stretch of running time is
// in a state from its first moment. The live figures equal the store's, the session's detail,
// the dashboard and the exports count exactly the stored segments, and the timeline judged again
// from the stored inputs is the one recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "coordinator/ExportFiles.hpp"
#include "model/ExportTexts.hpp"
#include "platform/wayland/NotifiedIdleTime.hpp"
#include "platform/wayland/ToplevelActivity.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/coordinator/StoredFigures.hpp"
#include "tests/coordinator/StoredTimelineRebuild.hpp"

namespace lanternmoss::test {
namespace {

// What the inputs allow: an idle sample tells the time without input in whole seconds, and a
// desktop that does not tell the user's return is asked for it each second while the user is
// away. Everything else is known at its moment.
constexpr double kTolerance = 1.0;
// How far behind a killed program's last write may be: the running session's newest segment is
// kept stored this close to the present, whatever the sampling interval.
constexpr double kLastWriteLag = SessionCoordinator::kStoredSegmentEndLagSeconds;
constexpr double kOneHour = 3600;

const ActiveWindow kEditorWindow{"com.microsoft.VSCode", "Code", 41, "notes.md", WindowKind::normal};
const ActiveWindow kMusicWindow{"com.spotify.client", "Spotify", 42, "Spotify", WindowKind::normal};
const ActiveWindow kLedgerWindow{"org.example.Tallybook", "Tallybook", 43, "March", WindowKind::normal};
const ActiveWindow kBrowserWindow{"com.google.Chrome", "Chrome", 44, "Arcade", WindowKind::normal};
const std::string kGamesSite = "games.example";

// Which desktop's way of losing and regaining the active window a scenario plays.
enum class DesktopWay {
  // A source that learns nothing until it is asked again (an X display's window manager gone
  // and back): restored without an activation.
  asked,
  // One told by a report that comes with the window (the GNOME Shell extension, the KWin
  // script): an activation, then restored.
  reported,
  // The wlroots compositors' list of toplevels, the real one, fed the compositor's events.
  wlroots,
};

// Which desktop's way of telling the idle time a scenario plays. The user at the desk touches
// keyboard or pointer all the time; away, nothing at all.
enum class IdleWay {
  // The X server's count since the last input, asked at each sample and never told.
  x11,
  // The real NotifiedIdleTime, as each desktop's source feeds it: a notification after its
  // timeout without input, and another at the first input (wlroots' ext_idle_notifier_v1, KWin's
  // idle notifier, Mutter's idle and user-active watches).
  wlroots,
  kde,
  gnome,
};

// The X server's own count: the time since the last input, whenever asked; none while the
// server cannot tell.
class ServerIdleCount final : public IdleTimeSource {
 public:
  explicit ServerIdleCount(FakeClock& clock) : clock_(clock) {}
  std::optional<double> idleSeconds() override {
    if (!tells) return std::nullopt;
    return leftAt ? clock_.now() - *leftAt : 0.0;
  }

  std::optional<Date> leftAt;
  bool tells = true;

 private:
  FakeClock& clock_;
};

// The desktop's idle time, which outlives the program's runs.
class DeskIdle {
 public:
  DeskIdle(IdleWay way, FakeClock& clock, ManualLoop& loop) : clock_(clock), loop_(loop) {
    if (way == IdleWay::x11) {
      count_ = std::make_shared<ServerIdleCount>(clock);
    } else {
      notified_ = std::make_shared<NotifiedIdleTime>([&clock] { return clock.now(); });
      notified_->setAvailable(true);
    }
  }
  DeskIdle(const DeskIdle&) = delete;
  DeskIdle& operator=(const DeskIdle&) = delete;
  ~DeskIdle() { loop_.cancel(notification_); }

  std::shared_ptr<IdleTimeSource> source() const {
    if (count_) return count_;
    return notified_;
  }

  // The last input is now.
  void leave() {
    leftAt_.push_back(clock_.now());
    if (count_) {
      count_->leftAt = clock_.now();
      return;
    }
    // The desktop notices after its timeout.
    notification_ = loop_.after(NotifiedIdleTime::kTimeoutSeconds, [idle = std::weak_ptr(notified_)] {
      if (const auto strong = idle.lock()) strong->idled();
    });
  }
  // The X server stops or starts again telling the idle time.
  void setTelling(bool tells) {
    if (count_) count_->tells = tells;
  }
  // When the user left the desk, each time.
  const std::vector<Date>& leftAt() const { return leftAt_; }

  // Input again, from now on.
  void comeBack() {
    if (count_) {
      count_->leftAt.reset();
      return;
    }
    loop_.cancel(notification_);
    notified_->resumed();
  }

 private:
  FakeClock& clock_;
  ManualLoop& loop_;
  std::shared_ptr<ServerIdleCount> count_;
  std::shared_ptr<NotifiedIdleTime> notified_;
  TimerHandle notification_;
  std::vector<Date> leftAt_;
};

// The desk a scenario plays on: the harness's coordinator, its fake desktop and its clock.
class AccountingDesk {
 public:
  AccountingDesk(DesktopWay desktop, IdleWay idle, SamplingMode sampling, bool loginSession)
      : desktop_(desktop), idle_(idle, harness.clock(), harness.loop()) {
    if (desktop_ == DesktopWay::wlroots)
      toplevels_ = std::make_shared<ToplevelActivity>(harness.loop(), DesktopEntries({}), harness.log().logger("Wl"));
    harness.seedSetting("sampling_mode", std::string(rawValue(sampling)));
    if (loginSession) {
      harness.seedSetting("automatic_session_on_login_enabled", "true");
      harness.launchedAsLoginItem = true;
    }
    show(kEditorWindow);
    launch();
    if (!loginSession) harness.start();
    start_ = harness.clock().now();
    noteAction();
  }

  void launch() {
    SessionCoordinatorDependencies dependencies = harness.dependencies();
    if (toplevels_) dependencies.activeWindowSource = toplevels_;
    dependencies.idleTimeSource = idle_.source();
    harness.launch(std::move(dependencies));
    harness.loop().drain();
  }

  SessionCoordinator& coordinator() { return harness.coordinator(); }
  Date start() const { return start_; }
  // Seconds since the session began.
  double elapsed() { return harness.clock().now() - start_; }
  void waitUntil(double secondsAfterStart) { harness.loop().advance(secondsAfterStart - elapsed()); }

  void show(const ActiveWindow& window) {
    if (toplevels_) {
      toplevels_->setOffered(true);
      showToplevel(window);
    } else {
      harness.activeWindow().activate(window);
    }
    harness.loop().drain();
  }
  void loseDesktop() {
    if (toplevels_)
      toplevels_->setOffered(false);
    else
      harness.activeWindow().lose();
    harness.loop().drain();
  }
  void regainDesktop(const ActiveWindow& window) {
    if (toplevels_) {
      toplevels_->setOffered(true);
      showToplevel(window);
    } else {
      harness.activeWindow().restore(window, desktop_ == DesktopWay::reported);
    }
    harness.loop().drain();
  }
  DeskIdle& idle() { return idle_; }

  // An action that writes a lifecycle change happens now.
  void noteAction() { actionTimes_.push_back(harness.clock().now()); }
  const std::vector<Date>& actionTimes() const { return actionTimes_; }

  CoordinatorHarness harness;

 private:
  void showToplevel(const ActiveWindow& window) {
    const ToplevelActivity::Handle handle = ++handles_;
    toplevels_->added(handle);
    toplevels_->appIDChanged(handle, window.bundleID == kEditorWindow.bundleID ? "code" : "spotify");
    toplevels_->titleChanged(handle, window.title.value_or(""));
    toplevels_->stateChanged(handle, true);
    toplevels_->done(handle);
  }

  DesktopWay desktop_;
  DeskIdle idle_;
  std::shared_ptr<ToplevelActivity> toplevels_;
  ToplevelActivity::Handle handles_ = 0;
  Date start_ = 0;
  std::vector<Date> actionTimes_;
};

using DeskAction = std::function<void(AccountingDesk&)>;

DeskAction bringToFront(const ActiveWindow& window) {
  return [window](AccountingDesk& desk) { desk.show(window); };
}
// The window in front changes its title by itself.
DeskAction retitle(const ActiveWindow& window, const std::string& title) {
  return [window, title](AccountingDesk& desk) {
    ActiveWindow retitled = window;
    retitled.title = title;
    desk.harness.activeWindow().setActiveWindow(retitled);
  };
}
DeskAction leaveTheDesk() {
  return [](AccountingDesk& desk) { desk.idle().leave(); };
}
DeskAction backAtTheDesk() {
  return [](AccountingDesk& desk) {
    desk.idle().comeBack();
    desk.harness.loop().drain();
  };
}
// The X server cannot tell the idle time for a while (its extension gone, then back).
DeskAction idleUntold() {
  return [](AccountingDesk& desk) { desk.idle().setTelling(false); };
}
DeskAction idleToldAgain() {
  return [](AccountingDesk& desk) { desk.idle().setTelling(true); };
}
DeskAction pauseByHand() {
  return [](AccountingDesk& desk) {
    desk.noteAction();
    desk.coordinator().pauseSessionManually();
  };
}
DeskAction resumeByHand() {
  return [](AccountingDesk& desk) {
    desk.noteAction();
    desk.coordinator().resumeSession();
    desk.harness.loop().drain();
  };
}
DeskAction stopByHand() {
  return [](AccountingDesk& desk) {
    desk.noteAction();
    desk.coordinator().stopSessionManually();
  };
}
DeskAction systemSays(SystemEvent event) {
  return [event](AccountingDesk& desk) {
    desk.noteAction();
    desk.harness.systemEvents().send(event);
  };
}
// The program quits: its close hook pauses the running session by hand, and the process ends.
DeskAction quitProgram() {
  return [](AccountingDesk& desk) {
    desk.noteAction();
    desk.coordinator().pauseSessionManually();
    desk.harness.quit();
  };
}
// The process ends at once, writing nothing more; and a new one starts on the same file.
DeskAction killProgram() {
  return [](AccountingDesk& desk) { desk.harness.quit(); };
}
DeskAction startProgram() {
  return [](AccountingDesk& desk) { desk.launch(); };
}
DeskAction desktopLost() {
  return [](AccountingDesk& desk) { desk.loseDesktop(); };
}
DeskAction desktopRegained(const ActiveWindow& window) {
  return [window](AccountingDesk& desk) { desk.regainDesktop(window); };
}
// The session's record says it was paused automatically: it keeps taking inputs.
DeskAction pausedAutomatically() {
  return [](AccountingDesk& desk) {
    desk.noteAction();
    SessionCoordinator& coordinator = desk.coordinator();
    coordinator.store().pauseSession(coordinator.live.currentSession.get()->id, "auto_pause_distracting_app",
                                     desk.harness.clock().now());
    coordinator.reloadFromStore();
  };
}
DeskAction classifyProductive(const ActiveWindow& window) {
  return [window](AccountingDesk& desk) {
    ASSERT_TRUE(desk.coordinator().classifyTarget({RuleKind::bundleID, window.bundleID, window.appName},
                                                  RuleClassification::productive));
  };
}
DeskAction classifySite(const std::string& domain, RuleClassification classification) {
  return [domain, classification](AccountingDesk& desk) {
    ASSERT_TRUE(desk.coordinator().classifyTarget({RuleKind::domain, domain, domain}, classification));
  };
}
// The browser in front reports its page.
DeskAction pageInFront(const std::string& domain) {
  return [domain](AccountingDesk& desk) {
    desk.coordinator().applyBrowserDomainEvent({"Chrome", domain, "https", std::nullopt, "Arcade", 0, 1});
    desk.harness.loop().drain();
  };
}
DeskAction changeScoring(FocusScoringMode mode) {
  return [mode](AccountingDesk& desk) { desk.coordinator().setScoringMode(mode); };
}
DeskAction changeSampling(SamplingMode mode) {
  return [mode](AccountingDesk& desk) {
    desk.coordinator().setSamplingMode(mode);
    desk.harness.loop().drain();
  };
}
// The clock and the live breakdown while paused: the time up to the pause, however long it lasts.
DeskAction clockShows(double seconds) {
  return [seconds](AccountingDesk& desk) {
    const SessionBreakdown b = desk.coordinator().currentSessionLiveBreakdown();
    EXPECT_NEAR(b.focused + b.neutral + b.attention + b.phone + b.digital + b.away + b.unknown + b.setup, seconds,
                1e-6);
  };
}
// The figures the coordinator keeps live (the dashboard's today and period, the breakdown, the
// recent list) are those the store gives.
DeskAction liveFiguresAreTheStores() {
  return [](AccountingDesk& desk) {
    SessionCoordinator& coordinator = desk.coordinator();
    ASSERT_TRUE(coordinator.live.currentSession.get());
    coordinator.refreshDashboardSnapshot(true);
    expectFiguresOfTheStore(coordinator, "at " + std::to_string(desk.elapsed()) + " s");
  };
}

struct DeskStep {
  double at;  // seconds after the session began
  DeskAction action;
};

// A stretch of the session's running time, and the state the inputs gave it.
struct RunningStretch {
  double from;
  double to;
  SessionState state;
  // How much of it may be missing from the state: what the inputs allow, or a sampling interval
  // for a program killed at its end (which writes nothing more).
  double slack = kTolerance;
};

struct AccountingScenario {
  const char* name;
  std::vector<DeskStep> steps;
  // The running time: every other moment between the start and the end is in no segment.
  std::vector<RunningStretch> running;
  DesktopWay desktop = DesktopWay::asked;
  bool loginSession = false;
  IdleWay idle = IdleWay::x11;
  SamplingMode sampling = SamplingMode::standard;
};

struct StoredSegment {
  SessionState state;
  Date start;
  Date end;
};

double overlapSeconds(Date aStart, Date aEnd, Date bStart, Date bEnd) {
  return std::max(0.0, std::min(aEnd, bEnd) - std::max(aStart, bStart));
}

// The cells of one line of an exported CSV, where every cell is quoted.
std::vector<std::string> commaSeparatedCells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

void PrintTo(const AccountingScenario& scenario, std::ostream* out) { *out << scenario.name; }

class Accounting : public ::testing::TestWithParam<AccountingScenario> {};

TEST_P(Accounting, EverySecondIsStoredOnceInTheStateItWasSpent) {
  const AccountingScenario& scenario = GetParam();
  AccountingDesk desk(scenario.desktop, scenario.idle, scenario.sampling, scenario.loginSession);
  for (const DeskStep& step : scenario.steps) {
    desk.waitUntil(step.at);
    step.action(desk);
  }
  if (desk.harness.running() && desk.coordinator().live.currentSession.get()) liveFiguresAreTheStores()(desk);
  const Date start = desk.start();

  // As an independent reader finds them.
  const Json sessions = desk.harness.rows("SELECT id, status, ended_at FROM focus_sessions;");
  ASSERT_EQ(sessions.size(), 1u);
  const std::string id = sessions.at(0).at("id").get<std::string>();
  const std::optional<Date> endedAt = sessions.at(0).at("ended_at").is_null()
                                          ? std::nullopt
                                          : std::optional(sessions.at(0).at("ended_at").get<double>());
  std::vector<StoredSegment> segments;
  for (const Json& row :
       desk.harness.rows("SELECT state, started_at, ended_at FROM state_segments ORDER BY started_at, id;"))
    segments.push_back({*fromRawValue<SessionState>(row.at("state").get<std::string>()),
                        row.at("started_at").get<double>(), row.at("ended_at").get<double>()});
  ASSERT_FALSE(segments.empty());

  // Within the session, in order, never overlapping.
  const Date end = endedAt.value_or(desk.harness.clock().now());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    SCOPED_TRACE("segment " + std::to_string(i));
    EXPECT_GE(segments[i].start, start);
    // A segment holds time: none is left behind by two changes at one moment.
    EXPECT_LT(segments[i].start, segments[i].end);
    EXPECT_LE(segments[i].end, end);
    if (i > 0) {
      EXPECT_LE(segments[i - 1].end, segments[i].start);
    }
  }

  // Each stretch of running time covered in its state, to within what the inputs allow; the
  // time between the stretches in no segment at all.
  double runningSeconds = 0;
  double slack = 0;
  for (const RunningStretch& stretch : scenario.running) {
    SCOPED_TRACE("stretch from " + std::to_string(stretch.from));
    const Date from = start + stretch.from;
    const Date to = start + stretch.to;
    runningSeconds += to - from;
    slack += stretch.slack;
    double inState = 0;
    for (const StoredSegment& segment : segments)
      if (segment.state == stretch.state) inState += overlapSeconds(from, to, segment.start, segment.end);
    EXPECT_GE(inState, (to - from) - stretch.slack) << rawValue(stretch.state);
    // However short, a stretch is not lost.
    EXPECT_GT(inState, 0) << rawValue(stretch.state);
  }
  double stored = 0;
  double outside = 0;
  for (const StoredSegment& segment : segments) {
    stored += segment.end - segment.start;
    double inside = 0;
    for (const RunningStretch& stretch : scenario.running)
      inside += overlapSeconds(start + stretch.from, start + stretch.to, segment.start, segment.end);
    outside += (segment.end - segment.start) - inside;
  }
  EXPECT_NEAR(outside, 0, 1e-6) << "time stored outside the running time";
  EXPECT_LE(stored, runningSeconds + 1e-6);
  EXPECT_GE(stored, runningSeconds - slack);

  // Every start, pause, resume and stop is stored at the second it happened, and the running
  // stretch a start or a resume begins is in a state from that moment (the inactivity timeout
  // dates its stop by the last activity).
  for (const Json& change : desk.harness.rows(
           "SELECT ts, json_extract(payload_json, '$.event') AS event FROM bucket_events "
           "WHERE bucket_id = 'raw.session' AND json_extract(payload_json, '$.reason') != 'inactive_timeout';")) {
    const Date at = change.at("ts").get<double>();
    const std::string event = change.at("event").get<std::string>();
    SCOPED_TRACE(event + " at " + std::to_string(at - start));
    EXPECT_TRUE(std::any_of(desk.actionTimes().begin(), desk.actionTimes().end(), [&](Date action) {
      return std::abs(action - at) < 1e-6;
    })) << "stored at no action's time";
    if (event == "start" || event == "resume") {
      EXPECT_TRUE(std::any_of(segments.begin(), segments.end(), [&](const StoredSegment& segment) {
        return std::abs(segment.start - at) < 1e-6;
      })) << "no segment begins there";
    }
  }

  // Every session ends paused or stopped here: that last change ends the newest segment at its
  // own time, in the state it was in; but the inactivity timeout, which ends a session long after
  // anything was seen of it, counts none of that time.
  const Json lastChange = desk.harness.rows(
      "SELECT ts, json_extract(payload_json, '$.reason') AS reason FROM bucket_events "
      "WHERE bucket_id = 'raw.session' ORDER BY ts DESC, id DESC LIMIT 1;");
  if (lastChange.at(0).at("reason").get<std::string>() != "inactive_timeout")
    EXPECT_EQ(segments.back().end, lastChange.at(0).at("ts").get<double>());
  else
    EXPECT_LE(segments.back().end, start + scenario.running.back().to);

  // Each idle event is stored at the change it tells, with the idle time at that moment: away
  // a minute after the user left, back with none.
  for (const Json& row : desk.harness.rows(
           "SELECT ts, json_extract(payload_json, '$.afk') AS afk, json_extract(payload_json, '$.idleSeconds') AS "
           "idle FROM bucket_events WHERE bucket_id = 'raw.idle' ORDER BY ts, id;")) {
    const Date at = row.at("ts").get<double>();
    const auto idle = row.at("idle").get<std::int64_t>();
    SCOPED_TRACE("idle event at " + std::to_string(at - start));
    if (row.at("afk").get<int>() == 0) {
      EXPECT_LT(idle, IdleWatcher::kAfkThresholdSeconds);
      continue;
    }
    EXPECT_GE(idle, IdleWatcher::kAfkThresholdSeconds);
    const std::vector<Date>& left = desk.idle().leftAt();
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [&](Date leftAt) {
      return std::abs(at - static_cast<double>(idle) - leftAt) <= kTolerance;
    })) << "its idle time names no moment the user left";
  }

  // The same seconds, stored by state.
  std::map<SessionState, double> byState;
  for (const StoredSegment& segment : segments) byState[segment.state] += segment.end - segment.start;

  // What a later run shows of it: the session's detail, the dashboard, the exports.
  desk.harness.quit();
  desk.harness.launchedAsLoginItem = false;
  desk.launch();
  SessionCoordinator& later = desk.coordinator();
  later.selectSession(id);
  const std::optional<SessionSnapshot> detail = later.selectedSessionSnapshot();
  ASSERT_TRUE(detail);
  const DashboardSnapshot dashboard = later.history.dashboardSnapshot.get();
  const std::vector<std::string> csv = [&] {
    std::vector<std::string> lines;
    std::stringstream text(later.exportFiles().refreshExportText(ExportFileKind::sessionsCSV));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }();
  ASSERT_EQ(csv.size(), 2u);
  const std::vector<std::string> row = commaSeparatedCells(csv[1]);
  // Each state the scenarios meet, its seconds in the detail, and its column in the export.
  const SessionBreakdown& shown = detail->breakdown;
  const struct {
    SessionState state;
    double detailSeconds;
    std::size_t csvColumn;
  } counted[] = {{SessionState::focused, shown.focused, 8},
                 {SessionState::neutral, shown.neutral, 9},
                 {SessionState::digitalDistraction, shown.digital, 11},
                 {SessionState::away, shown.away, 12},
                 {SessionState::unknown, shown.unknown, 13}};
  double total = 0;
  for (const auto& c : counted) {
    SCOPED_TRACE(std::string(rawValue(c.state)));
    total += byState[c.state];
    EXPECT_NEAR(c.detailSeconds, byState[c.state], 1e-6);
    ASSERT_GT(row.size(), c.csvColumn);
    EXPECT_NEAR(std::stod(row[c.csvColumn]), byState[c.state], 0.001);
  }
  EXPECT_NEAR(total, stored, 1e-6) << "a state the table does not count";
  EXPECT_NEAR(dashboard.focusTodaySeconds, byState[SessionState::focused], 1e-6);
  EXPECT_NEAR(dashboard.analytics.totalSeconds, total, 1e-6);

  const Json archive = parseJson(later.exportFiles().refreshExportText(ExportFileKind::archiveJSON));
  const Json& archived = archive.at("stateSegments");
  ASSERT_EQ(archived.size(), segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    EXPECT_EQ(archived.at(i).at("state").get<std::string>(), rawValue(segments[i].state));
    EXPECT_EQ(archived.at(i).at("startedAt").get<double>(), segments[i].start);
    EXPECT_EQ(archived.at(i).at("endedAt").get<double>(), segments[i].end);
  }

  // Judged again window by window from its stored inputs, under the rules it ended with, the
  // timeline is what was recorded: a rule changed now relabels nothing that was not the rule's,
  // and the changes stored late (away told by a later sample) are found where they happened.
  expectRebuildGivesBackTheStoredTimeline(later.store(), id, later.history.rules.get(),
                                          LocaleContext::make("en_US", "UTC"), later.phonePolicyEngine());
}

const SessionState kFocusedState = SessionState::focused;
const SessionState kNeutralState = SessionState::neutral;
const SessionState kDistractedState = SessionState::digitalDistraction;
const SessionState kAwayState = SessionState::away;
const SessionState kUnknownState = SessionState::unknown;

INSTANTIATE_TEST_SUITE_P(
    Scenarios, Accounting,
    ::testing::Values(
        AccountingScenario{"a pause by hand, with nothing done meanwhile",
                           {{10, pauseByHand()},
                            {40, clockShows(10)},
                            {70, resumeByHand()},
                            {85, liveFiguresAreTheStores()},
                            {90, stopByHand()}},
                           {{0, 10, kFocusedState}, {70, 90, kFocusedState}}},
        AccountingScenario{"a pause by hand, with another window in front before and during it",
                           {{5, bringToFront(kMusicWindow)},
                            {10, pauseByHand()},
                            {30, bringToFront(kEditorWindow)},
                            {70, resumeByHand()},
                            {80, liveFiguresAreTheStores()},
                            {90, stopByHand()}},
                           {{0, 5, kFocusedState}, {5, 10, kDistractedState}, {70, 90, kFocusedState}}},
        // Between two ticks of the one-second clock: each at its own moment, none at the tick's.
        AccountingScenario{"pauses, resumes and the stop each stored at its own second",
                           {{10.4, pauseByHand()},
                            {40.7, clockShows(10.4)},
                            {70.6, resumeByHand()},
                            {71.1, pauseByHand()},
                            {80.3, resumeByHand()},
                            {80.35, pauseByHand()},
                            {84.8, resumeByHand()},
                            {90.2, liveFiguresAreTheStores()},
                            {95.6, stopByHand()}},
                           {{0, 10.4, kFocusedState},
                            {70.6, 71.1, kFocusedState},
                            {80.3, 80.35, kFocusedState},
                            {84.8, 95.6, kFocusedState}}},
        AccountingScenario{"sleep and wake",
                           {{10, systemSays(SystemEvent::willSleep)},
                            {40, clockShows(10)},
                            {70, systemSays(SystemEvent::didWake)},
                            {75, resumeByHand()},
                            {95, stopByHand()}},
                           {{0, 10, kFocusedState}, {75, 95, kFocusedState}}},
        AccountingScenario{"the screen locked and unlocked",
                           {{10.3, systemSays(SystemEvent::screenLocked)},
                            {70, systemSays(SystemEvent::screenUnlocked)},
                            {72.6, resumeByHand()},
                            {90, stopByHand()}},
                           {{0, 10.3, kFocusedState}, {72.6, 90, kFocusedState}}},
        // Away from the moment the idle time reached a minute, whenever a sample told it; back
        // from the first input, which the desktop tells at once or is asked for each second.
        AccountingScenario{"away and back on X11, sampled every 15 s",
                           {{4.8, leaveTheDesk()}, {100.3, backAtTheDesk()}, {120, stopByHand()}},
                           {{0, 64.8, kFocusedState}, {64.8, 100.3, kAwayState}, {100.3, 120, kFocusedState}},
                           DesktopWay::asked,
                           false,
                           IdleWay::x11,
                           SamplingMode::batterySaver},
        AccountingScenario{"away and back on X11, sampled every 3 s",
                           {{10.5, leaveTheDesk()}, {95.2, backAtTheDesk()}, {110, stopByHand()}},
                           {{0, 70.5, kFocusedState}, {70.5, 95.2, kAwayState}, {95.2, 110, kFocusedState}}},
        AccountingScenario{"away and back on wlroots' idle notifier, sampled every 15 s",
                           {{4.8, leaveTheDesk()}, {100.3, backAtTheDesk()}, {120, stopByHand()}},
                           {{0, 64.8, kFocusedState}, {64.8, 100.3, kAwayState}, {100.3, 120, kFocusedState}},
                           DesktopWay::wlroots,
                           false,
                           IdleWay::wlroots,
                           SamplingMode::batterySaver},
        AccountingScenario{"away and back on KDE's idle notifier, sampled every 6 s",
                           {{7.3, leaveTheDesk()}, {90.6, backAtTheDesk()}, {100, stopByHand()}},
                           {{0, 67.3, kFocusedState}, {67.3, 90.6, kAwayState}, {90.6, 100, kFocusedState}},
                           DesktopWay::reported,
                           false,
                           IdleWay::kde,
                           SamplingMode::balanced},
        AccountingScenario{"away and back on GNOME's idle monitor, sampled every 15 s",
                           {{2.2, leaveTheDesk()}, {130.9, backAtTheDesk()}, {140, stopByHand()}},
                           {{0, 62.2, kFocusedState}, {62.2, 130.9, kAwayState}, {130.9, 140, kFocusedState}},
                           DesktopWay::reported,
                           false,
                           IdleWay::gnome,
                           SamplingMode::batterySaver},
        // Away from the threshold's moment, between two samples as well, and whatever came to the
        // front by itself after it.
        AccountingScenario{
            "a window raised by itself while the user is away",
            {{5, leaveTheDesk()}, {70, bringToFront(kMusicWindow)}, {100.4, backAtTheDesk()}, {110, stopByHand()}},
            {{0, 65, kFocusedState}, {65, 100.4, kAwayState}, {100.4, 110, kDistractedState}},
            DesktopWay::asked,
            false,
            IdleWay::x11,
            SamplingMode::batterySaver},
        // Absences just past the threshold, shorter than it plus a sampling interval: each is
        // stored, however short its away part; one just short of it is none.
        AccountingScenario{"an absence of 61 s on X11, sampled every 15 s",
                           {{3.7, leaveTheDesk()}, {64.9, backAtTheDesk()}, {80, stopByHand()}},
                           {{0, 63.7, kFocusedState}, {63.7, 64.9, kAwayState}, {64.9, 80, kFocusedState}},
                           DesktopWay::asked,
                           false,
                           IdleWay::x11,
                           SamplingMode::batterySaver},
        AccountingScenario{"an absence of 60.4 s on wlroots' idle notifier, sampled every 15 s",
                           {{3.7, leaveTheDesk()}, {64.1, backAtTheDesk()}, {80, stopByHand()}},
                           {{0, 63.7, kFocusedState}, {63.7, 64.1, kAwayState}, {64.1, 80, kFocusedState}},
                           DesktopWay::wlroots,
                           false,
                           IdleWay::wlroots,
                           SamplingMode::batterySaver},
        AccountingScenario{"an absence of 73 s on GNOME's idle monitor, sampled every 15 s",
                           {{8.2, leaveTheDesk()}, {81.2, backAtTheDesk()}, {95, stopByHand()}},
                           {{0, 68.2, kFocusedState}, {68.2, 81.2, kAwayState}, {81.2, 95, kFocusedState}},
                           DesktopWay::reported,
                           false,
                           IdleWay::gnome,
                           SamplingMode::batterySaver},
        AccountingScenario{"an absence of 59 s is none",
                           {{3.7, leaveTheDesk()}, {62.7, backAtTheDesk()}, {80, stopByHand()}},
                           {{0, 80, kFocusedState}},
                           DesktopWay::asked,
                           false,
                           IdleWay::x11,
                           SamplingMode::batterySaver},
        // Away told late (the server could not tell the idle time at the threshold's moment): it
        // still begins there, and the window that raised itself meanwhile is away too.
        AccountingScenario{"away told late, after a window raised itself",
                           {{5, leaveTheDesk()},
                            {50, idleUntold()},
                            {70, bringToFront(kMusicWindow)},
                            {80.5, idleToldAgain()},
                            {100.4, backAtTheDesk()},
                            {110, stopByHand()}},
                           {{0, 65, kFocusedState}, {65, 100.4, kAwayState}, {100.4, 110, kDistractedState}}},
        // A quick rule while away relabels what the rule is about and nothing else: the away
        // stretch stays away, whatever began inside it.
        AccountingScenario{"a quick rule after a window raised itself while the user is away",
                           {{5, leaveTheDesk()},
                            {100, bringToFront(kMusicWindow)},
                            {110.3, classifyProductive(kMusicWindow)},
                            {130.4, backAtTheDesk()},
                            {140, stopByHand()}},
                           {{0, 65, kFocusedState}, {65, 130.4, kAwayState}, {130.4, 140, kFocusedState}},
                           DesktopWay::asked,
                           false,
                           IdleWay::x11,
                           SamplingMode::batterySaver},
        AccountingScenario{"a quick rule after the desktop was lost while the user is away",
                           {{5, leaveTheDesk()},
                            {70, desktopLost()},
                            {80.2, classifyProductive(kMusicWindow)},
                            {90, desktopRegained(kMusicWindow)},
                            {96.6, classifySite(kGamesSite, RuleClassification::distracting)},
                            {100.4, backAtTheDesk()},
                            {110, stopByHand()}},
                           {{0, 65, kFocusedState}, {65, 100.4, kAwayState}, {100.4, 110, kFocusedState}},
                           DesktopWay::reported,
                           false,
                           IdleWay::kde,
                           SamplingMode::balanced},
        AccountingScenario{
            "resumed while still away, then a quick rule",
            {{5, leaveTheDesk()},
             {80, pauseByHand()},
             {100.2, resumeByHand()},
             {112.9, classifyProductive(kMusicWindow)},
             {120.5, backAtTheDesk()},
             {130, stopByHand()}},
            {{0, 65, kFocusedState}, {65, 80, kAwayState}, {100.2, 120.5, kAwayState}, {120.5, 130, kFocusedState}},
            DesktopWay::asked,
            false,
            IdleWay::x11,
            SamplingMode::batterySaver},
        AccountingScenario{"locked while away, and back after the unlock",
                           {{5, leaveTheDesk()},
                            {90.3, systemSays(SystemEvent::screenLocked)},
                            {150, systemSays(SystemEvent::screenUnlocked)},
                            {150, backAtTheDesk()},
                            {152.6, resumeByHand()},
                            {170, stopByHand()}},
                           {{0, 65, kFocusedState}, {65, 90.3, kAwayState}, {152.6, 170, kFocusedState}}},
        AccountingScenario{"the program killed while the session ran, sampled every 15 s",
                           {{40, killProgram()}, {43, startProgram()}, {60, stopByHand()}},
                           {{0, 40, kFocusedState, kLastWriteLag}, {43, 60, kFocusedState}},
                           DesktopWay::asked,
                           false,
                           IdleWay::x11,
                           SamplingMode::batterySaver},
        AccountingScenario{"left before a pause and still away at the resume",
                           {{5, leaveTheDesk()},
                            {30.2, pauseByHand()},
                            {100.4, resumeByHand()},
                            {110.7, backAtTheDesk()},
                            {120, stopByHand()}},
                           {{0, 30.2, kFocusedState}, {100.4, 110.7, kAwayState}, {110.7, 120, kFocusedState}}},
        AccountingScenario{"stopped while away",
                           {{5, leaveTheDesk()}, {90.5, stopByHand()}},
                           {{0, 65, kFocusedState}, {65, 90.5, kAwayState}}},
        AccountingScenario{"the program quit while the session ran", {{20, quitProgram()}}, {{0, 20, kFocusedState}}},
        AccountingScenario{"the program killed and started again at once",
                           {{20, killProgram()}, {22, startProgram()}, {40, stopByHand()}},
                           {{0, 20, kFocusedState, kLastWriteLag}, {22, 40, kFocusedState}}},
        AccountingScenario{"the program killed and started again ten minutes later",
                           {{20, killProgram()}, {620, startProgram()}, {640, stopByHand()}},
                           {{0, 20, kFocusedState, kLastWriteLag}, {620, 640, kFocusedState}}},
        AccountingScenario{"the program killed and started again after the inactivity timeout",
                           {{20, killProgram()}, {3 * kOneHour + 60, startProgram()}},
                           {{0, 20, kFocusedState, kLastWriteLag}}},
        AccountingScenario{"paused, and resumed after the inactivity timeout",
                           {{10, pauseByHand()}, {5 * kOneHour, resumeByHand()}},
                           {{0, 10, kFocusedState}}},
        AccountingScenario{"an automatic session put to sleep",
                           {{30, systemSays(SystemEvent::willSleep)}},
                           {{0, 30, kFocusedState}},
                           DesktopWay::asked,
                           true},
        AccountingScenario{"paused automatically, which keeps the session watched",
                           {{5, bringToFront(kMusicWindow)}, {10, pausedAutomatically()}, {40, stopByHand()}},
                           {{0, 5, kFocusedState}, {5, 40, kDistractedState}}},
        AccountingScenario{"the desktop lost and regained, asked again",
                           {{10, desktopLost()}, {40, desktopRegained(kEditorWindow)}, {60, stopByHand()}},
                           {{0, 10, kFocusedState}, {10, 40, kUnknownState}, {40, 60, kFocusedState}}},
        // An X display's window manager killed and started again while the editor retitles itself
        // every two seconds: the source tells nothing of a window it cannot see.
        AccountingScenario{"the window manager lost while the editor retitles itself, and back",
                           {{10.6, desktopLost()},
                            {12, retitle(kEditorWindow, "notes.md *")},
                            {14, retitle(kEditorWindow, "notes.md")},
                            {16, retitle(kEditorWindow, "notes.md *")},
                            {18, retitle(kEditorWindow, "notes.md")},
                            {26.3, desktopRegained(kEditorWindow)},
                            {28, retitle(kEditorWindow, "notes.md *")},
                            {40, stopByHand()}},
                           {{0, 10.6, kFocusedState}, {10.6, 26.3, kUnknownState}, {26.3, 40, kFocusedState}}},
        AccountingScenario{"the desktop lost and regained, reporting another window",
                           {{10, desktopLost()}, {40, desktopRegained(kMusicWindow)}, {60, stopByHand()}},
                           {{0, 10, kFocusedState}, {10, 40, kUnknownState}, {40, 60, kDistractedState}},
                           DesktopWay::reported},
        AccountingScenario{"the desktop lost and regained, reporting the same window",
                           {{10, desktopLost()}, {40, desktopRegained(kEditorWindow)}, {60, stopByHand()}},
                           {{0, 10, kFocusedState}, {10, 40, kUnknownState}, {40, 60, kFocusedState}},
                           DesktopWay::reported},
        AccountingScenario{"the compositor's list of windows lost and offered again",
                           {{10, desktopLost()}, {40, desktopRegained(kEditorWindow)}, {60, stopByHand()}},
                           {{0, 10, kFocusedState}, {10, 40, kUnknownState}, {40, 60, kFocusedState}},
                           DesktopWay::wlroots},
        AccountingScenario{"the desktop lost during a pause",
                           {{10, pauseByHand()},
                            {20, desktopLost()},
                            {70, resumeByHand()},
                            {90, desktopRegained(kEditorWindow)},
                            {100, stopByHand()}},
                           {{0, 10, kFocusedState}, {70, 90, kUnknownState}, {90, 100, kFocusedState}}},
        // The page reported last is no longer in front once the desktop cannot tell what is.
        AccountingScenario{
            "a page that matches a rule in front when the desktop is lost",
            {{0, classifySite(kGamesSite, RuleClassification::distracting)},
             {5, bringToFront(kBrowserWindow)},
             {5.3, pageInFront(kGamesSite)},
             {20.5, desktopLost()},
             {40, desktopRegained(kEditorWindow)},
             {60, stopByHand()}},
            {{0, 5, kFocusedState}, {5, 20.5, kDistractedState}, {20.5, 40, kUnknownState}, {40, 60, kFocusedState}}},
        AccountingScenario{"a rule changed during a pause",
                           {{10, bringToFront(kMusicWindow)},
                            {20, pauseByHand()},
                            {40, classifyProductive(kMusicWindow)},
                            {70, resumeByHand()},
                            {90, stopByHand()}},
                           {{0, 10, kFocusedState}, {10, 20, kFocusedState}, {70, 90, kFocusedState}}},
        AccountingScenario{"the scoring changed during a pause",
                           {{0.2, bringToFront(kLedgerWindow)},
                            {10, pauseByHand()},
                            {40, changeScoring(FocusScoringMode::permissive)},
                            {70, resumeByHand()},
                            {90, stopByHand()}},
                           {{0, 10, kNeutralState}, {70, 90, kNeutralState}}},
        // A change while the session runs takes none of its time, between two samples as well.
        // (A quick rule relabels the session's past: the music counts as focused throughout.)
        AccountingScenario{"a rule changed while the session runs",
                           {{10, bringToFront(kMusicWindow)},
                            {27.5, classifyProductive(kMusicWindow)},
                            {33, liveFiguresAreTheStores()},
                            {50, stopByHand()}},
                           {{0, 50, kFocusedState}},
                           DesktopWay::asked,
                           false,
                           IdleWay::x11,
                           SamplingMode::batterySaver},
        AccountingScenario{"the scoring changed while the session runs",
                           {{0.2, bringToFront(kLedgerWindow)},
                            {27.5, changeScoring(FocusScoringMode::permissive)},
                            {50, stopByHand()}},
                           {{0, 50, kNeutralState}},
                           DesktopWay::asked,
                           false,
                           IdleWay::x11,
                           SamplingMode::batterySaver},
        AccountingScenario{"the sampling changed while the session runs",
                           {{27.5, changeSampling(SamplingMode::standard)},
                            {43.2, changeSampling(SamplingMode::batterySaver)},
                            {50, stopByHand()}},
                           {{0, 50, kFocusedState}},
                           DesktopWay::asked,
                           false,
                           IdleWay::x11,
                           SamplingMode::batterySaver}),
    [](const ::testing::TestParamInfo<AccountingScenario>& scenario) {
      std::string name;
      for (const char c : std::string(scenario.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace lanternmoss::test
