#include "Watchers/camera/CameraWatcher.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <opencv2/core.hpp>
#include <utility>

#include "Watchers/camera/CameraFrameInference.hpp"
#include "Watchers/camera/CameraVisionAnalyzer.hpp"
#include "Watchers/camera/CameraWatcherError.hpp"
#include "Watchers/camera/CaptureScheduling.hpp"
#include "platform/SerialQueue.hpp"

namespace lanternmoss {
namespace {

constexpr Date kDistantPast = std::numeric_limits<Date>::lowest();
constexpr double kCaptureWarmupSeconds = 2;
// Intervals closer than this count as the same: starting again with one changes nothing.
constexpr double kIntervalTolerance = 0.001;

constexpr const char* kNotRequestedText = "Camera access has not been requested yet.";
constexpr const char* kReadyText = "Camera is ready and only runs during active sessions.";
constexpr const char* kDeniedText =
    "Camera access is denied. Give your user access to the camera (usually the video group) to resolve focus state.";
constexpr const char* kRestrictedText = "Camera access is restricted on this computer.";
constexpr const char* kNoDeviceText = "No camera device is available.";
constexpr const char* kRequestingText = "Requesting camera access for live presence checks.";
constexpr const char* kStartingText = "Starting local camera capture.";
constexpr const char* kWarmingUpText = "Starting local camera capture. Waiting for the first clear frame.";
constexpr const char* kCouldNotStartText = "The camera could not start.";
constexpr const char* kLowConfidenceText =
    "The last frame did not produce a clear person signal. Adjust camera angle, distance, or lighting.";
constexpr const char* kInferenceFailedText = "Camera capture is active, but the last inference failed.";
constexpr const char* kPhoneDetectionUnavailableText =
    "Phone detection is unavailable; presence and attention are still checked.";

// The frame as the analysis takes it; no pixels, or a frame that does not hold its own
// rows, reads as a frame without an image.
cv::Mat imageOf(const VideoFrame& frame) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0 ||
      frame.bytesPerRow < static_cast<std::size_t>(frame.width) * 3)
    return {};
  // The analysis only reads the image; the pixels stay shared with the capture.
  return cv::Mat(frame.height, frame.width, CV_8UC3, const_cast<std::uint8_t*>(frame.pixels.get()), frame.bytesPerRow);
}

}  // namespace

std::shared_ptr<CameraWatcher> CameraWatcher::create(CameraCaptureQuality captureQuality, SampleHandler onSample,
                                                     StatusHandler onStatusChange, double sampleIntervalSeconds,
                                                     Platform platform) {
  return std::make_shared<CameraWatcher>(PassKey{}, captureQuality, std::move(onSample), std::move(onStatusChange),
                                         sampleIntervalSeconds, std::move(platform));
}

CameraWatcher::CameraWatcher(PassKey, CameraCaptureQuality captureQuality, SampleHandler onSample,
                             StatusHandler onStatusChange, double sampleIntervalSeconds, Platform platform)
    : onSample_(std::move(onSample)),
      onStatusChange_(std::move(onStatusChange)),
      logger_(platform.logger),
      clock_(std::move(platform.clock)),
      mainLoop_(platform.mainLoop),
      permission_(std::move(platform.permission)),
      frameSource_(std::move(platform.frameSource)),
      cameraQueue_(platform.queue ? std::shared_ptr<TaskQueue>(std::move(platform.queue))
                                  : std::make_shared<SerialQueue>(kCameraQueueLabel)),
      inference_(
          std::make_unique<CameraFrameInference>(std::move(platform.analyzer), platform.logger, sampleIntervalSeconds)),
      sampleIntervalSeconds_(sampleIntervalSeconds),
      captureQuality_(captureQuality),
      nextInferenceDate_(kDistantPast) {}

CameraWatcher::~CameraWatcher() {
  // Nothing of the watcher's runs on the queue any more (queued work holds the watcher); the
  // capture thread may still be handing a frame over.
  frameSource_->stopRunning();
}

template <typename Work>
void CameraWatcher::enqueueWork(Work work) {
  cameraQueue_->post([self = shared_from_this(), work = std::move(work)] { work(*self); });
}

void CameraWatcher::enqueue(void (CameraWatcher::*work)()) {
  enqueueWork([work](CameraWatcher& self) { (self.*work)(); });
}

// ---- public operations ---------------------------------------------------------------------

void CameraWatcher::publishCurrentStatus() { enqueue(&CameraWatcher::publishPermissionStatus); }

void CameraWatcher::requestAccessOrRefresh() {
  enqueueWork([](CameraWatcher& self) {
    if (self.currentPermissionState() == CameraPermissionState::notDetermined) {
      self.requestCameraAccess();
    } else {
      self.restartIfStarted();
    }
  });
}

void CameraWatcher::refreshCapture() { enqueue(&CameraWatcher::restartIfStarted); }

void CameraWatcher::requestSampleIfStale(double maxAgeSeconds) {
  enqueueWork([maxAgeSeconds](CameraWatcher& self) {
    if (!self.isStarted_) return;
    if (!self.lastSampleAt_ || self.clock_->now() - *self.lastSampleAt_ > maxAgeSeconds)
      self.nextInferenceDate_ = kDistantPast;
  });
}

void CameraWatcher::start(double sampleIntervalSeconds) {
  enqueueWork([sampleIntervalSeconds](CameraWatcher& self) {
    const double change = std::abs(self.sampleIntervalSeconds_ - sampleIntervalSeconds);
    if (self.isStarted_ && change <= kIntervalTolerance) return;
    self.sampleIntervalSeconds_ = sampleIntervalSeconds;
    self.inference_->setSampleInterval(sampleIntervalSeconds);
    self.isStarted_ = true;
    self.nextInferenceDate_ = kDistantPast;
    if (change > kIntervalTolerance) self.rescheduleFallbackTimer();
    self.startCaptureIfPermitted();
  });
}

void CameraWatcher::setAttentionSignals(bool enabled, std::optional<AttentionCalibration> calibration) {
  enqueueWork([enabled, calibration = std::move(calibration)](CameraWatcher& self) {
    self.inference_->setAttentionSignals(enabled, calibration);
  });
}

void CameraWatcher::setCaptureQuality(CameraCaptureQuality quality) {
  enqueueWork([quality](CameraWatcher& self) { self.captureQuality_ = quality; });
}

void CameraWatcher::stop() {
  enqueueWork([](CameraWatcher& self) {
    self.isStarted_ = false;
    self.nextInferenceDate_ = kDistantPast;
    self.captureWarmupUntil_.reset();
    self.inference_->reset();
    self.announcedPhoneProblem_.reset();  // the next session loads the models and tells again
    self.cancelFallbackTimer();
    if (self.frameSource_->isRunning()) self.frameSource_->stopRunning();
    self.publishPermissionStatus();
  });
}

void CameraWatcher::shutdown() {
  cameraQueue_->stop();
  // The queue's thread has ended, so the capture is the caller's to stop; a frame it hands over
  // meanwhile finds the queue stopped.
  frameSource_->stopRunning();
}

// ---- permission and status -----------------------------------------------------------------

CameraPermissionState CameraWatcher::currentPermissionState() const { return permission_->currentState(); }

void CameraWatcher::publishStatus(CameraPermissionState permission, std::optional<CameraHealth> health,
                                  bool isCapturing, std::optional<Date> lastSampleAt, std::string detail) {
  CameraWatcherStatusSnapshot status{permission,
                                     health,
                                     isCapturing,
                                     lastSampleAt,
                                     isCapturing ? capturePresetLabel(sessionPreset_) : std::nullopt,
                                     std::move(detail)};
  if (const std::shared_ptr<MainLoop> loop = mainLoop_.lock()) {
    loop->post([handler = onStatusChange_, status = std::move(status)] {
      if (handler) handler(status);
    });
  }
}

CameraWatcherStatusSnapshot CameraWatcher::idleStatus(CameraPermissionState permission,
                                                      std::optional<Date> lastSampleAt) {
  switch (permission) {
    case CameraPermissionState::notDetermined:
      return {permission, std::nullopt, false, lastSampleAt, std::nullopt, kNotRequestedText};
    case CameraPermissionState::authorized:
      return {permission, std::nullopt, false, lastSampleAt, std::nullopt, kReadyText};
    case CameraPermissionState::denied:
      return {permission, CameraHealth::permissionDenied, false, lastSampleAt, std::nullopt, kDeniedText};
    case CameraPermissionState::restricted:
      return {permission, CameraHealth::permissionDenied, false, lastSampleAt, std::nullopt, kRestrictedText};
    case CameraPermissionState::unavailable:
      return {permission, CameraHealth::unavailable, false, lastSampleAt, std::nullopt, kNoDeviceText};
  }
  return {permission, std::nullopt, false, lastSampleAt, std::nullopt, {}};
}

void CameraWatcher::publishPermissionStatus() {
  CameraWatcherStatusSnapshot status = idleStatus(currentPermissionState(), lastSampleAt_);
  publishStatus(status.permission, status.health, false, status.lastSampleAt, std::move(status.detail));
}

void CameraWatcher::deliverSample(const CameraInferenceSnapshot& snapshot) {
  if (const std::shared_ptr<MainLoop> loop = mainLoop_.lock()) {
    loop->post([handler = onSample_, snapshot] {
      if (handler) handler(snapshot);
    });
  }
}

std::string CameraWatcher::captureStatusText(CameraHealth health, double sampleIntervalSeconds) {
  switch (health) {
    case CameraHealth::ok:
      return fmt::format("Sampling locally every {} seconds.",
                         static_cast<long long>(std::trunc(sampleIntervalSeconds)));
    case CameraHealth::unavailable:
      return kNoDeviceText;
    case CameraHealth::permissionDenied:
      return kDeniedText;
    case CameraHealth::confidenceLow:
      return kLowConfidenceText;
    case CameraHealth::inferenceError:
      return kInferenceFailedText;
  }
  return {};
}

std::string CameraWatcher::statusDetailText(const CameraInferenceSnapshot& snapshot) const {
  return captureStatusText(snapshot.health, sampleIntervalSeconds_);
}

void CameraWatcher::requestCameraAccess() {
  publishStatus(CameraPermissionState::notDetermined, std::nullopt, false, lastSampleAt_, kRequestingText);
  // The answer itself is not used: the state is read again.
  permission_->requestAccess([weak = weak_from_this()] {
    if (const std::shared_ptr<CameraWatcher> self = weak.lock()) self->enqueue(&CameraWatcher::restartIfStarted);
  });
}

void CameraWatcher::restartIfStarted() {
  if (isStarted_) {
    startCaptureIfPermitted();
  } else {
    publishPermissionStatus();
  }
}

// ---- capture -------------------------------------------------------------------------------

void CameraWatcher::startCaptureIfPermitted() {
  switch (currentPermissionState()) {
    case CameraPermissionState::authorized:
      return startCapture();
    case CameraPermissionState::denied:
      return scheduleFallbackTimer(CameraPermissionState::denied, CameraHealth::permissionDenied, kDeniedText);
    case CameraPermissionState::restricted:
      return scheduleFallbackTimer(CameraPermissionState::restricted, CameraHealth::permissionDenied, kRestrictedText);
    case CameraPermissionState::unavailable:
      return scheduleFallbackTimer(CameraPermissionState::unavailable, CameraHealth::unavailable, kNoDeviceText);
    case CameraPermissionState::notDetermined:
      return requestCameraAccess();
  }
}

void CameraWatcher::startCapture() {
  cancelFallbackTimer();
  const std::optional<CameraDeviceCapabilities> device = frameSource_->defaultDevice();
  if (!device) {
    scheduleFallbackTimer(CameraPermissionState::unavailable, CameraHealth::unavailable, kNoDeviceText);
    return;
  }
  try {
    configureSession(*device);
    applyFrameRate();
    logger_.info(fmt::format("Starting local camera capture. device={} preset={}", device->name,
                             capturePresetLabel(sessionPreset_).value_or("unknown")));
    if (!frameSource_->isRunning()) {
      captureWarmupUntil_ = clock_->now() + kCaptureWarmupSeconds;
      // Unlike the configuration, opening the device for streaming can still be refused here
      // (another program holds it, it went away); that is a capture that failed to start too.
      frameSource_->startRunning();
    }
  } catch (const std::exception& error) {
    logger_.error(fmt::format("Failed to start capture session: {}", error.what()));
    captureWarmupUntil_.reset();
    scheduleFallbackTimer(CameraPermissionState::authorized, CameraHealth::unavailable, kCouldNotStartText);
    return;
  }
  publishStatus(CameraPermissionState::authorized, std::nullopt, true, lastSampleAt_, kStartingText);
}

void CameraWatcher::configureSession(const CameraDeviceCapabilities& device) {
  if (isConfigured_ && captureInput_ == device.path && configuredCaptureQuality_ == captureQuality_) return;
  inference_->forgetPreferredOrientation();
  for (const CaptureSessionPreset preset : sessionPresetCandidates(captureQuality_)) {
    if (canSetSessionPreset(device, preset)) {
      sessionPreset_ = preset;
      break;
    }
  }
  if (captureInput_) {
    frameSource_->closeInput();
    captureInput_.reset();
  }
  if (!frameHandlerAdded_) {
    frameSource_->setFrameHandler(
        [weak = weak_from_this(), queue = cameraQueue_, inFlight = frameInFlight_](VideoFrame frame) {
          // Late frames are dropped rather than queued: the queue takes one at a time.
          if (inFlight->exchange(true)) return;
          const bool queued = queue->post([weak, inFlight, frame = std::move(frame)] {
            if (const std::shared_ptr<CameraWatcher> self = weak.lock()) self->handleSampleBuffer(frame);
            inFlight->store(false);
          });
          if (!queued) inFlight->store(false);
        });
    frameHandlerAdded_ = true;
  }
  const std::optional<FrameSize> size =
      sessionPreset_ ? presetFrameSize(device, *sessionPreset_) : std::optional<FrameSize>();
  if (!frameSource_->openInput(device, size)) throw CameraWatcherError(CameraWatcherError::Kind::cannotAddInput);
  captureInput_ = device.path;
  configuredCaptureQuality_ = captureQuality_;
  isConfigured_ = true;
}

void CameraWatcher::applyFrameRate() {
  if (const std::optional<double> rate = cappedFrameRate(sampleIntervalSeconds_, frameSource_->frameRateRanges()))
    frameSource_->setFrameRate(*rate);
}

// ---- fallback ------------------------------------------------------------------------------

double CameraWatcher::fallbackPeriodSeconds() const {
  return static_cast<double>(fallbackTimerPeriodMilliseconds(sampleIntervalSeconds_)) / 1000;
}

void CameraWatcher::scheduleFallbackTimer(CameraPermissionState permission, CameraHealth health, std::string detail) {
  if (frameSource_->isRunning()) frameSource_->stopRunning();
  cancelFallbackTimer();
  publishStatus(permission, health, false, lastSampleAt_, detail);
  fallbackTimer_ = FallbackTimer{{}, ++fallbackGenerations_, permission, health, std::move(detail)};
  armFallbackTick(0);
}

void CameraWatcher::armFallbackTick(double delaySeconds) {
  fallbackTimer_->handle =
      cameraQueue_->after(delaySeconds, [weak = weak_from_this(), generation = fallbackTimer_->generation] {
        if (const std::shared_ptr<CameraWatcher> self = weak.lock()) self->fallbackTick(generation);
      });
}

void CameraWatcher::fallbackTick(std::uint64_t generation) {
  if (!fallbackTimer_ || fallbackTimer_->generation != generation) return;  // replaced or cancelled
  armFallbackTick(fallbackPeriodSeconds());
  if (!isStarted_) return;
  const Date now = clock_->now();
  lastSampleAt_ = now;
  deliverSample(placeholderSample(now, fallbackTimer_->health));
  publishStatus(fallbackTimer_->permission, fallbackTimer_->health, false, now, fallbackTimer_->detail);
}

void CameraWatcher::cancelFallbackTimer() {
  if (!fallbackTimer_) return;
  cameraQueue_->cancel(fallbackTimer_->handle);
  fallbackTimer_.reset();
}

void CameraWatcher::rescheduleFallbackTimer() {
  if (!fallbackTimer_) return;
  cameraQueue_->cancel(fallbackTimer_->handle);
  armFallbackTick(0);
}

CameraInferenceSnapshot CameraWatcher::placeholderSample(Date now, CameraHealth health) const {
  CameraInferenceSnapshot snapshot;
  snapshot.sampledAt = now;
  snapshot.health = health;
  snapshot.samplingMode = samplingModeForInterval(sampleIntervalSeconds_);
  return snapshot;
}

// ---- the frame gate ------------------------------------------------------------------------

void CameraWatcher::handleSampleBuffer(const VideoFrame& frame) {
  if (!isStarted_ || !frameSource_->isRunning()) return;
  const Date now = clock_->now();
  if (now < nextInferenceDate_) return;
  nextInferenceDate_ = now + sampleIntervalSeconds_;

  CameraInferenceSnapshot snapshot;
  try {
    snapshot = inference_->inferFrame(imageOf(frame), now).snapshot;
  } catch (const std::exception& error) {
    logger_.error(fmt::format("Camera inference failed: {}", error.what()));
    lastSampleAt_ = now;
    deliverSample(placeholderSample(now, CameraHealth::inferenceError));
    publishStatus(CameraPermissionState::authorized, CameraHealth::inferenceError, true, now, kInferenceFailedText);
    return;
  }

  if (snapshot.health == CameraHealth::confidenceLow && captureWarmupUntil_) {
    if (now < *captureWarmupUntil_) {
      publishStatus(CameraPermissionState::authorized, std::nullopt, true, lastSampleAt_, kWarmingUpText);
      return;
    }
    captureWarmupUntil_.reset();
  }
  captureWarmupUntil_.reset();
  lastSampleAt_ = now;
  deliverSample(snapshot);
  std::string detail = statusDetailText(snapshot);
  if (std::optional<std::string> phoneProblem = inference_->phoneDetectionProblem();
      phoneProblem != announcedPhoneProblem_) {
    if (phoneProblem) {
      logger_.error(fmt::format("Phone detection is unavailable: {}", *phoneProblem));
      detail += fmt::format(" {} {}", kPhoneDetectionUnavailableText, *phoneProblem);
    }
    announcedPhoneProblem_ = std::move(phoneProblem);
  }
  publishStatus(CameraPermissionState::authorized, snapshot.health, true, now, std::move(detail));
}

}  // namespace lanternmoss
