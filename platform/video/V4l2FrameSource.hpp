#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/FrameSource.hpp"
#include "platform/video/CaptureThread.hpp"

namespace lanternmoss {

// The machine's camera through V4L2 itself: the first video capture node, streamed through
// memory-mapped buffers in YUYV or Motion-JPEG and converted to BGR, at the frame size and
// rate asked of the driver (which may round them to what the camera offers).
class V4l2FrameSource final : public FrameSource {
 public:
  // `deviceFolder` stands for "/dev" so that tests can point it elsewhere.
  explicit V4l2FrameSource(std::filesystem::path deviceFolder = "/dev");
  ~V4l2FrameSource() override;

  std::optional<CameraDeviceCapabilities> defaultDevice() const override;
  void setFrameHandler(FrameHandler handler) override;
  // False for a device that is no video capture device or offers neither YUYV nor Motion-JPEG.
  bool openInput(const CameraDeviceCapabilities& device, std::optional<FrameSize> size) override;
  void closeInput() override;
  std::vector<FrameRateRange> frameRateRanges() const override;
  void setFrameRate(double framesPerSecond) override;
  void startRunning() override;
  void stopRunning() override;
  bool isRunning() const override { return stream_ != nullptr; }

 private:
  struct Input {
    std::string path;
    std::uint32_t fourcc = 0;
    FrameSize size;  // as the driver set it
  };
  class Stream;

  std::filesystem::path deviceFolder_;
  FrameHandler handler_;
  std::optional<Input> input_;
  std::optional<double> frameRate_;
  std::unique_ptr<Stream> stream_;
  CaptureThread thread_;
};

}  // namespace lanternmoss
