#pragma once

#include <filesystem>
#include <opencv2/videoio.hpp>
#include <optional>
#include <string>

#include "platform/FrameSource.hpp"
#include "platform/video/CaptureThread.hpp"

namespace lanternmoss {

// The machine's camera through OpenCV's V4L2 capture: the first video capture node, frames
// converted to BGR by OpenCV, the frame size and rate asked of the driver (which may round
// them to what the camera offers).
class V4l2FrameSource final : public FrameSource {
 public:
  // `deviceFolder` stands for "/dev" so that tests can point it elsewhere.
  explicit V4l2FrameSource(std::filesystem::path deviceFolder = "/dev");
  ~V4l2FrameSource() override;

  std::optional<CameraDeviceCapabilities> defaultDevice() const override;
  void setFrameHandler(FrameHandler handler) override;
  bool openInput(const CameraDeviceCapabilities& device, std::optional<FrameSize> size) override;
  void closeInput() override;
  std::vector<FrameRateRange> frameRateRanges() const override;
  void setFrameRate(double framesPerSecond) override;
  void startRunning() override;
  void stopRunning() override;
  bool isRunning() const override { return running_; }

 private:
  struct Input {
    std::string path;
    std::optional<FrameSize> requestedSize;
    FrameSize activeSize;
    std::uint32_t fourcc = 0;
  };

  // Opens the input's node with its size and rate; false when OpenCV cannot capture from it.
  bool openCapture(const std::string& path, std::optional<FrameSize> size);
  void startThread();

  std::filesystem::path deviceFolder_;
  FrameHandler handler_;
  std::optional<Input> input_;
  std::optional<double> frameRate_;
  cv::VideoCapture capture_;
  CaptureThread thread_;
  bool running_ = false;
};

}  // namespace lanternmoss
