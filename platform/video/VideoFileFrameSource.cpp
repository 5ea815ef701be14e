#include "platform/video/VideoFileFrameSource.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <utility>

namespace lanternmoss {
namespace {

constexpr std::uint32_t kBgrFourcc = 0x33524742;  // 'BGR3'

// Video files are read through FFmpeg alone: the other backends would take a missing or
// broken file for an image sequence or a media pipeline and fail noisily.
bool openFile(cv::VideoCapture& capture, const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  return capture.open(file.string(), cv::CAP_FFMPEG);
}

}  // namespace

VideoFileFrameSource::VideoFileFrameSource(std::filesystem::path file, std::vector<FrameSize> frameSizes,
                                           std::string name)
    : file_(std::move(file)), frameSizes_(std::move(frameSizes)), name_(std::move(name)) {}

VideoFileFrameSource::~VideoFileFrameSource() { stopRunning(); }

std::optional<VideoFileFrameSource::FileFacts> VideoFileFrameSource::readFacts() const {
  cv::VideoCapture probe;
  if (!openFile(probe, file_)) return std::nullopt;
  FileFacts facts;
  facts.size = {static_cast<std::uint32_t>(probe.get(cv::CAP_PROP_FRAME_WIDTH)),
                static_cast<std::uint32_t>(probe.get(cv::CAP_PROP_FRAME_HEIGHT))};
  facts.framesPerSecond = probe.get(cv::CAP_PROP_FPS);
  if (facts.size.width == 0 || facts.size.height == 0) return std::nullopt;
  return facts;
}

std::optional<CameraDeviceCapabilities> VideoFileFrameSource::defaultDevice() const {
  const std::optional<FileFacts> facts = readFacts();
  if (!facts) return std::nullopt;
  CameraPixelFormat format{kBgrFourcc, "BGR", {}};
  for (FrameSize size : frameSizes_.empty() ? std::vector<FrameSize>{facts->size} : frameSizes_)
    format.frameSizes.push_back({size, size, {1, 1}});
  return CameraDeviceCapabilities{file_.string(), name_, {std::move(format)}};
}

void VideoFileFrameSource::setFrameHandler(FrameHandler handler) { handler_ = std::move(handler); }

bool VideoFileFrameSource::openInput(const CameraDeviceCapabilities& device, std::optional<FrameSize> size) {
  closeInput();
  if (device.path != file_.string()) return false;
  const std::optional<FileFacts> facts = readFacts();
  if (!facts) throw FrameSourceError(fmt::format("Could not read the video file {}.", file_.string()));
  inputSize_ = size.value_or(facts->size);
  fileFramesPerSecond_ = facts->framesPerSecond;
  return true;
}

void VideoFileFrameSource::closeInput() {
  stopRunning();
  inputSize_.reset();
}

std::vector<FrameRateRange> VideoFileFrameSource::frameRateRanges() const {
  if (!inputSize_) return {};
  return {{1, std::max(1.0, fileFramesPerSecond_)}};
}

void VideoFileFrameSource::setFrameRate(double framesPerSecond) {
  frameRate_ = framesPerSecond;
  if (!running_) return;
  // The thread paces itself by the rate it was started with.
  thread_.stop();
  thread_.start([this] { return nextImage(); }, handler_, 1.0 / framesPerSecond);
}

cv::Mat VideoFileFrameSource::nextImage() {
  cv::Mat image;
  if (!capture_.read(image)) {
    // At the end the recording starts over, as a camera goes on delivering.
    if (!openFile(capture_, file_) || !capture_.read(image)) return {};
  }
  const cv::Size wanted(static_cast<int>(inputSize_->width), static_cast<int>(inputSize_->height));
  if (image.size() != wanted) cv::resize(image, image, wanted, 0, 0, cv::INTER_AREA);
  return image;
}

void VideoFileFrameSource::startRunning() {
  if (running_) return;
  if (!inputSize_) throw FrameSourceError("The video file has no input to capture from.");
  if (!openFile(capture_, file_))
    throw FrameSourceError(fmt::format("Could not read the video file {}.", file_.string()));
  running_ = true;
  const double rate = frameRate_.value_or(std::max(1.0, fileFramesPerSecond_));
  thread_.start([this] { return nextImage(); }, handler_, 1.0 / rate);
}

void VideoFileFrameSource::stopRunning() {
  thread_.stop();
  running_ = false;
  capture_.release();
}

}  // namespace lanternmoss
