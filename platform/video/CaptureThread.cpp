#include "platform/video/CaptureThread.hpp"

#include <opencv2/imgproc.hpp>
#include <utility>

#include "platform/video/OpenCVThreads.hpp"

namespace lanternmoss {

VideoFrame videoFrameFromImage(const cv::Mat& image) {
  if (image.empty()) return {};
  auto bgr = std::make_shared<cv::Mat>();
  if (image.type() == CV_8UC3) {
    *bgr = image;
  } else if (image.type() == CV_8UC1) {
    cv::cvtColor(image, *bgr, cv::COLOR_GRAY2BGR);
  } else if (image.type() == CV_8UC4) {
    cv::cvtColor(image, *bgr, cv::COLOR_BGRA2BGR);
  } else {
    return {};
  }
  VideoFrame frame;
  frame.width = bgr->cols;
  frame.height = bgr->rows;
  frame.bytesPerRow = bgr->step[0];
  // The frame's pixels point into the image, which lives as long as they do.
  frame.pixels = std::shared_ptr<const std::uint8_t>(bgr, bgr->data);
  return frame;
}

CaptureThread::~CaptureThread() { stop(); }

void CaptureThread::start(Reader read, FrameSource::FrameHandler handler, double pauseSeconds) {
  stop();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread(
      [this, read = std::move(read), handler = std::move(handler), pauseSeconds] { run(read, handler, pauseSeconds); });
}

void CaptureThread::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CaptureThread::run(const Reader& read, const FrameSource::FrameHandler& handler, double pauseSeconds) {
  useOneOpenCVThread();
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    const cv::Mat image = read();
    if (image.empty()) return;
    if (handler) handler(videoFrameFromImage(image));
    std::unique_lock lock(mutex_);
    if (pauseSeconds > 0)
      wake_.wait_for(lock, std::chrono::duration<double>(pauseSeconds), [this] { return stopping_; });
  }
}

}  // namespace lanternmoss
