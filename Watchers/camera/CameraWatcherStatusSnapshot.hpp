#pragma once

// What the camera watcher tells its owner about the camera itself, apart from the samples.

#include <optional>
#include <string>

#include "model/Date.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

struct CameraWatcherStatusSnapshot {
  CameraPermissionState permission = CameraPermissionState::notDetermined;
  // None where the status says nothing about the camera's health.
  std::optional<CameraHealth> health;
  bool isCapturing = false;
  std::optional<Date> lastSampleAt;
  // Present only while capturing.
  std::optional<std::string> capturePresetLabel;
  // One sentence for the interface.
  std::string detail;

  bool operator==(const CameraWatcherStatusSnapshot&) const = default;
};

}  // namespace lanternmoss
