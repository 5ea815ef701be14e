#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/video/VideoFileFrameSource.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/camera_capture/CaptureTestSupport.hpp"

namespace lanternmoss {
namespace {

// Three grey frames, darker to lighter, 160 x 120.
std::vector<cv::Mat> threeFrames() {
  return {cv::Mat(120, 160, CV_8UC3, cv::Scalar::all(40)), cv::Mat(120, 160, CV_8UC3, cv::Scalar::all(120)),
          cv::Mat(120, 160, CV_8UC3, cv::Scalar::all(200))};
}

// What a capture hands over, collected from the capture thread.
struct Received {
  std::mutex mutex;
  std::vector<VideoFrame> frames;
  std::vector<std::chrono::steady_clock::time_point> arrivals;

  FrameSource::FrameHandler handler() {
    return [this](VideoFrame frame) {
      const std::lock_guard lock(mutex);
      frames.push_back(std::move(frame));
      arrivals.push_back(std::chrono::steady_clock::now());
    };
  }
  // Seconds from the first frame to the one `count` frames later.
  double secondsOver(std::size_t count) {
    const std::lock_guard lock(mutex);
    return std::chrono::duration<double>(arrivals.at(count) - arrivals.at(0)).count();
  }
  std::size_t count() {
    const std::lock_guard lock(mutex);
    return frames.size();
  }
  std::vector<VideoFrame> all() {
    const std::lock_guard lock(mutex);
    return frames;
  }
};

class RecordedVideo : public ::testing::Test {
 protected:
  void SetUp() override { test::recordVideo(file(), threeFrames(), 25); }
  std::filesystem::path file() const { return folder.path() / "scene.avi"; }

  test::TemporaryFolder folder;
};

TEST_F(RecordedVideo, IsACameraOfferingItsOwnSizeOrTheSizesGiven) {
  const std::optional<CameraDeviceCapabilities> own = VideoFileFrameSource(file(), {}, "Desk").defaultDevice();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->path, file().string());
  EXPECT_EQ(own->name, "Desk");
  EXPECT_EQ(supportedQualities(own), std::vector<CameraCaptureQuality>{});
  EXPECT_TRUE(canSetSessionPreset(*own, CaptureSessionPreset::high));
  EXPECT_EQ(presetFrameSize(*own, CaptureSessionPreset::high), (FrameSize{160, 120}));

  const std::optional<CameraDeviceCapabilities> offering =
      VideoFileFrameSource(file(), {{1280, 720}, {1920, 1080}}).defaultDevice();
  EXPECT_EQ(supportedQualities(offering),
            (std::vector<CameraCaptureQuality>{CameraCaptureQuality::hd720p, CameraCaptureQuality::hd1080p}));
}

TEST_F(RecordedVideo, PlaysOverAndOverAtTheAskedSizeUntilStopped) {
  VideoFileFrameSource source(file());
  Received received;
  source.setFrameHandler(received.handler());
  ASSERT_TRUE(source.openInput(*source.defaultDevice(), FrameSize{320, 240}));
  EXPECT_EQ(source.frameRateRanges(), (std::vector<FrameRateRange>{{1, 25}}));
  // Set before the start, the rate paces the frames: six intervals at 8 frames a second take
  // 0.75 s, at the file's own 25 only 0.24 s. (A busy machine can only make them take longer.)
  source.setFrameRate(8);
  source.startRunning();
  EXPECT_TRUE(source.isRunning());
  ASSERT_TRUE(test::eventually([&] { return received.count() >= 7; }));  // past the end, twice
  source.stopRunning();
  EXPECT_FALSE(source.isRunning());
  const std::size_t atStop = received.count();
  EXPECT_GE(received.secondsOver(6), 0.6);

  const std::vector<VideoFrame> frames = received.all();
  for (const VideoFrame& frame : frames) {
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 240);
    ASSERT_TRUE(frame.pixels);
    EXPECT_GE(frame.bytesPerRow, 320u * 3);
  }
  // The recording's order, from the start again after its last frame.
  const auto grey = [](const VideoFrame& frame) { return static_cast<int>(frame.pixels.get()[0]); };
  EXPECT_LT(grey(frames[0]), grey(frames[1]));
  EXPECT_LT(grey(frames[1]), grey(frames[2]));
  EXPECT_LT(grey(frames[3]), grey(frames[2]));
  EXPECT_NEAR(grey(frames[3]), grey(frames[0]), 8);

  // Started again, it delivers again.
  source.startRunning();
  ASSERT_TRUE(test::eventually([&] { return received.count() > atStop; }));
  source.stopRunning();
}

TEST_F(RecordedVideo, OnlyItsOwnFileIsAnInput) {
  VideoFileFrameSource source(file());
  CameraDeviceCapabilities other = *source.defaultDevice();
  other.path = "/dev/video0";
  EXPECT_FALSE(source.openInput(other, std::nullopt));
  EXPECT_TRUE(source.frameRateRanges().empty());
  EXPECT_THROW(source.startRunning(), FrameSourceError);
}

TEST(VideoFile, ThatIsMissingOrNoVideoIsNoCamera) {
  test::TemporaryFolder folder;
  EXPECT_EQ(VideoFileFrameSource(folder.path() / "absent.avi").defaultDevice(), std::nullopt);
  test::writeFileBytes(folder.path() / "noise.avi", "RIFF....AVI garbage");
  EXPECT_EQ(VideoFileFrameSource(folder.path() / "noise.avi").defaultDevice(), std::nullopt);
}

TEST_F(RecordedVideo, ThatVanishesBeforeCaptureFailsWithAReason) {
  VideoFileFrameSource source(file());
  const CameraDeviceCapabilities device = *source.defaultDevice();
  std::filesystem::remove(file());
  try {
    source.openInput(device, std::nullopt);
    FAIL() << "opened a missing file";
  } catch (const FrameSourceError& error) {
    EXPECT_NE(std::string(error.what()).find("Could not read the video file"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace lanternmoss
