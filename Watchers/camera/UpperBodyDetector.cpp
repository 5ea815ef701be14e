#include "Watchers/camera/UpperBodyDetector.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "Watchers/camera/FrameImage.hpp"
#include "Watchers/camera/VisionModelError.hpp"

namespace lanternmoss {
namespace {

// Chosen on the photographs of Debian's OpenCV documentation, rotated and framed as a webcam
// sees a person: the cascade finds few real people at any setting, and these keep its false
// finds in empty rooms to about one pass in three hundred.
constexpr int kCascadeLongSide = 320;
constexpr double kMinimumHeightShare = 0.3;
constexpr int kMinimumNeighbours = 5;
constexpr double kScaleStep = 1.1;

}  // namespace

double upperBodyConfidenceFromLevelWeight(double levelWeight) { return 1 / (1 + std::exp(-levelWeight)); }

struct UpperBodyDetector::Model {
  cv::CascadeClassifier cascade;
};

UpperBodyDetector::UpperBodyDetector(std::filesystem::path cascadeFile) : cascadeFile_(std::move(cascadeFile)) {}
UpperBodyDetector::~UpperBodyDetector() = default;
void UpperBodyDetector::releaseModel() { model_.reset(); }

std::vector<UpperBodyObservation> UpperBodyDetector::detect(const cv::Mat& gray) {
  CV_Assert(gray.type() == CV_8UC1);
  if (gray.empty()) return {};
  if (!model_) {
    auto model = std::make_unique<Model>();
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(cascadeFile_, ignored) || !model->cascade.load(cascadeFile_.string()))
      throw VisionModelError("The upper-body cascade could not be read from " + cascadeFile_.string() + ".");
    model_ = std::move(model);
  }
  cv::Mat image;
  const double scale = static_cast<double>(kCascadeLongSide) / std::max(gray.cols, gray.rows);
  if (scale < 1)
    cv::resize(gray, image, {}, scale, scale, cv::INTER_AREA);
  else
    image = gray.clone();
  cv::equalizeHist(image, image);

  const cv::Size window = model_->cascade.getOriginalWindowSize();
  const int minimumHeight = static_cast<int>(std::ceil(kMinimumHeightShare * image.rows));
  const cv::Size minimum(minimumHeight * window.width / std::max(1, window.height), minimumHeight);
  std::vector<cv::Rect> boxes;
  std::vector<int> levels;
  std::vector<double> weights;
  model_->cascade.detectMultiScale(image, boxes, levels, weights, kScaleStep, kMinimumNeighbours, 0, minimum,
                                   cv::Size(), true);
  const cv::Rect bounds({}, image.size());
  std::vector<UpperBodyObservation> bodies;
  for (std::size_t index = 0; index < boxes.size(); ++index) {
    const cv::Rect box = boxes[index] & bounds;
    if (box.empty()) continue;
    const double weight = index < weights.size() ? weights[index] : 0;
    bodies.push_back({normalizedImageRect(box, image.size()), upperBodyConfidenceFromLevelWeight(weight)});
  }
  return bodies;
}

}  // namespace lanternmoss
