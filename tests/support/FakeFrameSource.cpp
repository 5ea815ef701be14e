#include "tests/support/FakeFrameSource.hpp"

#include <cstring>
#include <memory>
#include <utility>

namespace lanternmoss::test {

bool FakeFrameSource::openInput(const CameraDeviceCapabilities& opened, std::optional<FrameSize> size) {
  closeInput();
  openedInputs.push_back({opened.path, size});
  if (openError) throw FrameSourceError(*openError);
  if (refusesInput) return false;
  hasInput_ = true;
  return true;
}

void FakeFrameSource::closeInput() {
  if (running_) stopRunning();
  hasInput_ = false;
}

std::vector<FrameRateRange> FakeFrameSource::frameRateRanges() const {
  return hasInput_ ? rates : std::vector<FrameRateRange>{};
}

void FakeFrameSource::setFrameRate(double framesPerSecond) {
  frameRates.push_back(framesPerSecond);
  if (frameRateError) throw FrameSourceError(*frameRateError);
}

void FakeFrameSource::startRunning() {
  if (running_) return;
  if (!hasInput_) throw FrameSourceError("no input");
  if (startError) throw FrameSourceError(*startError);
  ++starts;
  running_ = true;
}

void FakeFrameSource::stopRunning() {
  if (!running_) return;
  ++stops;
  running_ = false;
}

bool FakeFrameSource::deliver() { return deliver(smallFrame()); }

bool FakeFrameSource::deliver(VideoFrame frame) {
  if (!running_) return false;
  if (handler_) handler_(std::move(frame));
  return true;
}

VideoFrame FakeFrameSource::smallFrame(int width, int height) {
  const std::size_t bytesPerRow = static_cast<std::size_t>(width) * 3;
  auto pixels = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[bytesPerRow * static_cast<std::size_t>(height)]);
  std::memset(pixels.get(), 128, bytesPerRow * static_cast<std::size_t>(height));
  return {width, height, bytesPerRow, std::shared_ptr<const std::uint8_t>(pixels, pixels.get())};
}

CameraDeviceCapabilities fakeCamera(std::vector<FrameSize> sizes, std::string path, std::string name) {
  CameraPixelFormat format{0x47504A4D /* MJPG */, "Motion-JPEG", {}};
  for (const FrameSize size : sizes) format.frameSizes.push_back({size, size, {1, 1}});
  return {std::move(path), std::move(name), {std::move(format)}};
}

}  // namespace lanternmoss::test
