#include "platform/video/V4l2PixelFormats.hpp"

// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <opencv2/imgproc.hpp>

namespace lanternmoss {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to the decoding call. (C++ exceptions must not cross libjpeg's C frames.)
struct JpegErrors {
  jpeg_error_mgr manager{};
  std::jmp_buf back{};
};

[[noreturn]] void leaveDecoding(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1); }

// Warnings and traces go nowhere: a frame is either an image or dropped.
void ignoreMessage(j_common_ptr, int) {}

// Decodes into `image`; false on a fatal error. Nothing with a destructor lives in this frame,
// so jumping back into it skips none; what it fills lives in the caller's.
bool decodeJpeg(jpeg_decompress_struct& info, JpegErrors& errors, const std::uint8_t* bytes, std::size_t size,
                cv::Mat& image) {
  if (setjmp(errors.back) != 0) return false;
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  if (info.output_components != 3) return false;
  image.create(static_cast<int>(info.output_height), static_cast<int>(info.output_width), CV_8UC3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.ptr(static_cast<int>(info.output_scanline));
    if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&info);
  return true;
}

cv::Mat bgrFromMjpeg(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return {};
  jpeg_decompress_struct info{};
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = leaveDecoding;
  errors.manager.emit_message = ignoreMessage;
  jpeg_create_decompress(&info);
  cv::Mat image;
  const bool decoded = decodeJpeg(info, errors, bytes, size, image);
  jpeg_destroy_decompress(&info);
  if (!decoded) return {};
  return image;
}

cv::Mat bgrFromYuyv(const std::uint8_t* bytes, std::size_t size, int width, int height, std::size_t bytesPerLine) {
  if (width <= 0 || height <= 0 || width % 2 != 0) return {};
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 2;
  if (bytesPerLine < rowBytes) return {};
  if (size < bytesPerLine * static_cast<std::size_t>(height - 1) + rowBytes) return {};
  // The conversion only reads the buffer.
  const cv::Mat yuyv(height, width, CV_8UC2, const_cast<std::uint8_t*>(bytes), bytesPerLine);
  cv::Mat bgr;
  cv::cvtColor(yuyv, bgr, cv::COLOR_YUV2BGR_YUYV);
  return bgr;
}

}  // namespace

std::optional<std::uint32_t> capturePixelFormat(const CameraDeviceCapabilities& device, std::optional<FrameSize> size) {
  const auto offers = [&](std::uint32_t fourcc, bool atSize) {
    for (const CameraPixelFormat& format : device.formats) {
      if (format.fourcc != fourcc) continue;
      if (!atSize || !size) return true;
      for (const FrameSizeRange& range : format.frameSizes)
        if (range.contains(*size)) return true;
    }
    return false;
  };
  for (const bool atSize : {true, false})
    for (const std::uint32_t fourcc : {kYuyvFourcc, kMjpegFourcc})
      if (offers(fourcc, atSize)) return fourcc;
  return std::nullopt;
}

cv::Mat bgrImageFromBuffer(std::uint32_t fourcc, const std::uint8_t* bytes, std::size_t size, int width, int height,
                           std::size_t bytesPerLine) {
  if (bytes == nullptr) return {};
  switch (fourcc) {
    case kYuyvFourcc:
      return bgrFromYuyv(bytes, size, width, height, bytesPerLine);
    case kMjpegFourcc:
      return bgrFromMjpeg(bytes, size);
    default:
      return {};
  }
}

}  // namespace lanternmoss
