#include "platform/CameraDeviceProbe.hpp"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

#include "model/Json.hpp"
#include "model/Utf8.hpp"

namespace lanternmoss {
namespace {

// Driver texts are fixed-size arrays that need not end in a zero byte.
template <std::size_t N>
std::string driverText(const __u8 (&text)[N]) {
  const char* chars = reinterpret_cast<const char*>(text);
  return repairUtf8(std::string_view(chars, ::strnlen(chars, N)));
}

std::vector<FrameSizeRange> frameSizes(int fd, __u32 pixelFormat) {
  std::vector<FrameSizeRange> sizes;
  v4l2_frmsizeenum size{};
  size.pixel_format = pixelFormat;
  for (size.index = 0; videoDeviceControl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
    if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
      const FrameSize only{size.discrete.width, size.discrete.height};
      sizes.push_back({only, only, {1, 1}});
      continue;
    }
    // A stepwise or continuous range is the one and only entry.
    const v4l2_frmsize_stepwise& range = size.stepwise;
    const bool continuous = size.type == V4L2_FRMSIZE_TYPE_CONTINUOUS;
    sizes.push_back({{range.min_width, range.min_height},
                     {range.max_width, range.max_height},
                     {continuous ? 1 : range.step_width, continuous ? 1 : range.step_height}});
    break;
  }
  return sizes;
}

// An open node, closed again when it goes out of scope.
struct OpenNode {
  explicit OpenNode(const std::filesystem::path& node)
      : fd(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)), error(fd < 0 ? errno : 0) {}
  OpenNode(const OpenNode&) = delete;
  OpenNode& operator=(const OpenNode&) = delete;
  ~OpenNode() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
  int error;
};

std::optional<CameraDeviceCapabilities> probeDevice(const std::filesystem::path& node, int fd) {
  v4l2_capability capability{};
  if (videoDeviceControl(fd, VIDIOC_QUERYCAP, &capability) != 0) return std::nullopt;
  const __u32 caps =
      (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
  if ((caps & V4L2_CAP_VIDEO_CAPTURE) == 0 || (caps & V4L2_CAP_STREAMING) == 0) return std::nullopt;

  CameraDeviceCapabilities device;
  device.path = node.string();
  device.name = driverText(capability.card);
  v4l2_fmtdesc description{};
  description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  for (description.index = 0; videoDeviceControl(fd, VIDIOC_ENUM_FMT, &description) == 0; ++description.index)
    device.formats.push_back(
        {description.pixelformat, driverText(description.description), frameSizes(fd, description.pixelformat)});
  return device;
}

// The number after "video" in a node name, or none for any other name.
std::optional<unsigned> videoNodeNumber(const std::string& name) {
  constexpr std::string_view prefix = "video";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  unsigned number = 0;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size();
  const auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last) return std::nullopt;
  return number;
}

}  // namespace

int videoDeviceControl(int fd, unsigned long request, void* argument) {
  int result = 0;
  do {
    result = ::ioctl(fd, request, argument);
  } while (result < 0 && errno == EINTR);
  return result;
}

std::optional<CameraDeviceCapabilities> CameraDeviceProbe::defaultDevice() const {
  std::vector<CameraDeviceCapabilities> devices = captureDevices();
  if (devices.empty()) return std::nullopt;
  return std::move(devices.front());
}

std::vector<CameraCaptureQuality> CameraDeviceProbe::supportedQualities() const {
  return lanternmoss::supportedQualities(defaultDevice());
}

V4l2CameraDeviceProbe::V4l2CameraDeviceProbe(std::filesystem::path deviceFolder)
    : deviceFolder_(std::move(deviceFolder)) {}

std::vector<std::filesystem::path> videoDeviceNodes(const std::filesystem::path& deviceFolder) {
  std::vector<std::pair<unsigned, std::filesystem::path>> numbered;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(deviceFolder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::optional<unsigned> number = videoNodeNumber(entry->path().filename().string());
    struct stat status {};
    if (number && ::stat(entry->path().c_str(), &status) == 0 && S_ISCHR(status.st_mode))
      numbered.emplace_back(*number, entry->path());
  }
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::filesystem::path> nodes;
  for (auto& [number, node] : numbered) nodes.push_back(std::move(node));
  return nodes;
}

VideoNodeProbe probeVideoNode(const std::filesystem::path& node) {
  const OpenNode open(node);
  if (open.fd < 0) return {std::nullopt, open.error};
  return {probeDevice(node, open.fd), 0};
}

std::vector<FrameRateRange> videoNodeFrameRates(const std::filesystem::path& node, std::uint32_t fourcc,
                                                FrameSize size) {
  std::vector<FrameRateRange> rates;
  const OpenNode open(node);
  if (open.fd < 0) return rates;
  const auto perSecond = [](const v4l2_fract& interval) {
    return interval.numerator == 0 ? 0.0 : static_cast<double>(interval.denominator) / interval.numerator;
  };
  v4l2_frmivalenum interval{};
  interval.pixel_format = fourcc;
  interval.width = size.width;
  interval.height = size.height;
  for (interval.index = 0; videoDeviceControl(open.fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
    if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      const double rate = perSecond(interval.discrete);
      if (rate > 0) rates.push_back({rate, rate});
      continue;
    }
    // A stepwise or continuous range is the one and only entry; its longest interval is its
    // lowest rate.
    rates.push_back({perSecond(interval.stepwise.max), perSecond(interval.stepwise.min)});
    break;
  }
  return rates;
}

std::vector<CameraDeviceCapabilities> V4l2CameraDeviceProbe::captureDevices() const {
  std::vector<CameraDeviceCapabilities> devices;
  for (const std::filesystem::path& node : videoDeviceNodes(deviceFolder_))
    if (std::optional<CameraDeviceCapabilities> device = probeVideoNode(node).device)
      devices.push_back(std::move(*device));
  return devices;
}

}  // namespace lanternmoss
