#pragma once

// Helpers of the capture tests: scenes recorded into small video files, and waiting for what
// the capture thread and the camera queue deliver.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <thread>
#include <vector>

namespace lanternmoss::test {

// Writes the frames (all of one size) as a Motion-JPEG video at `framesPerSecond`.
inline void recordVideo(const std::filesystem::path& file, const std::vector<cv::Mat>& frames, double framesPerSecond) {
  ASSERT_FALSE(frames.empty());
  cv::VideoWriter writer(file.string(), cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                         framesPerSecond, frames.front().size());
  ASSERT_TRUE(writer.isOpened()) << file;
  for (const cv::Mat& frame : frames) writer.write(frame);
}

// Checks `condition` until it holds, for at most `limit`; whether it held. `turn` runs before
// each check (to drain a loop, say).
inline bool eventually(const std::function<bool()>& condition, const std::function<void()>& turn = {},
                       std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (turn) turn();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace lanternmoss::test
