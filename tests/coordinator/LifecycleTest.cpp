#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/coordinator/CoordinatorHarness.hpp"

namespace lanternmoss::test {
namespace {

enum class Step { pauseByHand, resume, stop, screenInactive, screenActive, willSleep, didWake };

const char* stepName(Step step) {
  switch (step) {
    case Step::pauseByHand:
      return "pause";
    case Step::resume:
      return "resume";
    case Step::stop:
      return "stop";
    case Step::screenInactive:
      return "screen inactive";
    case Step::screenActive:
      return "screen active";
    case Step::willSleep:
      return "will sleep";
    case Step::didWake:
      return "did wake";
  }
  return "";
}

// The system's moments arrive as the desktop reports them: through the sleep watcher.
void run(CoordinatorHarness& harness, Step step) {
  SessionCoordinator& coordinator = harness.coordinator();
  switch (step) {
    case Step::pauseByHand:
      coordinator.pauseSessionManually();
      break;
    case Step::resume:
      coordinator.resumeSession();
      break;
    case Step::stop:
      coordinator.stopSessionManually();
      break;
    case Step::screenInactive:
      harness.systemEvents().send(SystemEvent::screenLocked);
      break;
    case Step::screenActive:
      harness.systemEvents().send(SystemEvent::screenUnlocked);
      break;
    case Step::willSleep:
      harness.systemEvents().send(SystemEvent::willSleep);
      break;
    case Step::didWake:
      harness.systemEvents().send(SystemEvent::didWake);
      break;
  }
}

constexpr const char* kScreenPaused = "Session paused because the screen became inactive.";
constexpr const char* kSleepPaused = "Session paused because the computer went to sleep.";
constexpr const char* kSleepStopped = "Automatic session stopped because the computer went to sleep.";
constexpr const char* kWoke = "The computer woke up. Resume the session when you are ready.";
constexpr const char* kScreenBack = "The screen is active again. Resume the session when you are ready.";

struct LifecycleCase {
  const char* name;
  // The session was started automatically at a login launch (else by the prompt, by hand).
  bool loginSession;
  std::vector<Step> steps;
  SessionStatus status;
  std::optional<std::string> pauseReason;
  std::vector<std::string> sessionEvents;
  std::optional<std::string> banner;
  // Telemetry after the start: "session_paused:system", "session_resumed:manual",
  // "session_completed:sleep_auto_login" (the pause kind, resume reason or stop reason).
  std::vector<std::string> telemetry;
};

// The event's name and its telling property, for the table.
std::string telemetryLine(const RecordingPostHogTracking::Capture& capture) {
  for (const char* key : {"pause_kind", "resume_reason", "stop_reason"})
    if (const auto found = capture.properties.find(key); found != capture.properties.end())
      return capture.event + ":" + found->second.get<std::string>();
  return capture.event;
}

std::string describe(const LifecycleCase& c) {
  std::string text = c.name;
  for (Step step : c.steps) text += std::string(" / ") + stepName(step);
  return text;
}

class LifecycleCases : public ::testing::TestWithParam<LifecycleCase> {};

// Each step a minute after the one before, with the one-second timer running in between.
TEST_P(LifecycleCases, EachStepIsStoredAndReloaded) {
  const LifecycleCase& c = GetParam();
  SCOPED_TRACE(describe(c));
  CoordinatorHarness harness;
  if (c.loginSession) {
    harness.seedSetting("automatic_session_on_login_enabled", "true");
    harness.launchedAsLoginItem = true;
  }
  SessionCoordinator& coordinator = harness.launch();
  if (!c.loginSession) harness.start();
  const std::optional<FocusSessionRecord> started = coordinator.live.currentSession.get();
  ASSERT_TRUE(started);
  const std::size_t capturedAtStart = harness.analytics().captures.size();
  for (Step step : c.steps) {
    harness.loop().advance(60);
    run(harness, step);
  }

  const Json row = harness.rows("SELECT status, last_pause_reason, ended_at, updated_at FROM focus_sessions;").at(0);
  EXPECT_EQ(row.at("status"), rawValue(c.status));
  EXPECT_EQ(row.at("last_pause_reason").is_null() ? std::nullopt
                                                  : std::optional(row.at("last_pause_reason").get<std::string>()),
            c.pauseReason);
  EXPECT_EQ(harness.lifecycleRows(), c.sessionEvents);
  EXPECT_EQ(coordinator.interface.warningBanner.get(), c.banner);
  std::vector<std::string> telemetry;
  const auto& captures = harness.analytics().captures;
  for (std::size_t i = capturedAtStart; i < captures.size(); ++i) telemetry.push_back(telemetryLine(captures[i]));
  EXPECT_EQ(telemetry, c.telemetry);
  // The frontmost-application and idle watchers run exactly while the session takes inputs.
  const bool running = c.status == SessionStatus::running;
  EXPECT_EQ(coordinator.frontmostAppWatcher().isRunning(), running);
  EXPECT_EQ(coordinator.idleWatcher().isRunning(), running);
  EXPECT_EQ(harness.activeWindow().observerCount(), running ? 1u : 0u);
  // The coordinator shows exactly what the store holds.
  if (c.status == SessionStatus::stopped) {
    EXPECT_FALSE(coordinator.live.currentSession.get());
    EXPECT_EQ(row.at("ended_at").get<double>(), row.at("updated_at").get<double>());
    EXPECT_EQ(row.at("ended_at").get<double>(), harness.clock().now());
    // The history opens on the stopped session.
    EXPECT_EQ(coordinator.interface.selectedDestination.get(), AppDestination::sessions);
    EXPECT_EQ(coordinator.interface.selectedSessionID.get(), started->id);
    EXPECT_TRUE(coordinator.interface.showsSelectedSessionDetail.get());
  } else {
    ASSERT_TRUE(coordinator.live.currentSession.get());
    EXPECT_EQ(coordinator.live.currentSession.get()->status, c.status);
    EXPECT_EQ(coordinator.live.currentSession.get()->lastPauseReason, c.pauseReason);
    EXPECT_EQ(coordinator.live.currentSessionLifecycleEvents.size(), c.sessionEvents.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Coordinator, LifecycleCases,
    ::testing::Values(
        LifecycleCase{
            "started by hand", false, {}, SessionStatus::running, std::nullopt, {"start:manual"}, std::nullopt, {}},
        LifecycleCase{"paused by hand",
                      false,
                      {Step::pauseByHand},
                      SessionStatus::paused,
                      "manual",
                      {"start:manual", "pause:manual"},
                      std::nullopt,
                      {"session_paused:manual"}},
        LifecycleCase{"resumed",
                      false,
                      {Step::pauseByHand, Step::resume},
                      SessionStatus::running,
                      std::nullopt,
                      {"start:manual", "pause:manual", "resume:manual"},
                      std::nullopt,
                      {"session_paused:manual", "session_resumed:manual"}},
        LifecycleCase{"stopped",
                      false,
                      {Step::pauseByHand, Step::resume, Step::stop},
                      SessionStatus::stopped,
                      std::nullopt,
                      {"start:manual", "pause:manual", "resume:manual", "stop:manual"},
                      std::nullopt,
                      {"session_paused:manual", "session_resumed:manual", "session_completed:manual"}},
        LifecycleCase{"a stop clears the banner",
                      false,
                      {Step::screenInactive, Step::stop},
                      SessionStatus::stopped,
                      std::nullopt,
                      {"start:manual", "pause:screen_inactive", "stop:manual"},
                      std::nullopt,
                      {"session_paused:system", "session_completed:manual"}},
        LifecycleCase{"screen locked",
                      false,
                      {Step::screenInactive},
                      SessionStatus::paused,
                      "screen_inactive",
                      {"start:manual", "pause:screen_inactive"},
                      kScreenPaused,
                      {"session_paused:system"}},
        LifecycleCase{"screen unlocked: only a banner",
                      false,
                      {Step::screenInactive, Step::screenActive},
                      SessionStatus::paused,
                      "screen_inactive",
                      {"start:manual", "pause:screen_inactive"},
                      kScreenBack,
                      {"session_paused:system"}},
        LifecycleCase{"a wake does not speak for a locked screen",
                      false,
                      {Step::screenInactive, Step::willSleep, Step::didWake},
                      SessionStatus::paused,
                      "screen_inactive",
                      {"start:manual", "pause:screen_inactive"},
                      kScreenPaused,
                      {"session_paused:system"}},
        LifecycleCase{"sleep",
                      false,
                      {Step::willSleep},
                      SessionStatus::paused,
                      "sleep",
                      {"start:manual", "pause:sleep"},
                      kSleepPaused,
                      {"session_paused:system"}},
        LifecycleCase{"wake: only a banner",
                      false,
                      {Step::willSleep, Step::didWake},
                      SessionStatus::paused,
                      "sleep",
                      {"start:manual", "pause:sleep"},
                      kWoke,
                      {"session_paused:system"}},
        LifecycleCase{"sleep and wake leave a session paused by hand alone",
                      false,
                      {Step::pauseByHand, Step::willSleep, Step::didWake, Step::screenInactive, Step::screenActive},
                      SessionStatus::paused,
                      "manual",
                      {"start:manual", "pause:manual"},
                      std::nullopt,
                      {"session_paused:manual"}},
        LifecycleCase{"resumed after sleep",
                      false,
                      {Step::willSleep, Step::didWake, Step::resume},
                      SessionStatus::running,
                      std::nullopt,
                      {"start:manual", "pause:sleep", "resume:manual"},
                      std::nullopt,
                      {"session_paused:system", "session_resumed:manual"}},
        LifecycleCase{
            "a login session", true, {}, SessionStatus::running, std::nullopt, {"start:auto_login"}, std::nullopt, {}},
        LifecycleCase{"a login session stops when the computer sleeps",
                      true,
                      {Step::willSleep},
                      SessionStatus::stopped,
                      std::nullopt,
                      {"start:auto_login", "stop:sleep"},
                      kSleepStopped,
                      {"session_completed:sleep_auto_login"}},
        LifecycleCase{"a login session paused by hand stops when the computer sleeps",
                      true,
                      {Step::pauseByHand, Step::willSleep},
                      SessionStatus::stopped,
                      std::nullopt,
                      {"start:auto_login", "pause:manual", "stop:sleep"},
                      kSleepStopped,
                      {"session_paused:manual", "session_completed:sleep_auto_login"}},
        LifecycleCase{"a login session is only paused by a locked screen, then stopped by sleep",
                      true,
                      {Step::screenInactive, Step::willSleep},
                      SessionStatus::stopped,
                      std::nullopt,
                      {"start:auto_login", "pause:screen_inactive", "stop:sleep"},
                      kSleepStopped,
                      {"session_paused:system", "session_completed:sleep_auto_login"}}),
    [](const ::testing::TestParamInfo<LifecycleCase>& param) { return "case" + std::to_string(param.index); });

TEST(CoordinatorLifecycle, WithoutASessionTheHandlersChangeNothingButTheClock) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  for (Step step : {Step::willSleep, Step::didWake, Step::screenInactive, Step::screenActive}) {
    harness.clock().advance(5);
    run(harness, step);
    EXPECT_EQ(coordinator.live.now.get(), harness.clock().now()) << stepName(step);
  }
  for (Step step : {Step::pauseByHand, Step::resume, Step::stop}) run(harness, step);
  EXPECT_TRUE(harness.rows("SELECT * FROM bucket_events;").empty());
  EXPECT_FALSE(coordinator.interface.warningBanner.get());
}

TEST(CoordinatorLifecycle, TheEventLogListsTheLifecycleNewestFirst) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  harness.loop().advance(60);
  coordinator.handleScreenInactive();
  harness.loop().advance(60);
  coordinator.resumeSession();

  const auto labels = [&] {
    std::vector<std::string> texts;
    for (const SessionEventLogEntry& entry : coordinator.live.currentEventLog.get()) texts.push_back(entry.label);
    return texts;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"Resume: manual", "Pause: screen inactive", "Start: manual"}));
  harness.loop().advance(60);
  coordinator.stopSessionManually();
  // The stopped session's detail opens with its whole log.
  EXPECT_EQ(labels(),
            (std::vector<std::string>{"Stop: manual", "Resume: manual", "Pause: screen inactive", "Start: manual"}));
  const std::vector<SessionEventLogEntry>& log = coordinator.live.currentEventLog.get();
  EXPECT_EQ(log.front().timestamp, harness.clock().now());
  EXPECT_NE(log[0].id, log[1].id);
}

TEST(CoordinatorLifecycle, AStartWhileASessionIsPausedResumesItInstead) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  harness.loop().advance(60);
  coordinator.pauseSessionManually();
  harness.loop().advance(60);
  coordinator.confirmSessionStartPrompt("Another", std::nullopt, std::nullopt, FocusSessionMode::screenFocus, "home");

  EXPECT_EQ(harness.rows("SELECT COUNT(*) AS n FROM focus_sessions;").at(0).at("n"), 1);
  EXPECT_EQ(harness.lifecycleRows(), (std::vector<std::string>{"start:manual", "pause:manual", "resume:manual"}));
  EXPECT_EQ(coordinator.live.currentSession.get()->goalText, "Essay");
}

TEST(CoordinatorLifecycle, ThePersonMissingPauseResumesOnlyWithARecentPersonOnCamera) {
  struct Case {
    SamplingMode mode;
    double sampleAge;
    bool resumes;
  };
  // Two sampling intervals: 6 s standard, 12 s balanced, 30 s battery saver, inclusive.
  for (const Case& c : {Case{SamplingMode::standard, 6, true}, Case{SamplingMode::standard, 7, false},
                        Case{SamplingMode::balanced, 7, true}, Case{SamplingMode::balanced, 13, false},
                        Case{SamplingMode::batterySaver, 30, true}}) {
    SCOPED_TRACE(std::string(rawValue(c.mode)) + " " + std::to_string(c.sampleAge));
    CoordinatorHarness harness;
    harness.seedSetting("sampling_mode", std::string(rawValue(c.mode)));
    harness.cameraPermission = std::make_shared<FakeCameraPermission>(CameraPermissionState::authorized);
    SessionCoordinator& coordinator = harness.launch();
    coordinator.confirmSessionStartPrompt("Essay", std::nullopt, std::nullopt, FocusSessionMode::screenFocus, "home");
    const std::string id = coordinator.live.currentSession.get()->id;
    // An automatic pause as the state engine records it.
    coordinator.store().pauseSession(id, "auto_pause_person_missing", harness.clock().now());
    coordinator.reloadFromStore();
    // The camera, still running for the automatically paused session, sees the person.
    harness.loop().drain();
    ASSERT_TRUE(harness.camera().deliver());
    harness.loop().drain();
    ASSERT_EQ(coordinator.inputs.lastCameraSampleAt.get(), harness.clock().now());
    harness.loop().advance(c.sampleAge);

    if (c.resumes) {
      coordinator.resumeSession();
      EXPECT_EQ(coordinator.live.currentSession.get()->status, SessionStatus::running);
    } else {
      try {
        coordinator.resumeSession();
        ADD_FAILURE() << "resumed without a recent person";
      } catch (const SessionCoordinatorError& error) {
        EXPECT_EQ(error.code(), 101);
        EXPECT_STREQ(error.what(), "Return to the camera before resuming this session.");
      }
      EXPECT_EQ(harness.lifecycleRows(), (std::vector<std::string>{"start:manual", "pause:auto_pause_person_missing"}));
    }
  }
}

}  // namespace
}  // namespace lanternmoss::test
