#include "Watchers/camera/RectangleDetector.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "Watchers/camera/FrameImage.hpp"

namespace lanternmoss {
namespace {

double cornerDeviation(const cv::Point& before, const cv::Point& corner, const cv::Point& after) {
  const cv::Point2d a = cv::Point2d(before - corner);
  const cv::Point2d b = cv::Point2d(after - corner);
  const double cosine = a.dot(b) / std::max(1e-9, std::hypot(a.x, a.y) * std::hypot(b.x, b.y));
  return std::abs(std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / CV_PI - 90);
}

double sideLength(const cv::Point& a, const cv::Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double overlapShare(const cv::Rect& a, const cv::Rect& b) {
  const double shared = (a & b).area();
  return shared / std::max(1.0, static_cast<double>(a.area() + b.area()) - shared);
}

struct Found {
  cv::Rect box;  // pixels of the region
  double confidence;
};

}  // namespace

std::vector<RectangleObservation> detectRectangles(const cv::Mat& image, const RectangleRequest& request) {
  const cv::Size size = image.size();
  const cv::Rect region =
      pixelRect(scaledToPixels(request.regionOfInterest, size.width, size.height), size) & cv::Rect({}, size);
  if (region.empty()) return {};

  cv::Mat gray;
  if (image.channels() == 1)
    gray = image(region).clone();
  else
    cv::cvtColor(image(region), gray, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  cv::GaussianBlur(gray, gray, {5, 5}, 0);
  cv::Mat edges;
  cv::Canny(gray, edges, 40, 120);
  cv::dilate(edges, edges, cv::Mat());
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);

  const double minimumSide = request.minimumSize * std::min(region.width, region.height);
  std::vector<Found> found;
  for (const std::vector<cv::Point>& contour : contours) {
    std::vector<cv::Point> corners;
    cv::approxPolyDP(contour, corners, 0.03 * cv::arcLength(contour, true), true);
    if (corners.size() != 4 || !cv::isContourConvex(corners)) continue;
    double deviation = 0;
    for (std::size_t i = 0; i < 4; ++i)
      deviation = std::max(deviation, cornerDeviation(corners[(i + 3) % 4], corners[i], corners[(i + 1) % 4]));
    if (deviation > request.quadratureToleranceDegrees) continue;
    const double sideA = (sideLength(corners[0], corners[1]) + sideLength(corners[2], corners[3])) / 2;
    const double sideB = (sideLength(corners[1], corners[2]) + sideLength(corners[3], corners[0])) / 2;
    if (std::min(sideA, sideB) < minimumSide) continue;
    if (std::min(sideA, sideB) / std::max(sideA, sideB) < request.minimumAspectRatio) continue;
    const double polygonArea = cv::contourArea(corners);
    if (!(polygonArea > 0)) continue;
    const double fill = std::min(1.0, cv::contourArea(contour) / polygonArea);
    const double confidence = fill * (1 - deviation / 90);
    if (confidence < request.minimumConfidence) continue;
    found.push_back({cv::boundingRect(corners), confidence});
  }

  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.confidence > b.confidence; });
  std::vector<RectangleObservation> observations;
  std::vector<cv::Rect> kept;
  for (const Found& rectangle : found) {
    // An edge's two outlines describe one rectangle.
    if (std::any_of(kept.begin(), kept.end(), [&](const cv::Rect& k) { return overlapShare(k, rectangle.box) > 0.8; }))
      continue;
    kept.push_back(rectangle.box);
    const cv::Rect inImage = rectangle.box + region.tl();
    observations.push_back({normalizedImageRect(inImage, size), rectangle.confidence});
    if (static_cast<int>(observations.size()) >= request.maximumObservations) break;
  }
  return observations;
}

}  // namespace lanternmoss
