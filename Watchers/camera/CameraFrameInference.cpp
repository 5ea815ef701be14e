#include "Watchers/camera/CameraFrameInference.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lanternmoss {
namespace {

constexpr double kPersonThreshold = 0.24;
constexpr double kPhoneThreshold = 0.4;
constexpr double kLowConfidence = 0.12;
// Three full searches that found nothing better (nine seconds at the standard interval) make a
// scene steady; every orientation is then still tried within five frames.
constexpr int kFruitlessSearchesOfASteadyScene = 3;

std::string joinedFirst(const std::vector<std::string>& labels, std::size_t count) {
  std::string text;
  for (std::size_t index = 0; index < labels.size() && index < count; ++index)
    text += (index == 0 ? "" : ", ") + labels[index];
  return text;
}

}  // namespace

SamplingMode samplingModeForInterval(double sampleIntervalSeconds) {
  if (sampleIntervalSeconds >= 15) return SamplingMode::batterySaver;
  if (sampleIntervalSeconds >= 6) return SamplingMode::balanced;
  return SamplingMode::standard;
}

CameraFrameInference::CameraFrameInference(std::unique_ptr<FrameVisionAnalyzer> analyzer, Logger log,
                                           double sampleIntervalSeconds)
    : analyzer_(std::move(analyzer)), log_(std::move(log)), sampleIntervalSeconds_(sampleIntervalSeconds) {}

void CameraFrameInference::setAttentionSignals(bool enabled, std::optional<AttentionCalibration> calibration) {
  attention_ = {enabled, std::move(calibration)};
  if (!enabled) attentionSamples_.clear();
}

void CameraFrameInference::reset() {
  phoneConfidences_.clear();
  attentionSamples_.clear();
  tracker_.clear();
  forgetPreferredOrientation();
  analyzer_->releaseModels();
}

void CameraFrameInference::forgetPreferredOrientation() {
  preferredInferenceOrientation_.reset();
  fruitlessSearches_ = 0;
  nextOtherOrientation_ = 0;
}

ProcessedCameraInferenceFrame CameraFrameInference::inferFrame(const cv::Mat& frame, Date now) {
  std::vector<ImageOrientation> candidates = orientationCandidates(preferredInferenceOrientation_);
  const bool steadyScene = fruitlessSearches_ >= kFruitlessSearchesOfASteadyScene && candidates.size() > 1;
  if (steadyScene) candidates = {candidates.front(), candidates[1 + nextOtherOrientation_ % (candidates.size() - 1)]};
  std::size_t passes = 0;
  const OrientationInference best =
      searchOrientations(candidates, attention_.enabled, [&](ImageOrientation orientation) {
        ++passes;
        return analyzer_->runVisionPass(frame, orientation, attention_);
      });
  preferredInferenceOrientation_ = nextPreferredOrientation(preferredInferenceOrientation_, best);
  if (passes > 1 && best.orientation == candidates.front()) {
    if (steadyScene)
      ++nextOtherOrientation_;
    else
      ++fruitlessSearches_;
  } else {
    fruitlessSearches_ = 0;
    nextOtherOrientation_ = 0;
  }

  if (best.personConfidence() < kLowConfidence) {
    const std::vector<std::string> labels =
        best.phoneDetection ? best.phoneDetection->labels : std::vector<std::string>{};
    log_.notice(fmt::format("Low-confidence camera frame. orientation={} face={:f} human={:f} labels=[{}]",
                            rawValue(best.orientation), best.faceConfidence, best.humanConfidence,
                            joinedFirst(labels, 3)));
  }

  const std::optional<PhoneObjectDetection> tracked = tracker_.ingest(best.phoneDetection, now);
  const double detectedPhoneConfidence = tracked ? tracked->confidence : 0.0;
  std::vector<std::string> logLabels;
  if (tracked) {
    logLabels.push_back(fmt::format("support={}", tracked->supportCount));
    logLabels.insert(logLabels.end(), tracked->labels.begin(), tracked->labels.end());
  }

  CameraInferenceSnapshot snapshot;
  snapshot.sampledAt = now;
  snapshot.phoneConfidence = phoneConfidences_.smooth(now, detectedPhoneConfidence);
  snapshot.samplingMode = samplingModeForInterval(sampleIntervalSeconds_);
  snapshot.attention = attentionSamples_.smooth(best.attention, now);
  snapshot.personConfidence = best.personConfidence();
  snapshot.health = std::max(snapshot.personConfidence, snapshot.phoneConfidence) < kLowConfidence
                        ? CameraHealth::confidenceLow
                        : CameraHealth::ok;
  snapshot.person = snapshot.personConfidence >= kPersonThreshold;
  snapshot.phone = snapshot.phoneConfidence >= kPhoneThreshold;

  if (snapshot.phone) {
    log_.notice(
        fmt::format("Phone-visible camera frame. orientation={} person={} personConf={:f} detectedPhoneConf={:f} "
                    "phoneConf={:f} labels=[{}]",
                    rawValue(best.orientation), snapshot.person, snapshot.personConfidence, detectedPhoneConfidence,
                    snapshot.phoneConfidence, joinedFirst(logLabels, 5)));
  }
  return {snapshot, best.orientation};
}

}  // namespace lanternmoss
