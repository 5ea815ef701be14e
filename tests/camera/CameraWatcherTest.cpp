#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Watchers/camera/CameraWatcher.hpp"
#include "Watchers/camera/CaptureScheduling.hpp"
#include "tests/camera/CameraTestSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeCameraPermission.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/FakeFrameSource.hpp"
#include "tests/support/LoopTaskQueue.hpp"
#include "tests/support/ManualLoop.hpp"

namespace lanternmoss {

// Failures show samples and statuses as their fields, not as bytes.
void PrintTo(const CameraInferenceSnapshot& s, std::ostream* os) {
  *os << "{at " << std::fixed << s.sampledAt << " person " << s.person << " phone " << s.phone << " personConf "
      << s.personConfidence << " phoneConf " << s.phoneConfidence << " " << rawValue(s.health) << " "
      << rawValue(s.samplingMode) << (s.attention ? " with attention" : "") << "}";
}

void PrintTo(const CameraWatcherStatusSnapshot& s, std::ostream* os) {
  *os << "{" << rawValue(s.permission) << " " << (s.health ? rawValue(*s.health) : "-") << " capturing "
      << s.isCapturing << " last " << std::fixed << s.lastSampleAt.value_or(-1) << " preset "
      << s.capturePresetLabel.value_or("-") << " \"" << s.detail << "\"}";
}

namespace {

using test::FakeFrameSource;
using test::ScriptedAnalyzer;
using O = ImageOrientation;
using P = CameraPermissionState;

constexpr Date kStart = 1'800'000'000;

constexpr const char* kDeniedText =
    "Camera access is denied. Give your user access to the camera (usually the video group) to resolve focus state.";
constexpr const char* kRestrictedText = "Camera access is restricted on this computer.";
constexpr const char* kNoDeviceText = "No camera device is available.";
constexpr const char* kStartingText = "Starting local camera capture.";
constexpr const char* kWarmingUpText = "Starting local camera capture. Waiting for the first clear frame.";
constexpr const char* kCouldNotStartText = "The camera could not start.";
constexpr const char* kInferenceFailedText = "Camera capture is active, but the last inference failed.";
constexpr const char* kLowConfidenceText =
    "The last frame did not produce a clear person signal. Adjust camera angle, distance, or lighting.";

// A person at the desk looking at the display: one pass, a healthy sample.
OrientationInference personAtTheDesk(double confidence = 0.9) {
  OrientationInference inference;
  inference.faceConfidence = confidence;
  inference.attention = test::attentionSnapshot(HeadPose::forward, 0.8, 0.8);
  return inference;
}

CameraWatcherStatusSnapshot status(P permission, std::optional<CameraHealth> health, bool capturing,
                                   std::optional<Date> lastSampleAt, std::string detail,
                                   std::optional<std::string> preset = std::nullopt) {
  return {permission, health, capturing, lastSampleAt, std::move(preset), std::move(detail)};
}

CameraInferenceSnapshot placeholder(Date at, CameraHealth health, SamplingMode mode = SamplingMode::standard) {
  CameraInferenceSnapshot snapshot;
  snapshot.sampledAt = at;
  snapshot.health = health;
  snapshot.samplingMode = mode;
  return snapshot;
}

// The watcher with a scripted camera, permission and analysis; its queue and the main loop
// are one manual loop on a fake clock, so every step happens when the test turns the loop.
class WatcherOnManualLoop : public ::testing::Test {
 protected:
  WatcherOnManualLoop() { make(CameraCaptureQuality::hd720p, 3.0); }

  void make(CameraCaptureQuality quality, double interval) {
    samples.clear();
    statuses.clear();
    auto ownedSource = std::make_unique<FakeFrameSource>();
    permission = std::make_shared<test::FakeCameraPermission>();
    auto ownedAnalyzer = std::make_unique<ScriptedAnalyzer>();
    source = ownedSource.get();
    analyzer = ownedAnalyzer.get();
    source->device = test::fakeCamera({{640, 480}, {1280, 720}, {1920, 1080}});
    CameraWatcher::Platform platform;
    platform.frameSource = std::move(ownedSource);
    platform.permission = permission;
    platform.analyzer = std::move(ownedAnalyzer);
    platform.clock = clock;
    platform.mainLoop = loop;
    platform.queue = std::make_unique<test::LoopTaskQueue>(*loop);
    platform.logger = log.logger("CameraWatcher");
    watcher = CameraWatcher::create(
        quality, [this](const CameraInferenceSnapshot& sample) { samples.push_back(sample); },
        [this](const CameraWatcherStatusSnapshot& status) { statuses.push_back(status); }, interval,
        std::move(platform));
  }

  // Runs what is queued and what falls due now.
  void settle() { loop->advance(0); }
  void advance(double seconds) { loop->advance(seconds); }
  Date now() const { return clock->now(); }

  // Starts capturing at `interval` and forgets what the start published.
  void startCapturing(double interval = 3.0) {
    watcher->start(interval);
    settle();
    ASSERT_TRUE(source->isRunning());
    samples.clear();
    statuses.clear();
  }

  // A frame arrives now and the queue handles it.
  void frame() {
    ASSERT_TRUE(source->deliver());
    settle();
  }

  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(kStart);
  std::shared_ptr<test::ManualLoop> loop = std::make_shared<test::ManualLoop>(*clock);
  test::CapturedLog log;
  FakeFrameSource* source = nullptr;
  std::shared_ptr<test::FakeCameraPermission> permission;
  ScriptedAnalyzer* analyzer = nullptr;
  std::vector<CameraInferenceSnapshot> samples;
  std::vector<CameraWatcherStatusSnapshot> statuses;
  std::shared_ptr<CameraWatcher> watcher;
};

// ---- permission status -----------------------------------------------------------------------

TEST_F(WatcherOnManualLoop, ANewWatcherPublishesNothingUntilAskedForItsStatus) {
  settle();
  EXPECT_TRUE(statuses.empty());
  EXPECT_EQ(permission->requests, 0);

  struct Case {
    P permission;
    CameraWatcherStatusSnapshot expected;
  };
  const std::vector<Case> cases = {
      {P::notDetermined,
       status(P::notDetermined, std::nullopt, false, std::nullopt, "Camera access has not been requested yet.")},
      {P::authorized, status(P::authorized, std::nullopt, false, std::nullopt,
                             "Camera is ready and only runs during active sessions.")},
      {P::denied, status(P::denied, CameraHealth::permissionDenied, false, std::nullopt, kDeniedText)},
      {P::restricted, status(P::restricted, CameraHealth::permissionDenied, false, std::nullopt, kRestrictedText)},
      {P::unavailable, status(P::unavailable, CameraHealth::unavailable, false, std::nullopt, kNoDeviceText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rawValue(c.permission));
    statuses.clear();
    permission->state = c.permission;
    watcher->publishCurrentStatus();
    settle();
    EXPECT_EQ(statuses, (std::vector{c.expected}));
  }
  EXPECT_EQ(permission->requests, 0);  // publishing never asks
  EXPECT_TRUE(samples.empty());
}

// ---- fallback --------------------------------------------------------------------------------

TEST_F(WatcherOnManualLoop, WhileCaptureCannotRunAPlaceholderArrivesAtOnceAndThenEveryInterval) {
  struct Case {
    const char* name;
    P permission;
    bool hasDevice;
    P published;
    CameraHealth health;
    const char* detail;
  };
  const std::vector<Case> cases = {
      {"access refused", P::denied, true, P::denied, CameraHealth::permissionDenied, kDeniedText},
      {"access restricted", P::restricted, true, P::restricted, CameraHealth::permissionDenied, kRestrictedText},
      {"no camera", P::unavailable, false, P::unavailable, CameraHealth::unavailable, kNoDeviceText},
      // Access granted, but the camera is gone by the time capture starts.
      {"camera gone", P::authorized, false, P::unavailable, CameraHealth::unavailable, kNoDeviceText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(CameraCaptureQuality::hd720p, 3.0);
    permission->state = c.permission;
    if (!c.hasDevice) source->device.reset();
    const Date t0 = now();

    watcher->start(3.0);
    settle();
    EXPECT_EQ(samples, (std::vector{placeholder(t0, c.health)}));
    EXPECT_EQ(statuses, (std::vector{status(c.published, c.health, false, std::nullopt, c.detail),
                                     status(c.published, c.health, false, t0, c.detail)}));

    advance(2.5);
    EXPECT_EQ(samples.size(), 1u);
    advance(0.5);
    advance(3);
    EXPECT_EQ(samples,
              (std::vector{placeholder(t0, c.health), placeholder(t0 + 3, c.health), placeholder(t0 + 6, c.health)}));
    EXPECT_EQ(statuses.back(), status(c.published, c.health, false, t0 + 6, c.detail));
    EXPECT_EQ(statuses.size(), 4u);
    EXPECT_EQ(source->starts, 0);
    EXPECT_TRUE(source->openedInputs.empty());
  }
}

TEST_F(WatcherOnManualLoop, PlaceholdersCarryTheSamplingModeOfTheInterval) {
  permission->state = P::unavailable;
  for (const auto& [interval, mode] : std::vector<std::pair<double, SamplingMode>>{
           {15, SamplingMode::batterySaver}, {6, SamplingMode::balanced}, {3, SamplingMode::standard}}) {
    samples.clear();
    watcher->start(interval);
    settle();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].samplingMode, mode) << interval;
  }
}

TEST(FallbackTimerPeriod, IsTheIntervalInWholeMillisecondsAndAtLeastAQuarterSecond) {
  const std::vector<std::pair<double, std::int64_t>> cases = {{0.1, 250}, {0.2504, 250}, {0.2505, 251}, {0.2506, 251},
                                                              {3, 3000},  {6, 6000},     {15, 15000},   {2.9994, 2999}};
  for (const auto& [interval, period] : cases) EXPECT_EQ(fallbackTimerPeriodMilliseconds(interval), period) << interval;
}

TEST_F(WatcherOnManualLoop, AShortIntervalFallsBackEveryQuarterSecond) {
  permission->state = P::denied;
  watcher->start(0.1);
  settle();
  advance(1.0);
  std::vector<Date> times;
  for (const CameraInferenceSnapshot& sample : samples) times.push_back(sample.sampledAt - kStart);
  EXPECT_EQ(times, (std::vector<Date>{0, 0.25, 0.5, 0.75, 1.0}));
}

TEST_F(WatcherOnManualLoop, ANewIntervalRestartsTheFallbackAtOnceWithTheNewPeriod) {
  permission->state = P::denied;
  watcher->start(3);
  settle();
  advance(1);
  watcher->start(6);
  settle();
  advance(6);
  std::vector<Date> times;
  for (const CameraInferenceSnapshot& sample : samples) times.push_back(sample.sampledAt - kStart);
  EXPECT_EQ(times, (std::vector<Date>{0, 1, 7}));
  EXPECT_EQ(samples.back().samplingMode, SamplingMode::balanced);
}

TEST_F(WatcherOnManualLoop, StopInTheFallbackEndsThePlaceholders) {
  permission->state = P::denied;
  watcher->start(3);
  settle();
  watcher->stop();
  settle();
  EXPECT_EQ(statuses.back(), status(P::denied, CameraHealth::permissionDenied, false, kStart, kDeniedText));
  const std::size_t before = samples.size();
  advance(30);
  EXPECT_EQ(samples.size(), before);
  EXPECT_EQ(loop->pendingTimers(), 0u);
}

TEST_F(WatcherOnManualLoop, AReleasedWatcherLeavesItsTimerAndAccessQuestionWithoutEffect) {
  permission->state = P::denied;
  watcher->start(3);
  settle();
  permission->state = P::notDetermined;
  watcher->refreshCapture();  // the gate asks for access; the question stays open
  settle();
  ASSERT_EQ(permission->requests, 1);
  samples.clear();
  statuses.clear();

  watcher.reset();
  advance(10);
  permission->answer(P::authorized);
  advance(10);
  EXPECT_TRUE(samples.empty());
  EXPECT_TRUE(statuses.empty());
}

// ---- access requests -------------------------------------------------------------------------

TEST_F(WatcherOnManualLoop, AStartWithAccessNeverAskedAsksAndTheAnswerRunsTheGateAgain) {
  permission->state = P::notDetermined;
  watcher->start(3);
  settle();
  EXPECT_EQ(permission->requests, 1);
  EXPECT_EQ(statuses, (std::vector{status(P::notDetermined, std::nullopt, false, std::nullopt,
                                          "Requesting camera access for live presence checks.")}));
  EXPECT_FALSE(source->isRunning());

  permission->answer(P::authorized);
  settle();
  EXPECT_TRUE(source->isRunning());
  EXPECT_EQ(statuses.back(), status(P::authorized, std::nullopt, true, std::nullopt, kStartingText, "720p"));
}

TEST_F(WatcherOnManualLoop, ARefusedAnswerFallsBack) {
  permission->state = P::notDetermined;
  watcher->start(3);
  settle();
  permission->answer(P::denied);
  settle();
  EXPECT_FALSE(source->isRunning());
  EXPECT_EQ(samples, (std::vector{placeholder(kStart, CameraHealth::permissionDenied)}));
}

TEST_F(WatcherOnManualLoop, AStoppedWatcherAsksOnlyWhenTheUserRequestsAccess) {
  permission->state = P::notDetermined;
  watcher->refreshCapture();
  settle();
  EXPECT_EQ(permission->requests, 0);
  EXPECT_EQ(statuses.back().detail, "Camera access has not been requested yet.");

  watcher->requestAccessOrRefresh();
  settle();
  EXPECT_EQ(permission->requests, 1);
  EXPECT_EQ(statuses.back().detail, "Requesting camera access for live presence checks.");

  // Answered while stopped: the new permission is published, nothing starts.
  permission->answer(P::authorized);
  settle();
  EXPECT_EQ(statuses.back(), status(P::authorized, std::nullopt, false, std::nullopt,
                                    "Camera is ready and only runs during active sessions."));
  EXPECT_FALSE(source->isRunning());

  watcher->requestAccessOrRefresh();  // decided already: no question
  settle();
  EXPECT_EQ(permission->requests, 1);
}

// ---- capture configuration -------------------------------------------------------------------

TEST_F(WatcherOnManualLoop, CaptureStartsAtTheFirstPresetTheCameraOffers) {
  struct Case {
    CameraCaptureQuality quality;
    std::vector<FrameSize> sizes;
    std::optional<FrameSize> opened;
    const char* label;
  };
  const std::vector<Case> cases = {
      {CameraCaptureQuality::hd720p, {{640, 480}, {1280, 720}, {1920, 1080}}, FrameSize{1280, 720}, "720p"},
      {CameraCaptureQuality::hd1080p, {{640, 480}, {1280, 720}, {1920, 1080}}, FrameSize{1920, 1080}, "1080p"},
      {CameraCaptureQuality::hd720p, {{640, 480}, {1920, 1080}}, FrameSize{1920, 1080}, "1080p"},
      {CameraCaptureQuality::hd1080p, {{1280, 720}}, FrameSize{1280, 720}, "720p"},
      // Neither resolution: the device's best.
      {CameraCaptureQuality::hd1080p, {{320, 240}, {800, 600}, {640, 480}}, FrameSize{800, 600}, "High"},
      // A camera that names no size keeps the preset unset.
      {CameraCaptureQuality::hd720p, {}, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label ? c.label : "no preset");
    make(c.quality, 3.0);
    source->device = test::fakeCamera(c.sizes);
    watcher->start(3);
    settle();
    EXPECT_EQ(source->openedInputs, (std::vector<FakeFrameSource::OpenedInput>{{"/dev/video0", c.opened}}));
    EXPECT_TRUE(source->isRunning());
    ASSERT_FALSE(statuses.empty());
    const std::optional<std::string> label = c.label ? std::optional<std::string>(c.label) : std::nullopt;
    EXPECT_EQ(statuses.back(), status(P::authorized, std::nullopt, true, std::nullopt, kStartingText, label));
  }
  EXPECT_EQ(log.entries().back(), (test::LogEntry{"info", "com.velmora.Lanternmoss", "CameraWatcher",
                                                  "Starting local camera capture. device=Fake Camera preset=unknown"}));
}

TEST(CaptureFrameRate, TheTargetFollowsTheIntervalAndIsMovedIntoTheDevicesRange) {
  struct Case {
    double interval;
    std::vector<FrameRateRange> ranges;
    std::optional<double> rate;
  };
  const std::vector<Case> cases = {
      {3, {{1, 30}}, 5},
      {5.9, {{1, 30}}, 5},
      {6, {{1, 30}}, 3},
      {14.99, {{1, 30}}, 3},
      {15, {{1, 30}}, 2},
      {15, {{3, 30}}, 3},
      {15, {{1, 1}}, 1},
      // Ranges combine: the lowest minimum and the highest maximum.
      {3, {{15, 15}, {30, 30}}, 15},
      {3, {{7.5, 7.5}, {30, 30}}, 7.5},
      // The duration is counted in six-hundredths of a second: 600 / 7 rounds to 86 of them.
      {3, {{7, 30}}, 600.0 / 86},
      {3, {}, std::nullopt},
      {3, {{0, 0}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(cappedFrameRate(c.interval, c.ranges), c.rate) << c.interval;
}

TEST_F(WatcherOnManualLoop, EachCaptureStartCapsTheFrameRateForItsInterval) {
  watcher->start(3);
  settle();
  watcher->start(6);
  settle();
  watcher->start(15);
  settle();
  EXPECT_EQ(source->frameRates, (std::vector<double>{5, 3, 2}));
  // The interval changed, the camera did not: one configuration, one running capture.
  EXPECT_EQ(source->openedInputs.size(), 1u);
  EXPECT_EQ(source->starts, 1);
}

TEST_F(WatcherOnManualLoop, AStartAtPracticallyTheSameIntervalChangesNothing) {
  watcher->start(3);
  settle();
  statuses.clear();
  watcher->start(3.0005);
  settle();
  EXPECT_TRUE(statuses.empty());
  EXPECT_EQ(source->frameRates.size(), 1u);

  watcher->start(3.002);
  settle();
  EXPECT_EQ(source->frameRates.size(), 2u);
  EXPECT_EQ(statuses.size(), 1u);

  // Stopped, the same interval starts again: the tolerance is for a started watcher only.
  watcher->stop();
  settle();
  watcher->start(3.002);
  settle();
  EXPECT_TRUE(source->isRunning());
}

TEST_F(WatcherOnManualLoop, AFailedCaptureStartIsLoggedAndFallsBack) {
  struct Case {
    const char* name;
    std::function<void(FakeFrameSource&)> breakIt;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"input refused", [](FakeFrameSource& s) { s.refusesInput = true; }, "Could not add the camera input."},
      {"device not opened", [](FakeFrameSource& s) { s.openError = "Could not open the camera: Device busy"; },
       "Could not open the camera: Device busy"},
      {"frame rate refused", [](FakeFrameSource& s) { s.frameRateError = "frame rate refused"; }, "frame rate refused"},
      {"stream refused", [](FakeFrameSource& s) { s.startError = "stream refused"; }, "stream refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(CameraCaptureQuality::hd720p, 3.0);
    c.breakIt(*source);
    watcher->start(3);
    settle();
    EXPECT_FALSE(source->isRunning());
    EXPECT_EQ(samples, (std::vector{placeholder(kStart, CameraHealth::unavailable)}));
    EXPECT_EQ(statuses.front(),
              status(P::authorized, CameraHealth::unavailable, false, std::nullopt, kCouldNotStartText));
    EXPECT_EQ(log.entries().back(), (test::LogEntry{"error", "com.velmora.Lanternmoss", "CameraWatcher",
                                                    "Failed to start capture session: " + c.logged}));
  }
}

TEST_F(WatcherOnManualLoop, AfterAFrameRateFailureTheNextStartKeepsTheConfigurationAndRetriesTheRate) {
  source->frameRateError = "busy";
  watcher->start(3);
  settle();
  source->frameRateError.reset();
  watcher->refreshCapture();
  settle();
  EXPECT_EQ(source->openedInputs.size(), 1u);
  EXPECT_EQ(source->frameRates, (std::vector<double>{5, 5}));
  EXPECT_TRUE(source->isRunning());
  // Capture replaced the fallback: no more placeholders.
  const std::size_t before = samples.size();
  advance(10);
  EXPECT_EQ(samples.size(), before);
}

TEST_F(WatcherOnManualLoop, ARefreshDuringCaptureReappliesTheRateButNeitherReconfiguresNorRestartsTheWarmup) {
  startCapturing();
  advance(1.5);
  watcher->refreshCapture();
  settle();
  EXPECT_EQ(statuses, (std::vector{status(P::authorized, std::nullopt, true, std::nullopt, kStartingText, "720p")}));
  EXPECT_EQ(source->openedInputs.size(), 1u);
  EXPECT_EQ(source->frameRates.size(), 2u);
  EXPECT_EQ(source->starts, 1);

  // 2.5 s after the capture started (1 s after the refresh) the warm-up is over.
  advance(1);
  analyzer->results.clear();  // nobody: a low-confidence frame
  frame();
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].health, CameraHealth::confidenceLow);
}

TEST_F(WatcherOnManualLoop, ANewQualityWaitsForTheNextCaptureStart) {
  startCapturing();
  watcher->setCaptureQuality(CameraCaptureQuality::hd1080p);
  settle();
  EXPECT_EQ(source->openedInputs.size(), 1u);

  watcher->stop();
  watcher->start(3);
  settle();
  EXPECT_EQ(source->openedInputs.back(), (FakeFrameSource::OpenedInput{"/dev/video0", FrameSize{1920, 1080}}));
  EXPECT_EQ(statuses.back().capturePresetLabel, "1080p");
}

TEST_F(WatcherOnManualLoop, StoppingClosesTheCameraAndKeepsItsConfiguration) {
  startCapturing();
  watcher->stop();
  settle();
  EXPECT_FALSE(source->isRunning());
  EXPECT_EQ(statuses, (std::vector{status(P::authorized, std::nullopt, false, std::nullopt,
                                          "Camera is ready and only runs during active sessions.")}));
  EXPECT_FALSE(source->deliver());

  watcher->start(3);
  settle();
  EXPECT_TRUE(source->isRunning());
  EXPECT_EQ(source->openedInputs.size(), 1u);
  EXPECT_EQ(source->starts, 2);
}

// ---- the frame gate --------------------------------------------------------------------------

TEST_F(WatcherOnManualLoop, ADeliveredSampleIsFollowedByItsStatus) {
  struct Case {
    double interval;
    const char* detail;
  };
  for (const Case& c : std::vector<Case>{{3, "Sampling locally every 3 seconds."},
                                         {6, "Sampling locally every 6 seconds."},
                                         {15, "Sampling locally every 15 seconds."},
                                         {2.9, "Sampling locally every 2 seconds."}}) {
    SCOPED_TRACE(c.interval);
    make(CameraCaptureQuality::hd720p, 3.0);
    startCapturing(c.interval);
    analyzer->results[O::up] = personAtTheDesk();
    frame();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_TRUE(samples[0].person);
    EXPECT_EQ(samples[0].health, CameraHealth::ok);
    EXPECT_EQ(samples[0].sampledAt, now());
    EXPECT_EQ(samples[0].samplingMode, samplingModeForInterval(c.interval));
    EXPECT_EQ(statuses, (std::vector{status(P::authorized, CameraHealth::ok, true, now(), c.detail, "720p")}));
  }
}

TEST_F(WatcherOnManualLoop, OneFrameIsInferredPerInterval) {
  startCapturing(3);
  analyzer->results[O::up] = personAtTheDesk();
  frame();
  advance(0.5);
  frame();
  advance(2.25);
  frame();
  EXPECT_EQ(analyzer->calls.size(), 1u);
  advance(0.25);  // 3 s after the first
  frame();
  EXPECT_EQ(analyzer->calls.size(), 2u);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[1].sampledAt - samples[0].sampledAt, 3);
}

TEST_F(WatcherOnManualLoop, FramesArrivingWhileOneIsQueuedAreDropped) {
  startCapturing(3);
  analyzer->results[O::up] = personAtTheDesk();
  ASSERT_TRUE(source->deliver());
  ASSERT_TRUE(source->deliver());
  ASSERT_TRUE(source->deliver());
  EXPECT_EQ(loop->drain(), 3u);  // one frame, its sample and its status
  EXPECT_EQ(samples.size(), 1u);
}

TEST_F(WatcherOnManualLoop, AFailedInferenceIsReportedAndStillUsesUpTheInterval) {
  startCapturing(3);
  analyzer->beforePass = [](O) { throw std::runtime_error("vision request failed"); };
  frame();
  EXPECT_EQ(samples, (std::vector{placeholder(now(), CameraHealth::inferenceError)}));
  EXPECT_EQ(
      statuses,
      (std::vector{status(P::authorized, CameraHealth::inferenceError, true, now(), kInferenceFailedText, "720p")}));
  EXPECT_EQ(log.entries().back(), (test::LogEntry{"error", "com.velmora.Lanternmoss", "CameraWatcher",
                                                  "Camera inference failed: vision request failed"}));

  analyzer->beforePass = nullptr;
  analyzer->results[O::up] = personAtTheDesk();
  advance(1);
  frame();
  EXPECT_EQ(samples.size(), 1u);
  advance(2);
  frame();
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[1].health, CameraHealth::ok);
}

TEST_F(WatcherOnManualLoop, DuringTheWarmupOnlyLowConfidenceFramesAreHeldBack) {
  // Frames come every half second: the 0.5 s interval lets each of them through the gate.
  startCapturing(0.5);
  analyzer->results.clear();  // nobody
  advance(1);
  frame();
  EXPECT_TRUE(samples.empty());
  EXPECT_EQ(statuses, (std::vector{status(P::authorized, std::nullopt, true, std::nullopt, kWarmingUpText, "720p")}));

  advance(1);  // 2 s after the start: over
  frame();
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].health, CameraHealth::confidenceLow);
  EXPECT_EQ(statuses.back(),
            status(P::authorized, CameraHealth::confidenceLow, true, now(), kLowConfidenceText, "720p"));
}

TEST_F(WatcherOnManualLoop, TheFirstClearFrameEndsTheWarmup) {
  startCapturing(0.5);
  advance(0.5);
  analyzer->results[O::up] = personAtTheDesk();
  frame();
  ASSERT_EQ(samples.size(), 1u);
  advance(0.5);
  analyzer->results.clear();
  frame();
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[1].health, CameraHealth::confidenceLow);
}

TEST_F(WatcherOnManualLoop, AStaleSampleMakesTheNextFrameDue) {
  watcher->requestSampleIfStale(0);  // stopped: nothing
  settle();
  startCapturing(3);
  analyzer->results[O::up] = personAtTheDesk();
  // Never sampled: due already, and still due.
  watcher->requestSampleIfStale(3);
  frame();
  ASSERT_EQ(samples.size(), 1u);

  advance(2);
  watcher->requestSampleIfStale(2);  // exactly as old as allowed: not stale
  frame();
  EXPECT_EQ(samples.size(), 1u);
  watcher->requestSampleIfStale(1.999);
  frame();
  EXPECT_EQ(samples.size(), 2u);
}

TEST_F(WatcherOnManualLoop, AStaleRequestDoesNotTouchTheFallback) {
  permission->state = P::denied;
  watcher->start(3);
  settle();
  advance(1);
  watcher->requestSampleIfStale(0);
  settle();
  advance(1.9);
  EXPECT_EQ(samples.size(), 1u);
}

TEST_F(WatcherOnManualLoop, StopForgetsWhatRecentFramesShowed) {
  // A phone beside a person seen sideways, remembered by the tracker, the phone smoothing, the
  // attention history and the remembered orientation.
  auto phoneBesidePerson = personAtTheDesk();
  phoneBesidePerson.phoneDetection =
      PhoneObjectDetection{0.9, {"cell phone=0.90"}, {300, 100, 60, 120}, true, 1, false};
  const auto run = [&](bool stopBetween) {
    make(CameraCaptureQuality::hd720p, 3.0);
    startCapturing(0.5);
    analyzer->results[O::left] = phoneBesidePerson;
    frame();
    EXPECT_TRUE(samples.back().phone);
    if (stopBetween) {
      watcher->stop();
      watcher->start(0.5);
      settle();
    }
    analyzer->results.clear();
    analyzer->calls.clear();
    analyzer->results[O::up] = personAtTheDesk();
    advance(2.5);  // past a new warm-up
    frame();
    return samples.back();
  };

  const CameraInferenceSnapshot kept = run(false);
  EXPECT_TRUE(kept.phone);  // held by the tracker
  EXPECT_EQ(analyzer->calls.front(), O::left);

  const CameraInferenceSnapshot forgotten = run(true);
  EXPECT_FALSE(forgotten.phone);
  EXPECT_EQ(forgotten.phoneConfidence, 0);
  EXPECT_EQ(analyzer->calls, (std::vector<O>{O::up}));
}

TEST_F(WatcherOnManualLoop, AttentionSettingsReachTheAnalysis) {
  const AttentionCalibration calibration{.capturedAt = 1, .baselinePitchDegrees = 4};
  watcher->setAttentionSignals(false, calibration);
  startCapturing(3);
  analyzer->results[O::up] = personAtTheDesk();
  frame();
  EXPECT_EQ(analyzer->settings.back(), (AttentionSettings{false, calibration}));
}

}  // namespace
}  // namespace lanternmoss
