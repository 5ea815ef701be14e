// The application's coordinator taken down while its camera runs, in a process of its own
// (lm_camera_session_tool): a video file plays the camera, so frames are captured and analysed
// on the camera's threads while the main thread ends everything.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/harness/ChildProcess.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/app/PrivateDesktop.hpp"
#include "tests/camera_capture/CaptureTestSupport.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// A short scene of noise: nobody in it, so every frame goes through the whole analysis.
std::filesystem::path recordNoise(const std::filesystem::path& folder) {
  std::vector<cv::Mat> frames;
  cv::RNG random(27);
  for (int i = 0; i < 8; ++i) {
    cv::Mat frame(240, 320, CV_8UC3);
    random.fill(frame, cv::RNG::UNIFORM, 0, 255);
    frames.push_back(frame);
  }
  const std::filesystem::path file = folder / "noise.avi";
  recordVideo(file, frames, 15);
  return file;
}

class ProgramWithACamera : public ::testing::Test {
 protected:
  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {siblingProgram("lm_camera_session_tool").string(), video.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return std::make_unique<ChildProcess>(
        command, ChildProcess::Options{.environment = {}, .errorOutput = ChildProcess::ErrorOutput::merge});
  }

  PrivateDesktop desktop;
  TemporaryFolder media;
  std::filesystem::path video = recordNoise(media.path());
};

TEST_F(ProgramWithACamera, ATerminationSignalDuringACameraSessionEndsTheProcessInOrder) {
  // At a different moment of the capture and the analysis each time.
  for (const auto delay : {0ms, 40ms, 150ms, 400ms, 900ms}) {
    SCOPED_TRACE(std::to_string(delay.count()) + " ms into the capture");
    const std::unique_ptr<ChildProcess> program = start({"serve"});
    ASSERT_TRUE(program->waitForLineContaining("capturing", 60s)) << program->output();
    std::this_thread::sleep_for(delay);
    ASSERT_EQ(::kill(program->pid(), SIGTERM), 0);
    EXPECT_TRUE(program->waitForLineContaining("stopped", 30s)) << program->output();
    EXPECT_EQ(program->wait(30s), 0) << program->output();
  }
}

TEST_F(ProgramWithACamera, CoordinatorsComeAndGoWhileTheirCameraSessionsRun) {
  const std::unique_ptr<ChildProcess> program = start({"cycles", "8"});
  // Each cycle loads the vision models anew: about 50 s in all on an idle machine, three times
  // that with every core busy. The bound is for a hang, not a timing.
  EXPECT_TRUE(program->waitForLineContaining("cycles 8", 360s)) << program->output();
  EXPECT_EQ(program->wait(30s), 0) << program->output();
}

}  // namespace
}  // namespace lanternmoss::test
