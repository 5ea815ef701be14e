#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/FrameSource.hpp"

namespace lanternmoss::test {

// A camera that a test scripts: what device it offers, which requests it refuses, and which
// frames arrive (deliver()); it records what the capture asked of it. Single-threaded: frames
// reach the handler on the test's thread.
class FakeFrameSource final : public FrameSource {
 public:
  struct OpenedInput {
    std::string path;
    std::optional<FrameSize> size;
    bool operator==(const OpenedInput&) const = default;
  };

  // --- the script ---
  std::optional<CameraDeviceCapabilities> device;
  // What the open input offers.
  std::vector<FrameRateRange> rates{{1, 30}};
  bool refusesInput = false;                  // openInput answers false
  std::optional<std::string> openError;       // openInput throws this
  std::optional<std::string> frameRateError;  // setFrameRate throws this
  std::optional<std::string> startError;      // startRunning throws this

  // --- what the capture did ---
  std::vector<OpenedInput> openedInputs;
  std::vector<double> frameRates;
  int starts = 0;
  int stops = 0;

  std::optional<CameraDeviceCapabilities> defaultDevice() const override { return device; }
  void setFrameHandler(FrameHandler handler) override { handler_ = std::move(handler); }
  bool openInput(const CameraDeviceCapabilities& device, std::optional<FrameSize> size) override;
  void closeInput() override;
  std::vector<FrameRateRange> frameRateRanges() const override;
  void setFrameRate(double framesPerSecond) override;
  void startRunning() override;
  void stopRunning() override;
  bool isRunning() const override { return running_; }

  // Hands the frame (a small grey one unless given) to the capture's handler when running;
  // returns whether it was running.
  bool deliver();
  bool deliver(VideoFrame frame);

  // A tiny grey BGR frame.
  static VideoFrame smallFrame(int width = 4, int height = 3);

 private:
  FrameHandler handler_;
  bool hasInput_ = false;
  bool running_ = false;
};

// A camera with one pixel format offering exactly these frame sizes.
CameraDeviceCapabilities fakeCamera(std::vector<FrameSize> sizes, std::string path = "/dev/video0",
                                    std::string name = "Fake Camera");

}  // namespace lanternmoss::test
