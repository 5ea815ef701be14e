#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <opencv2/core.hpp>
#include <thread>

#include "platform/FrameSource.hpp"

namespace lanternmoss {

// The frame as the capture hands it on: 8-bit BGR, its pixels kept alive by the frame. Gray
// and BGRA images are converted; an empty image gives a frame without pixels.
VideoFrame videoFrameFromImage(const cv::Mat& image);

// The thread of a frame source: reads one image after another and hands each on, until
// stopped or until a read fails.
class CaptureThread {
 public:
  // The next image; an empty one ends the thread (the device went away, the file failed).
  using Reader = std::function<cv::Mat()>;

  CaptureThread() = default;
  CaptureThread(const CaptureThread&) = delete;
  CaptureThread& operator=(const CaptureThread&) = delete;
  ~CaptureThread();

  // Starts reading; after each frame handed on it pauses `pauseSeconds` (0: reads at once, the
  // device's own pace).
  void start(Reader read, FrameSource::FrameHandler handler, double pauseSeconds);
  // Ends the thread and waits for it: a read or a hand-over under way finishes first.
  void stop();

 private:
  void run(const Reader& read, const FrameSource::FrameHandler& handler, double pauseSeconds);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace lanternmoss
