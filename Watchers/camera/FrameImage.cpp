#include "Watchers/camera/FrameImage.hpp"

#include <opencv2/imgproc.hpp>

#include "Watchers/camera/CameraWatcherError.hpp"

namespace lanternmoss {

cv::Mat orientedImage(const cv::Mat& frame, ImageOrientation orientation) {
  cv::Mat result;
  switch (orientation) {
    case ImageOrientation::up:
      return frame;
    case ImageOrientation::upMirrored:
      cv::flip(frame, result, 1);
      return result;
    case ImageOrientation::down:
      cv::rotate(frame, result, cv::ROTATE_180);
      return result;
    case ImageOrientation::downMirrored:
      cv::flip(frame, result, 0);
      return result;
    case ImageOrientation::leftMirrored:
      cv::transpose(frame, result);
      return result;
    case ImageOrientation::right:
      cv::rotate(frame, result, cv::ROTATE_90_CLOCKWISE);
      return result;
    case ImageOrientation::rightMirrored:
      cv::rotate(frame, result, cv::ROTATE_90_CLOCKWISE);
      cv::flip(result, result, 0);
      return result;
    case ImageOrientation::left:
      cv::rotate(frame, result, cv::ROTATE_90_COUNTERCLOCKWISE);
      return result;
  }
  return frame;
}

cv::Rect pixelRect(const ImageRect& rect, const cv::Size& imageSize) {
  const ImageRect clipped =
      intersection(integral(rect), {0, 0, static_cast<double>(imageSize.width), static_cast<double>(imageSize.height)});
  if (clipped.isEmpty()) return {};
  return {static_cast<int>(clipped.x), static_cast<int>(imageSize.height - clipped.maxY()),
          static_cast<int>(clipped.width), static_cast<int>(clipped.height)};
}

ImageRect imageRect(const cv::Rect& rect, const cv::Size& imageSize) {
  return {static_cast<double>(rect.x), static_cast<double>(imageSize.height - rect.y - rect.height),
          static_cast<double>(rect.width), static_cast<double>(rect.height)};
}

ImageRect normalizedImageRect(const cv::Rect& rect, const cv::Size& imageSize) {
  const ImageRect pixels = imageRect(rect, imageSize);
  const double width = imageSize.width;
  const double height = imageSize.height;
  return {pixels.x / width, pixels.y / height, pixels.width / width, pixels.height / height};
}

cv::Mat bgrFrame(const cv::Mat& frame) {
  if (frame.depth() != CV_8U) throw CameraWatcherError(CameraWatcherError::Kind::unsupportedFrame);
  cv::Mat bgr;
  switch (frame.channels()) {
    case 1:
      cv::cvtColor(frame, bgr, cv::COLOR_GRAY2BGR);
      return bgr;
    case 3:
      return frame;
    case 4:
      cv::cvtColor(frame, bgr, cv::COLOR_BGRA2BGR);
      return bgr;
    default:
      throw CameraWatcherError(CameraWatcherError::Kind::unsupportedFrame);
  }
}

}  // namespace lanternmoss
