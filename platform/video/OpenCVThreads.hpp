#pragma once

#include <mutex>
#include <opencv2/core.hpp>

namespace lanternmoss {

// One frame every few seconds on one queue: OpenCV's worker threads would not make the camera's
// work faster, only add their waiting to its cost (a person's frame at 720p: 40 ms of processor
// time instead of 60). Set once, by the first of the camera's threads to use OpenCV, so that a
// launch never pays for the thread pool's start.
inline void useOneOpenCVThread() {
  static std::once_flag once;
  std::call_once(once, [] { cv::setNumThreads(1); });
}

}  // namespace lanternmoss
