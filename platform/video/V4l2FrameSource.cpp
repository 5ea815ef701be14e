#include "platform/video/V4l2FrameSource.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/CameraDeviceProbe.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/video/V4l2PixelFormats.hpp"

namespace lanternmoss {
namespace {

// Enough for the driver to fill one while another is converted and one waits.
constexpr unsigned kBufferCount = 4;

std::string reason() { return std::strerror(errno); }

FileDescriptor openNode(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) throw FrameSourceError(fmt::format("Could not open the camera {}: {}", path, reason()));
  return fd;
}

// Asks the driver for the format at the size (none: the size it has); what it set, or none
// when it chose another pixel format.
std::optional<v4l2_pix_format> setFormat(int fd, const std::string& path, std::uint32_t fourcc,
                                         std::optional<FrameSize> size) {
  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (videoDeviceControl(fd, VIDIOC_G_FMT, &format) != 0)
    throw FrameSourceError(fmt::format("Could not read the format of the camera {}: {}", path, reason()));
  format.fmt.pix.pixelformat = fourcc;
  if (size) {
    format.fmt.pix.width = size->width;
    format.fmt.pix.height = size->height;
  }
  format.fmt.pix.field = V4L2_FIELD_NONE;
  format.fmt.pix.bytesperline = 0;
  if (videoDeviceControl(fd, VIDIOC_S_FMT, &format) != 0)
    throw FrameSourceError(fmt::format("The camera {} refused its frame format: {}", path, reason()));
  if (format.fmt.pix.pixelformat != fourcc || format.fmt.pix.width == 0 || format.fmt.pix.height == 0)
    return std::nullopt;
  return format.fmt.pix;
}

void setFrameRateOf(int fd, double framesPerSecond) {
  v4l2_streamparm parameters{};
  parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  // A driver that cannot change its rate runs at its own; the frames are thinned out later.
  if (videoDeviceControl(fd, VIDIOC_G_PARM, &parameters) != 0 ||
      (parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME) == 0)
    return;
  parameters.parm.capture.timeperframe = {1000, static_cast<__u32>(std::llround(framesPerSecond * 1000))};
  if (!(framesPerSecond > 0) || videoDeviceControl(fd, VIDIOC_S_PARM, &parameters) != 0)
    throw FrameSourceError(fmt::format("The camera refused a frame rate of {:g} frames per second.", framesPerSecond));
}

}  // namespace

// One capture stream: the open device streaming into memory-mapped buffers, and an event that
// wakes a reader waiting for the next frame when the capture stops.
class V4l2FrameSource::Stream {
 public:
  Stream(const std::string& path, std::uint32_t fourcc, FrameSize size, std::optional<double> framesPerSecond)
      : fd_(openNode(path)), fourcc_(fourcc) {
    try {
      start(path, size, framesPerSecond);
    } catch (...) {
      release();
      throw;
    }
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream() { release(); }

  // The next frame; an empty image once woken, or when the device fails or goes away.
  cv::Mat nextImage() {
    for (;;) {
      pollfd waits[2] = {{fd_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return {};
      }
      if (waits[1].revents != 0) return {};
      if ((waits[0].revents & POLLIN) == 0) return {};  // an error or hang-up
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      if (videoDeviceControl(fd_.get(), VIDIOC_DQBUF, &buffer) != 0) {
        if (errno == EAGAIN) continue;
        return {};
      }
      cv::Mat image;
      if ((buffer.flags & V4L2_BUF_FLAG_ERROR) == 0 && buffer.index < mappings_.size()) {
        const Mapping& mapping = mappings_[buffer.index];
        const std::size_t used =
            buffer.bytesused > 0 ? std::min<std::size_t>(buffer.bytesused, mapping.length) : mapping.length;
        image = bgrImageFromBuffer(fourcc_, static_cast<const std::uint8_t*>(mapping.start), used, width_, height_,
                                   bytesPerLine_);
      }
      // The image is a copy: the buffer goes back to the driver at once.
      if (videoDeviceControl(fd_.get(), VIDIOC_QBUF, &buffer) != 0) return {};
      if (!image.empty()) return image;  // else a damaged frame: wait for the next
    }
  }

  void wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
  }

 private:
  struct Mapping {
    void* start = MAP_FAILED;
    std::size_t length = 0;
  };

  void start(const std::string& path, FrameSize size, std::optional<double> framesPerSecond) {
    const int fd = fd_.get();
    const std::optional<v4l2_pix_format> format = setFormat(fd, path, fourcc_, size);
    if (!format) throw FrameSourceError(fmt::format("Could not capture from the camera {}.", path));
    width_ = static_cast<int>(format->width);
    height_ = static_cast<int>(format->height);
    bytesPerLine_ = format->bytesperline;
    if (framesPerSecond) setFrameRateOf(fd, *framesPerSecond);

    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (videoDeviceControl(fd, VIDIOC_REQBUFS, &request) != 0 || request.count == 0)
      throw FrameSourceError(fmt::format("Could not capture from the camera {}: {}", path, reason()));
    for (unsigned index = 0; index < request.count; ++index) {
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      buffer.index = index;
      if (videoDeviceControl(fd, VIDIOC_QUERYBUF, &buffer) != 0)
        throw FrameSourceError(fmt::format("Could not capture from the camera {}: {}", path, reason()));
      Mapping mapping;
      mapping.length = buffer.length;
      mapping.start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, buffer.m.offset);
      if (mapping.start == MAP_FAILED)
        throw FrameSourceError(fmt::format("Could not capture from the camera {}: {}", path, reason()));
      mappings_.push_back(mapping);
      if (videoDeviceControl(fd, VIDIOC_QBUF, &buffer) != 0)
        throw FrameSourceError(fmt::format("Could not capture from the camera {}: {}", path, reason()));
    }
    wake_ = FileDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_.valid()) throw FrameSourceError(fmt::format("Could not capture from the camera {}: {}", path, reason()));
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (videoDeviceControl(fd, VIDIOC_STREAMON, &type) != 0)
      throw FrameSourceError(fmt::format("Could not capture from the camera {}: {}", path, reason()));
    streaming_ = true;
  }

  void release() {
    if (streaming_) {
      int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      videoDeviceControl(fd_.get(), VIDIOC_STREAMOFF, &type);
      streaming_ = false;
    }
    for (const Mapping& mapping : mappings_) ::munmap(mapping.start, mapping.length);
    mappings_.clear();
    // Closing the device turns its light off.
    fd_.reset();
  }

  FileDescriptor fd_;
  FileDescriptor wake_;
  std::uint32_t fourcc_;
  int width_ = 0;
  int height_ = 0;
  std::size_t bytesPerLine_ = 0;
  std::vector<Mapping> mappings_;
  bool streaming_ = false;
};

V4l2FrameSource::V4l2FrameSource(std::filesystem::path deviceFolder) : deviceFolder_(std::move(deviceFolder)) {}

V4l2FrameSource::~V4l2FrameSource() { stopRunning(); }

std::optional<CameraDeviceCapabilities> V4l2FrameSource::defaultDevice() const {
  return V4l2CameraDeviceProbe(deviceFolder_).defaultDevice();
}

void V4l2FrameSource::setFrameHandler(FrameHandler handler) { handler_ = std::move(handler); }

bool V4l2FrameSource::openInput(const CameraDeviceCapabilities& device, std::optional<FrameSize> size) {
  closeInput();
  const VideoNodeProbe probe = probeVideoNode(device.path);
  if (probe.openError != 0)
    throw FrameSourceError(
        fmt::format("Could not open the camera {}: {}", device.path, std::strerror(probe.openError)));
  if (!probe.device) return false;
  const std::optional<std::uint32_t> fourcc = capturePixelFormat(device, size);
  if (!fourcc) return false;
  const FileDescriptor fd = openNode(device.path);
  const std::optional<v4l2_pix_format> format = setFormat(fd.get(), device.path, *fourcc, size);
  if (!format) return false;
  // The device stays closed until capture starts.
  input_ = Input{device.path, *fourcc, {format->width, format->height}};
  return true;
}

void V4l2FrameSource::closeInput() {
  stopRunning();
  input_.reset();
}

std::vector<FrameRateRange> V4l2FrameSource::frameRateRanges() const {
  if (!input_) return {};
  return videoNodeFrameRates(input_->path, input_->fourcc, input_->size);
}

void V4l2FrameSource::setFrameRate(double framesPerSecond) {
  frameRate_ = framesPerSecond;
  if (!isRunning()) return;  // applied when capture starts
  // Drivers take a new rate only while not streaming.
  stopRunning();
  startRunning();
}

void V4l2FrameSource::startRunning() {
  if (isRunning()) return;
  if (!input_) throw FrameSourceError("The camera has no input to capture from.");
  stream_ = std::make_unique<Stream>(input_->path, input_->fourcc, input_->size, frameRate_);
  thread_.start([stream = stream_.get()] { return stream->nextImage(); }, handler_, 0);
}

void V4l2FrameSource::stopRunning() {
  if (stream_) stream_->wake();
  thread_.stop();
  stream_.reset();
}

}  // namespace lanternmoss
