#include "platform/video/V4l2FrameSource.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/CameraDeviceProbe.hpp"

namespace lanternmoss {
namespace {

// Opening the node ourselves first gives the system's reason when it refuses, which OpenCV
// does not pass on.
void checkNodeOpens(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FrameSourceError(fmt::format("Could not open the camera {}: {}", path, std::strerror(errno)));
  ::close(fd);
}

}  // namespace

V4l2FrameSource::V4l2FrameSource(std::filesystem::path deviceFolder) : deviceFolder_(std::move(deviceFolder)) {}

V4l2FrameSource::~V4l2FrameSource() { stopRunning(); }

std::optional<CameraDeviceCapabilities> V4l2FrameSource::defaultDevice() const {
  return V4l2CameraDeviceProbe(deviceFolder_).defaultDevice();
}

void V4l2FrameSource::setFrameHandler(FrameHandler handler) { handler_ = std::move(handler); }

bool V4l2FrameSource::openCapture(const std::string& path, std::optional<FrameSize> size) {
  checkNodeOpens(path);
  if (!capture_.open(path, cv::CAP_V4L2)) return false;
  if (size) {
    capture_.set(cv::CAP_PROP_FRAME_WIDTH, size->width);
    capture_.set(cv::CAP_PROP_FRAME_HEIGHT, size->height);
  }
  if (frameRate_ && !capture_.set(cv::CAP_PROP_FPS, *frameRate_)) {
    capture_.release();
    throw FrameSourceError(fmt::format("The camera refused a frame rate of {:g} frames per second.", *frameRate_));
  }
  return true;
}

bool V4l2FrameSource::openInput(const CameraDeviceCapabilities& device, std::optional<FrameSize> size) {
  closeInput();
  if (!openCapture(device.path, size)) return false;
  Input input;
  input.path = device.path;
  input.requestedSize = size;
  input.activeSize = {static_cast<std::uint32_t>(capture_.get(cv::CAP_PROP_FRAME_WIDTH)),
                      static_cast<std::uint32_t>(capture_.get(cv::CAP_PROP_FRAME_HEIGHT))};
  input.fourcc = static_cast<std::uint32_t>(capture_.get(cv::CAP_PROP_FOURCC));
  input_ = std::move(input);
  // The device stays closed until capture starts.
  capture_.release();
  return true;
}

void V4l2FrameSource::closeInput() {
  stopRunning();
  input_.reset();
}

std::vector<FrameRateRange> V4l2FrameSource::frameRateRanges() const {
  if (!input_) return {};
  return videoNodeFrameRates(input_->path, input_->fourcc, input_->activeSize);
}

void V4l2FrameSource::setFrameRate(double framesPerSecond) {
  frameRate_ = framesPerSecond;
  if (!running_) return;  // applied when capture starts
  // OpenCV restarts the stream for a new rate, which must not race the capture thread's reads.
  thread_.stop();
  const bool accepted = capture_.set(cv::CAP_PROP_FPS, framesPerSecond);
  startThread();
  if (!accepted)
    throw FrameSourceError(fmt::format("The camera refused a frame rate of {:g} frames per second.", framesPerSecond));
}

void V4l2FrameSource::startThread() {
  thread_.start(
      [this] {
        cv::Mat image;
        if (!capture_.read(image)) image.release();
        return image;
      },
      handler_, 0);
}

void V4l2FrameSource::startRunning() {
  if (running_) return;
  if (!input_) throw FrameSourceError("The camera has no input to capture from.");
  if (!openCapture(input_->path, input_->requestedSize))
    throw FrameSourceError(fmt::format("Could not capture from the camera {}.", input_->path));
  running_ = true;
  startThread();
}

void V4l2FrameSource::stopRunning() {
  thread_.stop();
  running_ = false;
  // Closing the device turns its light off; the next start opens it again.
  capture_.release();
}

}  // namespace lanternmoss
