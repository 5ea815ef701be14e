#pragma once

// The coordinator's fields, grouped by concern. Observed fields are Property values: the
// screens read them and redraw on every write. Plain fields are read and written directly and
// notify no one. Everything here lives on the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Watchers/camera/AttentionInference.hpp"
#include "model/AnalyticsSnapshots.hpp"
#include "model/Date.hpp"
#include "model/Records.hpp"
#include "model/StateEngineTypes.hpp"
#include "model/Vocabularies.hpp"
#include "platform/Property.hpp"
#include "services/ChallengeWireTypes.hpp"
#include "services/TelemetryPolicy.hpp"

namespace lanternmoss {

using FrontmostAppEvent = BucketEventRecord<FrontmostAppEventPayload>;
using BrowserDomainEvent = BucketEventRecord<BrowserDomainEventPayload>;
using CameraEvent = BucketEventRecord<CameraEventPayload>;
using IdleEvent = BucketEventRecord<IdleEventPayload>;
using SessionLifecycleEventRecord = BucketEventRecord<SessionEventPayload>;

// What the notification status line is worded from: the switch and the desktop's answer as
// they stood when the line was last refreshed.
struct NotificationStatusFacts {
  bool liveNotificationsEnabled = true;
  NotificationPermissionState permission = NotificationPermissionState::notDetermined;

  bool operator==(const NotificationStatusFacts&) const = default;
};

// Navigation and the state of each screen.
struct InterfaceState {
  // Each write also reports a change of destination to telemetry.
  Property<AppDestination> selectedDestination{AppDestination::home};
  Property<std::optional<std::string>> selectedSessionID;
  Property<bool> showsSelectedSessionDetail{false};
  Property<std::string> searchText;
  // The one warning line shown across the interface.
  Property<std::optional<std::string>> warningBanner;
  // The last line put in warningBanner to confirm that an action was done (a rule saved, a file
  // written) rather than to warn: the banner confirms while it holds this line. Written before
  // the banner, so whoever the banner's change reaches reads both.
  std::optional<std::string> confirmationBanner;
  Property<std::vector<StateSegmentRecord>> selectedSessionSegments;
  Property<std::vector<FrontmostAppEvent>> selectedSessionFrontmostAppEvents;
  Property<std::vector<BrowserDomainEvent>> selectedSessionBrowserDomainEvents;
  Property<bool> showsBrowserSetupOnboarding{false};
  Property<bool> showsFirstOpenOnboarding{false};
  Property<bool> showsSessionStartPrompt{false};
  Property<bool> sessionStartShowsModePicker{true};
  Property<FocusSessionMode> sessionStartMode{FocusSessionMode::screenFocus};
  Property<std::string> sessionStartGoalText;
  Property<bool> sessionStartCameraTrackingEnabled{true};
  Property<bool> sessionStartPhoneDetectionEnabled{false};
  Property<bool> sessionStartRequiresAttentionForFocus{true};
  // Raised by one whenever new interface copy arrives, so views showing it redraw.
  Property<std::int64_t> experimentCopyRefreshToken{0};

  std::string browserSetupSurfaceID = "launch_onboarding";
  std::optional<std::string> deferredBrowserSetupSurfaceIDAfterSessionStartDismiss;
};

// The session that is running or paused, and what it has recorded so far.
struct LiveSessionState {
  Property<std::optional<FocusSessionRecord>> currentSession;
  // Oldest first.
  Property<std::vector<StateSegmentRecord>> currentSegments;
  Property<SessionBreakdown> currentBreakdown;
  // Newest first.
  Property<std::vector<SessionEventLogEntry>> currentEventLog;
  // The coordinator's clock: refreshed every second, moved forward by inputs.
  Property<Date> now{0};
  Property<std::int64_t> violationCount{0};
  Property<std::optional<Date>> ignoreOnceUntil;

  // Newest first.
  std::vector<SessionLifecycleEventRecord> currentSessionLifecycleEvents;
  std::optional<CameraEvent> latestCameraEvent;
  std::optional<FrontmostAppEvent> latestFrontmostAppEvent;
  std::optional<BrowserDomainEvent> latestBrowserDomainEvent;
  std::optional<IdleEvent> latestIdleEvent;
};

// History, dashboard, rules and export texts.
struct HistoryState {
  // The newest 20 sessions, newest start first.
  Property<std::vector<SessionSnapshot>> recentSessions;
  Property<std::optional<SessionSnapshot>> bestSessionSnapshot;
  Property<std::optional<SessionSnapshot>> longestUninterruptedSessionSnapshot;
  Property<std::optional<SessionSnapshot>> worstSessionSnapshot;
  // False while the records are still being read after launch: they are not known to be none.
  Property<bool> sessionRecordsKnown{true};
  Property<DashboardSnapshot> dashboardSnapshot{DashboardSnapshot::empty()};
  // By kind, then match value.
  Property<std::vector<RuleRecord>> rules;
  // From the choice of a rule-set file to import until its rules are in or it is refused.
  Property<bool> ruleSetImportRunning{false};
  Property<std::string> rawExportText;
  Property<std::string> sessionCSVExportText;
  Property<std::string> segmentCSVExportText;
  Property<AnalyticsPeriod> analyticsPeriod{AnalyticsPeriod::today};
  // A moment inside the period the dashboard shows.
  Property<Date> analyticsAnchor{0};
  // While true, refreshes move the anchor along with the clock.
  Property<bool> analyticsFollowsCurrentPeriod{true};
};

// The last value of every activity input, shown whether or not a session runs.
struct LiveInputState {
  Property<std::optional<CameraHealth>> liveCameraHealth;
  Property<std::optional<bool>> liveCameraPersonPresent;
  Property<std::optional<bool>> liveCameraPhoneVisible;
  Property<std::optional<double>> liveCameraPersonConfidence;
  Property<std::optional<double>> liveCameraPhoneConfidence;
  Property<std::optional<HeadPose>> liveHeadPose;
  Property<std::optional<double>> liveHeadPoseConfidence;
  Property<std::optional<DisplayAttention>> liveDisplayAttention;
  Property<std::optional<double>> liveDisplayAttentionConfidence;
  Property<std::optional<AttentionMode>> liveAttentionMode;
  Property<std::optional<std::string>> liveAttentionEvidence;
  Property<PhonePolicySnapshot> livePhonePolicy{PhonePolicySnapshot::initial()};
  Property<std::optional<Date>> lastCameraSampleAt;
  Property<CameraPermissionState> cameraPermissionState{CameraPermissionState::notDetermined};
  Property<std::string> cameraStatusDetail{"Camera access has not been requested yet."};
  Property<std::optional<std::string>> cameraCapturePresetLabel;
  Property<bool> isCameraCapturing{false};
  Property<std::optional<std::string>> liveFrontmostAppName;
  Property<std::optional<std::string>> liveFrontmostAppBundleID;
  Property<std::optional<std::string>> liveFrontmostWindowTitle;
  // The last application other than this one reported in front while the session watched, with
  // its window title then: while our own window is in front, it is what the one-click
  // classification names, so a keyboard user can still reach it from here.
  Property<std::optional<FrontmostAppEventPayload>> lastOtherFrontmostApp;
  Property<std::optional<std::string>> liveBrowserDomain;
  Property<std::optional<std::string>> liveBrowserURLScheme;
  Property<std::optional<std::string>> liveBrowserName;
  Property<std::optional<std::string>> liveBrowserPageTitle;
  Property<std::int64_t> liveIdleSeconds{0};
  Property<bool> liveIdleIsAFK{false};
  Property<std::optional<Date>> lastIdleSampleAt;
  Property<std::optional<Date>> lastBrowserExtensionMessageAt;
  Property<bool> accessibilityPermissionGranted{false};

  // The attention part of the last camera sample.
  std::optional<AttentionInferenceSnapshot> lastAttentionInference;
  // Only a greater sequence read from the shared pasteboard is applied; grows while the
  // process runs.
  std::int64_t lastSharedBrowserSequence = -1;
};

// The user's settings as last read from the store.
struct SettingsState {
  Property<SamplingMode> samplingMode{SamplingMode::standard};
  Property<CameraCaptureQuality> cameraCaptureQuality{CameraCaptureQuality::hd720p};
  Property<FocusScoringMode> scoringMode{FocusScoringMode::strict};
  // In effect: consent given and resolved, and a provider the build allows.
  Property<bool> telemetryEnabled{false};
  Property<bool> telemetryConsentResolved{false};
  Property<std::optional<TelemetryPreferenceSource>> telemetryPreferenceSource;
  Property<bool> attentionSignalsEnabled{true};
  Property<std::optional<AttentionCalibration>> attentionCalibration;
  Property<bool> requiresAttentionForFocusByDefault{true};
  Property<bool> liveNotificationsEnabled{true};
  Property<bool> automaticSessionOnLoginEnabled{false};
  Property<bool> browserOnboardingCompleted{false};
  Property<bool> localAutomationFeedEnabled{false};
  Property<std::optional<Date>> localAutomationFeedLastWriteAt;
  Property<std::optional<Date>> localAutomationFeedLastReconcileAt;
  Property<std::optional<std::string>> localAutomationFeedLastError;
  Property<bool> isRebuildingLocalAutomationFeed{false};
};

// Local notifications: the permission, and what the status line is worded from.
struct NotificationState {
  Property<NotificationPermissionState> notificationPermissionState{NotificationPermissionState::notDetermined};
  // None until the first refresh, which follows the desktop's first answer.
  Property<std::optional<NotificationStatusFacts>> notificationStatusFacts;
};

// The challenge screens' drafts and the joined room.
struct ChallengeState {
  Property<std::string> challengeDisplayName;
  Property<std::string> challengeDraftTitle{"Study Sprint"};
  Property<std::int64_t> challengeDraftDurationMinutes{45};
  Property<ChallengeRoomMode> challengeDraftMode{ChallengeRoomMode::challenge};
  Property<std::string> challengeJoinToken;
  Property<std::optional<LocalChallengeRoom>> activeChallengeRoom;
  Property<std::vector<ChallengeParticipant>> activeChallengeParticipants;
  Property<std::optional<std::string>> activeChallengeSessionID;
  Property<bool> activeChallengeRoomIsStale{false};
  Property<std::optional<SharedSessionProof>> latestSharedSessionProof;
  Property<std::optional<std::string>> challengeStatusMessage;
  Property<bool> isChallengeBusy{false};
};

}  // namespace lanternmoss
