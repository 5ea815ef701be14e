#pragma once

// The camera input of a session. It runs the camera only while its owner wants it, lets one
// frame per sampling interval through to the frame analysis on its own queue, and tells the
// owner, on the main loop, every sample (or, while the camera cannot run, a placeholder sample
// naming the reason) and every change of the camera's status. It never fails towards its
// owner: a missing camera, refused access or a broken capture arrive as statuses and samples.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Watchers/camera/CameraInferenceSnapshot.hpp"
#include "Watchers/camera/CameraWatcherStatusSnapshot.hpp"
#include "model/CaptureQualityPresets.hpp"
#include "model/StateEngineTypes.hpp"
#include "platform/CameraPermission.hpp"
#include "platform/Clock.hpp"
#include "platform/FrameSource.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"
#include "platform/TaskQueue.hpp"

namespace lanternmoss {

inline constexpr const char* kCameraQueueLabel = "com.velmora.Lanternmoss.camera";

// The analysis is only named here, so that the watcher's owner needs none of the vision headers.
class CameraFrameInference;
class FrameVisionAnalyzer;

class CameraWatcher : public std::enable_shared_from_this<CameraWatcher> {
  struct PassKey {};

 public:
  using SampleHandler = std::function<void(const CameraInferenceSnapshot&)>;
  using StatusHandler = std::function<void(const CameraWatcherStatusSnapshot&)>;

  // What the watcher runs on.
  struct Platform {
    std::unique_ptr<FrameSource> frameSource;
    std::shared_ptr<CameraPermission> permission;
    // The vision passes of the frame analysis.
    std::unique_ptr<FrameVisionAnalyzer> analyzer;
    std::shared_ptr<const Clock> clock;
    // Where the owner's callbacks run; the owner keeps it alive.
    std::shared_ptr<MainLoop> mainLoop;
    // The camera queue; when none is given, a SerialQueue labelled kCameraQueueLabel.
    std::unique_ptr<TaskQueue> queue;
    Logger logger{kLogSubsystem, "CameraWatcher"};
  };

  // Sets the watcher up and does nothing else: no status, no permission read, no capture.
  static std::shared_ptr<CameraWatcher> create(CameraCaptureQuality captureQuality, SampleHandler onSample,
                                               StatusHandler onStatusChange, double sampleIntervalSeconds,
                                               Platform platform);

  CameraWatcher(PassKey, CameraCaptureQuality captureQuality, SampleHandler onSample, StatusHandler onStatusChange,
                double sampleIntervalSeconds, Platform platform);
  CameraWatcher(const CameraWatcher&) = delete;
  CameraWatcher& operator=(const CameraWatcher&) = delete;
  ~CameraWatcher();

  // The status published while nothing is captured: the permission's health and sentence.
  static CameraWatcherStatusSnapshot idleStatus(CameraPermissionState permission, std::optional<Date> lastSampleAt);
  // The sentence of a capture whose last frame had `health`, sampling every `sampleIntervalSeconds`.
  static std::string captureStatusText(CameraHealth health, double sampleIntervalSeconds);

  // Every operation returns at once and does its work on the camera queue, in call order.

  // Publishes the permission status.
  void publishCurrentStatus();
  // Asks for camera access when it was never asked; else restarts a started capture, or
  // publishes the permission status.
  void requestAccessOrRefresh();
  // Restarts a started capture; else publishes the permission status.
  void refreshCapture();
  // Makes the next frame due at once when the last sample is older than `maxAgeSeconds`.
  void requestSampleIfStale(double maxAgeSeconds);
  // Starts sampling every `sampleIntervalSeconds`, or changes the interval of a started watcher.
  void start(double sampleIntervalSeconds);
  // The attention inputs of the analysis; switching attention off forgets its recent samples.
  void setAttentionSignals(bool enabled, std::optional<AttentionCalibration> calibration);
  // The quality of the next capture configuration; a running capture keeps its own.
  void setCaptureQuality(CameraCaptureQuality quality);
  // Stops sampling and capture, forgets what recent frames showed, publishes the permission status.
  void stop();
  // For the owner's teardown, and unlike the rest not queued: waits for the frame being
  // analysed, drops the queue's waiting work, ends the queue's thread and the capture. Nothing
  // of the watcher runs on another thread afterwards, so neither the loop nor the process it
  // reports to can end under it; every later call does nothing.
  void shutdown();

 private:
  struct FallbackTimer {
    TimerHandle handle;
    std::uint64_t generation = 0;
    CameraPermissionState permission = CameraPermissionState::unavailable;
    CameraHealth health = CameraHealth::unavailable;
    std::string detail;
  };

  // Queues `work` on the camera queue, holding the watcher until it has run.
  void enqueue(void (CameraWatcher::*work)());
  template <typename Work>
  void enqueueWork(Work work);

  // Everything below runs on the camera queue only.
  CameraPermissionState currentPermissionState() const;
  void publishStatus(CameraPermissionState permission, std::optional<CameraHealth> health, bool isCapturing,
                     std::optional<Date> lastSampleAt, std::string detail);
  void publishPermissionStatus();
  void deliverSample(const CameraInferenceSnapshot& snapshot);
  std::string statusDetailText(const CameraInferenceSnapshot& snapshot) const;
  void requestCameraAccess();
  void restartIfStarted();

  void startCaptureIfPermitted();
  void startCapture();
  void configureSession(const CameraDeviceCapabilities& device);
  void applyFrameRate();
  void scheduleFallbackTimer(CameraPermissionState permission, CameraHealth health, std::string detail);
  void armFallbackTick(double delaySeconds);
  void fallbackTick(std::uint64_t generation);
  void cancelFallbackTimer();
  void rescheduleFallbackTimer();
  double fallbackPeriodSeconds() const;
  void handleSampleBuffer(const VideoFrame& frame);
  CameraInferenceSnapshot placeholderSample(Date now, CameraHealth health) const;

  SampleHandler onSample_;
  StatusHandler onStatusChange_;
  Logger logger_;
  std::shared_ptr<const Clock> clock_;
  // Held weakly: the loop may hold the watcher (in tests the camera queue runs on it), and a
  // watcher outliving its loop has nobody left to tell.
  std::weak_ptr<MainLoop> mainLoop_;
  std::shared_ptr<CameraPermission> permission_;
  std::unique_ptr<FrameSource> frameSource_;
  // Shared with the frame handler, which hands frames over from the capture thread.
  std::shared_ptr<TaskQueue> cameraQueue_;
  // A frame is waiting on the queue or being analysed; frames arriving meanwhile are dropped.
  std::shared_ptr<std::atomic<bool>> frameInFlight_ = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<CameraFrameInference> inference_;

  std::optional<std::string> captureInput_;  // the device whose input is in the session
  std::optional<CaptureSessionPreset> sessionPreset_;
  bool frameHandlerAdded_ = false;
  std::optional<FallbackTimer> fallbackTimer_;
  std::uint64_t fallbackGenerations_ = 0;
  double sampleIntervalSeconds_;
  CameraCaptureQuality captureQuality_;
  Date nextInferenceDate_;
  bool isStarted_ = false;
  bool isConfigured_ = false;
  std::optional<CameraCaptureQuality> configuredCaptureQuality_;
  std::optional<Date> lastSampleAt_;
  std::optional<Date> captureWarmupUntil_;
  // What the statuses last said about the phone search being off; it is said once.
  std::optional<std::string> announcedPhoneProblem_;
};

}  // namespace lanternmoss
