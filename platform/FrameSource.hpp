#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "model/CaptureQualityPresets.hpp"

namespace lanternmoss {

// One captured image: 8-bit BGR pixels, rows from the top. The pixels are shared, not copied;
// they stay valid as long as a copy of the frame exists. A frame without pixels stands for a
// capture that delivered no image.
struct VideoFrame {
  int width = 0;
  int height = 0;
  std::size_t bytesPerRow = 0;
  std::shared_ptr<const std::uint8_t> pixels;
};

// The system refused something the capture asked of it; the text says what and why.
class FrameSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A camera capture session: one input device at a time, frames of a chosen size at a capped
// rate, handed to one handler on the source's own capture thread. The settings survive
// stopping: a later start delivers the same device at the same size and rate. While stopped
// the device is closed, so its light is off.
//
// One owner drives it from one thread at a time; only the frame handler runs elsewhere.
class FrameSource {
 public:
  using FrameHandler = std::function<void(VideoFrame)>;

  virtual ~FrameSource() = default;

  // The device a capture uses: the system's first video capture device; none when there is none.
  virtual std::optional<CameraDeviceCapabilities> defaultDevice() const = 0;

  // Where frames go from the next start on.
  virtual void setFrameHandler(FrameHandler handler) = 0;

  // Makes `device` the input, in place of any before, asking it for frames of `size` (none:
  // whatever it gives). False when the device is not one this source can capture from; throws
  // FrameSourceError when the system refuses to open it.
  virtual bool openInput(const CameraDeviceCapabilities& device, std::optional<FrameSize> size) = 0;
  // Forgets the input; a running capture stops.
  virtual void closeInput() = 0;

  // The frame rates the input offers at its frame size; empty without an input or when the
  // device does not say.
  virtual std::vector<FrameRateRange> frameRateRanges() const = 0;
  // Caps the input's frame rate; throws FrameSourceError when the device refuses.
  virtual void setFrameRate(double framesPerSecond) = 0;

  // Opens the input's device and delivers its frames until stopped; throws FrameSourceError
  // when there is no input or the device cannot be opened now. Starting a running source does
  // nothing.
  virtual void startRunning() = 0;
  // Stops delivering and closes the device; waits for a frame being handed over.
  virtual void stopRunning() = 0;
  virtual bool isRunning() const = 0;
};

}  // namespace lanternmoss
