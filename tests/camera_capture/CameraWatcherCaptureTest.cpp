#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Watchers/camera/CameraWatcher.hpp"
#include "platform/CameraPermission.hpp"
#include "platform/video/V4l2FrameSource.hpp"
#include "platform/video/VideoFileFrameSource.hpp"
#include "tests/camera/CameraTestSupport.hpp"
#include "tests/camera_capture/CaptureTestSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeCameraPermission.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/ManualLoop.hpp"

namespace lanternmoss {
namespace {

using P = CameraPermissionState;

// Sees a person looking at the display in every frame, and notes each frame's size.
class FrameSizeRecorder final : public FrameVisionAnalyzer {
 public:
  OrientationInference runVisionPass(const cv::Mat& frame, ImageOrientation orientation,
                                     const AttentionSettings&) override {
    {
      const std::lock_guard lock(mutex_);
      sizes_.push_back(frame.size());
    }
    OrientationInference inference;
    inference.orientation = orientation;
    inference.faceConfidence = 0.9;
    inference.attention = test::attentionSnapshot(HeadPose::forward, 0.8, 0.8);
    return inference;
  }

  cv::Size lastSize() {
    const std::lock_guard lock(mutex_);
    return sizes_.empty() ? cv::Size() : sizes_.back();
  }

 private:
  std::mutex mutex_;
  std::vector<cv::Size> sizes_;
};

// How many analyses began and ended; kept apart from the analyzer, which its watcher owns.
struct AnalysisCounts {
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
};

// Takes its time over every frame, and tells whether an analysis is under way.
class SlowAnalyzer final : public FrameVisionAnalyzer {
 public:
  explicit SlowAnalyzer(std::shared_ptr<AnalysisCounts> counts) : counts_(std::move(counts)) {}

  OrientationInference runVisionPass(const cv::Mat&, ImageOrientation orientation, const AttentionSettings&) override {
    ++counts_->started;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ++counts_->finished;
    OrientationInference inference;
    inference.orientation = orientation;
    return inference;
  }

 private:
  std::shared_ptr<AnalysisCounts> counts_;
};

// A watcher on its real camera queue and the system clock, whose callbacks reach a main loop
// that the test drains.
class WatcherOnItsOwnQueue : public ::testing::Test {
 protected:
  void make(std::unique_ptr<FrameSource> source, std::unique_ptr<FrameVisionAnalyzer> analyzer,
            std::shared_ptr<CameraPermission> permission, CameraCaptureQuality quality = CameraCaptureQuality::hd720p,
            std::optional<Logger> logger = std::nullopt) {
    CameraWatcher::Platform platform;
    if (logger) platform.logger = *logger;
    platform.frameSource = std::move(source);
    platform.permission = std::move(permission);
    platform.analyzer = std::move(analyzer);
    platform.clock = std::make_shared<SystemClock>();
    platform.mainLoop = loop;
    watcher = CameraWatcher::create(
        quality,
        [this](const CameraInferenceSnapshot& sample) {
          offMainThread += loop->isMainThread() ? 0 : 1;
          samples.push_back(sample);
        },
        [this](const CameraWatcherStatusSnapshot& status) {
          offMainThread += loop->isMainThread() ? 0 : 1;
          statuses.push_back(status);
        },
        3.0, std::move(platform));
  }

  // Waits until `count` samples have arrived in all.
  bool samplesArrive(std::size_t count) {
    return test::eventually([&] { return samples.size() >= count; }, [&] { loop->drain(); });
  }

  test::TemporaryFolder folder;
  std::shared_ptr<test::FakeClock> loopClock = std::make_shared<test::FakeClock>();
  std::shared_ptr<test::ManualLoop> loop = std::make_shared<test::ManualLoop>(*loopClock);
  std::vector<CameraInferenceSnapshot> samples;
  std::vector<CameraWatcherStatusSnapshot> statuses;
  int offMainThread = 0;
  std::shared_ptr<CameraWatcher> watcher;
};

TEST_F(WatcherOnItsOwnQueue, AFaceOnTheRecordedVideoGivesPersonSamplesThroughTheRealAnalysis) {
  const cv::Mat portrait = test::webcamFrame(test::readImage(test::kPortrait));
  test::recordVideo(folder.path() / "desk.avi", {portrait, portrait, portrait}, 10);
  test::TemporaryFolder models;
  test::writeGeneratedPhoneModel(models.path());
  make(std::make_unique<VideoFileFrameSource>(folder.path() / "desk.avi", std::vector<FrameSize>{}, "Desk"),
       std::make_unique<CameraVisionAnalyzer>(test::detectorIn(models.path())),
       std::make_shared<test::FakeCameraPermission>(P::authorized));

  watcher->start(1.0);
  ASSERT_TRUE(samplesArrive(2));
  for (const CameraInferenceSnapshot& sample : samples) {
    EXPECT_TRUE(sample.person);
    EXPECT_GT(sample.personConfidence, 0.9);
    EXPECT_EQ(sample.health, CameraHealth::ok);
    EXPECT_TRUE(sample.attention);
  }
  EXPECT_GE(samples[1].sampledAt - samples[0].sampledAt, 1.0);
  // The video's 640 x 360 is neither 720p nor 1080p: the device's best size.
  ASSERT_GE(statuses.size(), 2u);
  EXPECT_EQ(statuses[0], (CameraWatcherStatusSnapshot{P::authorized, std::nullopt, true, std::nullopt, "High",
                                                      "Starting local camera capture."}));
  EXPECT_EQ(statuses[1], (CameraWatcherStatusSnapshot{P::authorized, CameraHealth::ok, true, samples[0].sampledAt,
                                                      "High", "Sampling locally every 1 seconds."}));
  EXPECT_EQ(offMainThread, 0);
}

TEST_F(WatcherOnItsOwnQueue, WithoutThePhoneModelPersonSamplesGoOnAndTheStatusSaysWhyOncePerSession) {
  const cv::Mat portrait = test::webcamFrame(test::readImage(test::kPortrait));
  test::recordVideo(folder.path() / "desk.avi", {portrait}, 10);
  test::TemporaryFolder noModels;
  test::CapturedLog log;
  make(std::make_unique<VideoFileFrameSource>(folder.path() / "desk.avi"),
       std::make_unique<CameraVisionAnalyzer>(test::detectorIn(noModels.path())),
       std::make_shared<test::FakeCameraPermission>(P::authorized), CameraCaptureQuality::hd720p,
       log.logger("CameraWatcher"));
  const std::string note =
      "Phone detection is unavailable; presence and attention are still checked. The bundled phone detector model "
      "could not be found.";
  const auto notes = [&] {
    std::vector<std::size_t> at;
    for (std::size_t index = 0; index < statuses.size(); ++index)
      if (statuses[index].detail.find("Phone detection") != std::string::npos) at.push_back(index);
    return at;
  };

  watcher->start(0.25);
  ASSERT_TRUE(samplesArrive(3));
  for (const CameraInferenceSnapshot& sample : samples) {
    EXPECT_TRUE(sample.person);
    EXPECT_EQ(sample.health, CameraHealth::ok);
    EXPECT_TRUE(sample.attention);
  }
  ASSERT_EQ(notes().size(), 1u);
  const CameraWatcherStatusSnapshot& told = statuses[notes()[0]];
  EXPECT_EQ(told.detail, "Sampling locally every 0 seconds. " + note);
  EXPECT_EQ(told.health, CameraHealth::ok);
  EXPECT_EQ(statuses.back().detail, "Sampling locally every 0 seconds.");
  std::vector<test::LogEntry> errors;
  for (const test::LogEntry& entry : log.entries())
    if (entry.level == "error") errors.push_back(entry);
  EXPECT_EQ(errors, (std::vector<test::LogEntry>{{"error", "com.velmora.Lanternmoss", "CameraWatcher",
                                                  "Phone detection is unavailable: The bundled phone detector model "
                                                  "could not be found."}}));

  // The next session looks for the model again, and says so again when it is still missing.
  watcher->stop();
  watcher->start(0.25);
  ASSERT_TRUE(samplesArrive(samples.size() + 2));
  EXPECT_EQ(notes().size(), 2u);
}

TEST_F(WatcherOnItsOwnQueue, ANewCaptureQualityReconfiguresAtTheNextStart) {
  test::recordVideo(folder.path() / "grey.avi", {cv::Mat(120, 160, CV_8UC3, cv::Scalar::all(90))}, 10);
  auto recorder = std::make_unique<FrameSizeRecorder>();
  FrameSizeRecorder& frames = *recorder;
  make(std::make_unique<VideoFileFrameSource>(folder.path() / "grey.avi",
                                              std::vector<FrameSize>{{1280, 720}, {1920, 1080}}),
       std::move(recorder), std::make_shared<test::FakeCameraPermission>(P::authorized));

  watcher->start(0.25);
  ASSERT_TRUE(samplesArrive(1));
  EXPECT_EQ(frames.lastSize(), cv::Size(1280, 720));
  EXPECT_EQ(statuses.back().capturePresetLabel, "720p");

  watcher->setCaptureQuality(CameraCaptureQuality::hd1080p);
  ASSERT_TRUE(samplesArrive(samples.size() + 2));
  EXPECT_EQ(frames.lastSize(), cv::Size(1280, 720));

  watcher->stop();
  watcher->start(0.25);
  const std::size_t beforeRestart = samples.size();
  ASSERT_TRUE(samplesArrive(beforeRestart + 2));
  EXPECT_EQ(frames.lastSize(), cv::Size(1920, 1080));
  EXPECT_EQ(statuses.back().capturePresetLabel, "1080p");
}

TEST_F(WatcherOnItsOwnQueue, WithoutACameraPlaceholdersSayItIsUnavailable) {
  make(std::make_unique<V4l2FrameSource>(folder.path()), std::make_unique<FrameSizeRecorder>(),
       std::make_shared<DeviceNodeCameraPermission>(folder.path()));
  watcher->start(0.25);
  ASSERT_TRUE(samplesArrive(3));
  for (const CameraInferenceSnapshot& sample : samples) {
    EXPECT_EQ(sample.health, CameraHealth::unavailable);
    EXPECT_FALSE(sample.person);
  }
  EXPECT_LT(samples[0].sampledAt, samples[1].sampledAt);
  const CameraWatcherStatusSnapshot last = statuses.back();
  EXPECT_EQ(last.permission, P::unavailable);
  EXPECT_EQ(last.health, CameraHealth::unavailable);
  EXPECT_FALSE(last.isCapturing);
  EXPECT_EQ(last.detail, "No camera device is available.");
  EXPECT_EQ(offMainThread, 0);

  // Released with its fallback timer pending, the watcher goes away on its own.
  const std::weak_ptr<CameraWatcher> released = watcher;
  watcher->stop();
  watcher.reset();
  EXPECT_TRUE(test::eventually([&] { return released.expired(); }, [&] { loop->drain(); }));
}

TEST_F(WatcherOnItsOwnQueue, ShutdownWaitsForTheFrameBeingAnalysedAndLeavesNothingRunning) {
  test::recordVideo(folder.path() / "grey.avi", {cv::Mat(120, 160, CV_8UC3, cv::Scalar::all(90))}, 10);
  const auto analyzer = std::make_shared<AnalysisCounts>();
  auto slow = std::make_unique<SlowAnalyzer>(analyzer);
  auto source = std::make_unique<VideoFileFrameSource>(folder.path() / "grey.avi");
  const VideoFileFrameSource& capture = *source;
  make(std::move(source), std::move(slow), std::make_shared<test::FakeCameraPermission>(P::authorized));

  watcher->start(0.25);
  ASSERT_TRUE(test::eventually([&] { return analyzer->started > 0; }));
  watcher->shutdown();
  // The analysis under way has finished, the capture has stopped, and nothing of the watcher
  // is left on another thread: the owner's reference is the last one.
  EXPECT_EQ(analyzer->finished.load(), analyzer->started.load());
  EXPECT_FALSE(capture.isRunning());
  const std::weak_ptr<CameraWatcher> released = watcher;
  watcher->start(0.25);  // after shutdown, nothing
  watcher.reset();
  EXPECT_TRUE(released.expired());
  const int analysed = analyzer->started;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(analyzer->started.load(), analysed);
}

}  // namespace
}  // namespace lanternmoss
