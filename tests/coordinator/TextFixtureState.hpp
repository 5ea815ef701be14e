#pragma once

// One coordinator state for the tables of the status texts: the session, its segments and
// every live input and setting the texts read. Applying it writes every one of those fields,
// so each row starts from its own state alone.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "coordinator/SessionCoordinator.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"

namespace lanternmoss::test {

inline constexpr Date kTextNow = kHarnessStart + 3600;

struct TextFixtureState {
  std::optional<FocusSessionRecord> session{};
  std::vector<StateSegmentRecord> segments{};
  Date now = kTextNow;

  CameraPermissionState cameraPermission = CameraPermissionState::authorized;
  std::optional<CameraHealth> cameraHealth{};
  std::optional<bool> personPresent{};
  std::optional<bool> phoneVisible{};
  std::optional<Date> lastCameraSampleAt{};
  std::string cameraStatusDetail = "Camera ready.";
  std::optional<std::string> capturePresetLabel{};
  std::optional<HeadPose> headPose{};
  std::optional<DisplayAttention> displayAttention{};
  std::optional<double> displayAttentionConfidence{};
  std::optional<std::string> attentionEvidence{};
  bool hasAttentionInference = false;

  std::optional<std::string> frontmostBundleID{};
  std::optional<std::string> frontmostAppName{};
  std::optional<std::string> frontmostWindowTitle{};
  // The last other application the session saw in front.
  std::optional<FrontmostAppEventPayload> lastOtherFrontmostApp{};
  std::optional<std::string> browserName{};
  std::optional<std::string> browserDomain{};
  std::optional<std::string> browserPageTitle{};
  std::optional<Date> lastBrowserMessageAt{};
  bool accessibilityGranted = true;

  bool attentionSignalsEnabled = true;
  std::optional<AttentionCalibration> attentionCalibration{};
  bool liveNotificationsEnabled = true;
  NotificationPermissionState notificationPermission = NotificationPermissionState::notDetermined;
  bool telemetryEnabled = false;
  std::optional<TelemetryPreferenceSource> telemetrySource{};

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

// A current session of the status, with its segments and every other input at its default.
TextFixtureState running(std::vector<StateSegmentRecord> segments = {});
TextFixtureState paused(std::optional<std::string> reason, std::vector<StateSegmentRecord> segments = {});

template <class Value>
struct Row {
  const char* name;
  TextFixtureState state;
  Value expected;
};

// One launched coordinator; every row writes its whole state before the member is read.
class CoordinatorTextTable : public ::testing::Test {
 protected:
  void SetUp() override { harness.launch(); }

  template <class Value>
  void check(const std::vector<Row<Value>>& rows, const std::function<Value(SessionCoordinator&)>& read) {
    for (const Row<Value>& row : rows) {
      SCOPED_TRACE(row.name);
      test::apply(harness.coordinator(), row.state);
      EXPECT_EQ(read(harness.coordinator()), row.expected);
    }
  }

  CoordinatorHarness harness;
};

}  // namespace lanternmoss::test
