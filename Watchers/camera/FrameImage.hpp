#pragma once

// The bridge between camera frames (OpenCV images, rows from the top) and the pipeline's
// rectangles (origin at the lower-left corner, y upwards).

#include <opencv2/core.hpp>

#include "Watchers/camera/ImageOrientation.hpp"
#include "Watchers/camera/ImageRect.hpp"

namespace lanternmoss {

// The frame as it stands upright under `orientation`: flipped and turned, never resampled.
cv::Mat orientedImage(const cv::Mat& frame, ImageOrientation orientation);

// The pixels of `rect` (made integral and clipped to the image) as OpenCV addresses them;
// an empty cv::Rect when nothing of it lies inside.
cv::Rect pixelRect(const ImageRect& rect, const cv::Size& imageSize);

// An OpenCV rectangle of a `imageSize` image as a pipeline rectangle in pixels.
ImageRect imageRect(const cv::Rect& rect, const cv::Size& imageSize);

// The same, normalized to the image (fractions 0 to 1).
ImageRect normalizedImageRect(const cv::Rect& rect, const cv::Size& imageSize);

// A BGR copy of a gray, BGR or BGRA 8-bit frame; throws CameraWatcherError for other formats.
cv::Mat bgrFrame(const cv::Mat& frame);

}  // namespace lanternmoss
