#pragma once

// The pixel formats the camera is captured in, and their conversion to the 8-bit BGR images
// the analysis takes. Most webcams offer both: uncompressed YUYV (cheap to convert, but at
// large sizes only a few frames a second fit the USB link) and Motion-JPEG.

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>

#include "model/CaptureQualityPresets.hpp"

namespace lanternmoss {

inline constexpr std::uint32_t kYuyvFourcc = 0x56595559;   // 'YUYV'
inline constexpr std::uint32_t kMjpegFourcc = 0x47504A4D;  // 'MJPG'

// The format to capture in at `size` (none: any size): uncompressed YUYV where the device
// offers it at that size (the cheapest to convert), else Motion-JPEG where it does, else
// whichever of the two it has; none when it has neither.
std::optional<std::uint32_t> capturePixelFormat(const CameraDeviceCapabilities& device, std::optional<FrameSize> size);

// One captured buffer of `size` bytes as a BGR image. YUYV needs the frame's width, height
// and bytes per line (rows from the top, two pixels in four bytes); a Motion-JPEG frame carries
// its own size. An empty image when the buffer holds no whole frame: too short, a width that
// is odd, or a JPEG that cannot be decoded (warnings about slightly damaged data, common with
// webcams, still give the image).
cv::Mat bgrImageFromBuffer(std::uint32_t fourcc, const std::uint8_t* bytes, std::size_t size, int width, int height,
                           std::size_t bytesPerLine);

}  // namespace lanternmoss
