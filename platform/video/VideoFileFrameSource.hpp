#pragma once

#include <filesystem>
#include <opencv2/videoio.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/FrameSource.hpp"
#include "platform/video/CaptureThread.hpp"

namespace lanternmoss {

// A video file played as if it were a camera: the same frames over and over at the capped
// frame rate (the file's own rate until one is set), each scaled to the frame size asked for.
// Tests and benchmarks record their scenes into such files.
class VideoFileFrameSource final : public FrameSource {
 public:
  // The "camera" offers `frameSizes` (by default the file's own size) and is called `name`.
  explicit VideoFileFrameSource(std::filesystem::path file, std::vector<FrameSize> frameSizes = {},
                                std::string name = "Video file");
  ~VideoFileFrameSource() override;

  // None when the file cannot be read as a video.
  std::optional<CameraDeviceCapabilities> defaultDevice() const override;
  void setFrameHandler(FrameHandler handler) override;
  // False for any device but this file.
  bool openInput(const CameraDeviceCapabilities& device, std::optional<FrameSize> size) override;
  void closeInput() override;
  // One range, from 1 to the file's own frame rate.
  std::vector<FrameRateRange> frameRateRanges() const override;
  void setFrameRate(double framesPerSecond) override;
  void startRunning() override;
  void stopRunning() override;
  bool isRunning() const override { return running_; }

 private:
  struct FileFacts {
    FrameSize size;
    double framesPerSecond = 0;
  };
  std::optional<FileFacts> readFacts() const;
  cv::Mat nextImage();

  std::filesystem::path file_;
  std::vector<FrameSize> frameSizes_;
  std::string name_;
  FrameHandler handler_;
  std::optional<FrameSize> inputSize_;  // set while an input is open
  double fileFramesPerSecond_ = 0;
  std::optional<double> frameRate_;
  cv::VideoCapture capture_;
  CaptureThread thread_;
  bool running_ = false;
};

}  // namespace lanternmoss
