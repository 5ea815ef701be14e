#pragma once

// One coordinator state for the tables of the status texts: the session, its segments and
// every live input and setting the texts read. Applying it writes every one of those fields,
// so each row starts from its own state alone.

#include <optional>
#include <string>
#include <vector>

#include "coordinator/SessionCoordinator.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"

namespace lanternmoss::test {

inline constexpr Date kTextNow = kHarnessStart + 3600;

struct TextFixtureState {
  std::optional<FocusSessionRecord> session;
  std::vector<StateSegmentRecord> segments;
  Date now = kTextNow;

  CameraPermissionState cameraPermission = CameraPermissionState::authorized;
  std::optional<CameraHealth> cameraHealth;
  std::optional<bool> personPresent;
  std::optional<bool> phoneVisible;
  std::optional<Date> lastCameraSampleAt;
  std::string cameraStatusDetail = "Camera ready.";
  std::optional<std::string> capturePresetLabel;
  std::optional<HeadPose> headPose;
  std::optional<DisplayAttention> displayAttention;
  std::optional<double> displayAttentionConfidence;
  std::optional<std::string> attentionEvidence;
  bool hasAttentionInference = false;

  std::optional<std::string> frontmostBundleID;
  std::optional<std::string> frontmostAppName;
  std::optional<std::string> frontmostWindowTitle;
  std::optional<std::string> browserName;
  std::optional<std::string> browserDomain;
  std::optional<std::string> browserPageTitle;
  std::optional<Date> lastBrowserMessageAt;
  bool accessibilityGranted = true;

  bool attentionSignalsEnabled = true;
  std::optional<AttentionCalibration> attentionCalibration;
  bool liveNotificationsEnabled = true;
  NotificationPermissionState notificationPermission = NotificationPermissionState::notDetermined;
  bool telemetryEnabled = false;
  std::optional<TelemetryPreferenceSource> telemetrySource;

  // The session-start prompt.
  FocusSessionMode promptMode = FocusSessionMode::screenFocus;
  bool promptCamera = true;
  bool promptPhone = false;
  bool promptAttention = true;
};

void apply(SessionCoordinator& coordinator, const TextFixtureState& state);

// A current session with the few fields the texts read; the rest as a manual start leaves it.
FocusSessionRecord session(SessionStatus status, std::optional<std::string> pauseReason = std::nullopt,
                           bool cameraTracking = true, SamplingMode samplingMode = SamplingMode::standard);
// A segment of the current session that began a minute before kTextNow and is still open.
StateSegmentRecord segment(SessionState state, std::string reason, DerivedStatePayload payload = {});
// A segment payload with only a camera reading.
DerivedStatePayload cameraPayload(bool person, bool phone, CameraHealth health = CameraHealth::ok,
                                  std::optional<DisplayAttention> attention = std::nullopt);

}  // namespace lanternmoss::test
