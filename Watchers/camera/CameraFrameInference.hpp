#pragma once

// Turns one captured frame into one camera snapshot: the orientation search with its vision
// passes, the phone tracker and smoothing, the attention smoothing, and the person, phone and
// health decisions. Holds the state that carries from frame to frame; the camera watcher owns
// one and calls it from its queue only.

#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "Watchers/camera/AttentionSmoothing.hpp"
#include "Watchers/camera/CameraInferenceSnapshot.hpp"
#include "Watchers/camera/CameraVisionAnalyzer.hpp"
#include "Watchers/camera/PhoneConfidenceSmoothing.hpp"
#include "Watchers/camera/PhoneDetectionTracker.hpp"
#include "platform/Logger.hpp"

namespace lanternmoss {

class CameraFrameInference {
 public:
  explicit CameraFrameInference(std::unique_ptr<FrameVisionAnalyzer> analyzer,
                                Logger log = Logger(kLogSubsystem, "CameraWatcher"),
                                double sampleIntervalSeconds = 3.0);

  // The frame's snapshot at `now`. Throws the vision pass's error, or CameraWatcherError;
  // a failed frame leaves the tracker, the histories and the preferred orientation as they were.
  ProcessedCameraInferenceFrame inferFrame(const cv::Mat& frame, Date now);

  // Switching attention off forgets the attention history; a new calibration applies from the
  // next frame.
  void setAttentionSignals(bool enabled, std::optional<AttentionCalibration> calibration);
  void setSampleInterval(double seconds) { sampleIntervalSeconds_ = seconds; }
  // The capture was configured anew: the next frame may come turned differently.
  void forgetPreferredOrientation();
  // The watcher stopped: nothing seen so far influences the next frames, and the vision models
  // are freed until the next frame.
  void reset();
  // Why the frames are searched for no phone; none while they are.
  std::optional<std::string> phoneDetectionProblem() const { return analyzer_->phoneDetectionProblem(); }

  std::optional<ImageOrientation> preferredInferenceOrientation() const { return preferredInferenceOrientation_; }
  const AttentionSettings& attentionSettings() const { return attention_; }
  double sampleIntervalSeconds() const { return sampleIntervalSeconds_; }
  const PhoneDetectionTracker& phoneDetectionTracker() const { return tracker_; }
  const std::vector<TimedPhoneConfidence>& recentPhoneConfidences() const { return phoneConfidences_.entries(); }
  const std::vector<TimedAttentionInference>& recentAttentionSamples() const { return attentionSamples_.samples(); }

 private:
  std::unique_ptr<FrameVisionAnalyzer> analyzer_;
  Logger log_;
  double sampleIntervalSeconds_;
  AttentionSettings attention_;
  std::optional<ImageOrientation> preferredInferenceOrientation_;
  // Searches in a row that went past the first orientation and found none better; from a few
  // on, the scene (nobody there, or somebody not looking at the display) is taken as it is,
  // and each frame tries the first orientation and one other in turn.
  int fruitlessSearches_ = 0;
  std::size_t nextOtherOrientation_ = 0;
  PhoneDetectionTracker tracker_{4.0};
  PhoneConfidenceHistory phoneConfidences_;
  AttentionHistory attentionSamples_;
};

}  // namespace lanternmoss
