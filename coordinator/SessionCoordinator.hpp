#pragma once

// The one central controller: it owns the store, the engines, the services and the watchers,
// holds the live session and everything the screens show, and runs the session lifecycle.
// Created once per process as a shared object; every timer, task and watcher callback holds
// it weakly and does nothing once it is gone. Main thread only.
//
// The member functions are spread over one file per concern:
//   SessionCoordinator.cpp         construction, the owned objects, the watchers, the helpers
//   ...Tick.cpp                    the one-second tick
//   ...Start.cpp                   the start prompt, the start, the login start, the watchers
//   ...Lifecycle.cpp               pause, resume, stop, sleep and the screen, the event log
//   ...Restore.cpp                 reload, restore and the inactivity timeout
//   ...Intake.cpp                  every watcher input: mirrored, stored, followed up
//   ...Camera.cpp                  the camera's samples and statuses
//   ...Evaluation.cpp              the live evaluation and the automatic resume
//   ...Reclassification.cpp        the current session's timeline again after a rule change
//   ...History.cpp                 the dashboard, its period and the selected session
//   ...State.cpp                   the session's state as the screens read it
//   ...Signals.cpp                 the facts the signal rows are worded from
//   ...DataReset.cpp               the identity reset, the data reset
//   ...QuickActions.cpp            what the one-click classification would classify
//   ...Rules.cpp                   rules management and one-click classification
//   ...Settings.cpp                the settings' setters and the attention baseline
//   ...Onboarding.cpp              the first-open onboarding, the start prompt's actions and copy
//   ...CopyBundles.cpp             the copy bundle, experiment exposures, install attribution
//
// The concerns apart from the session's core are parts it owns, each with its header and its
// own state, reached through the coordinator (and by the screens through its face):
//   ExportFiles                    the export files
//   SessionTelemetry               every telemetry event, launch retention, experiments
//   LiveNotifications              live notifications, their quick actions, the permission
//   BrowserSetupGuide              browser setup and the system-settings links
//   ChallengeRooms                 challenge rooms, their sessions, results and proofs
//
// Errors at the interface's door come in two styles, named for each group below:
// - "throws": the operation hands the store's (or its own) error to its caller, which shows
//   it; what it wrote before the failure stays;
// - "shows failures": the operation never throws; an error is reported to the crash reporter
//   and its description put in interface.warningBanner (succeedsOrShowsFailure).
// Reading a field or a text never fails. Challenge operations put every outcome in
// challengeStatusMessage instead.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Watchers/BrowserDomainWatcher.hpp"
#include "Watchers/FrontmostAppWatcher.hpp"
#include "Watchers/IdleWatcher.hpp"
#include "Watchers/SleepWatcher.hpp"
#include "Watchers/bridge/BrowserBridgeServer.hpp"
#include "Watchers/camera/CameraWatcher.hpp"
#include "coordinator/BrowserSetup.hpp"
#include "coordinator/CoordinatorState.hpp"
#include "coordinator/ExportFileKind.hpp"
#include "coordinator/LiveNotificationAction.hpp"
#include "coordinator/LiveNotificationContent.hpp"
#include "coordinator/PeriodFiguresReader.hpp"
#include "coordinator/RulesManagement.hpp"
#include "coordinator/SessionCompletedSummary.hpp"
#include "coordinator/SessionCoordinatorDependencies.hpp"
#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "coordinator/SetupBrowser.hpp"
#include "coordinator/SignalPhase.hpp"
#include "engine/AnalyticsCalendar.hpp"
#include "engine/PeriodSnapshotAccumulator.hpp"
#include "engine/PhonePolicyEngine.hpp"
#include "engine/RecentCameraWindow.hpp"
#include "engine/RuleResolution.hpp"
#include "engine/RuleSetTransferService.hpp"
#include "engine/SegmentListFigures.hpp"
#include "model/SegmentTimelineChange.hpp"
#include "platform/SerialQueue.hpp"
#include "services/AppCopyBundleFetcher.hpp"
#include "services/AppCopyBundleStore.hpp"
#include "services/ChallengeService.hpp"
#include "services/ExperimentService.hpp"
#include "services/InstallAttribution.hpp"
#include "services/SentryClient.hpp"
#include "services/TelemetryCommonProperties.hpp"
#include "services/TelemetryEvents.hpp"
#include "storage/BucketStore.hpp"
#include "storage/LocalAutomationFeedWriter.hpp"

namespace lanternmoss {

class ExportFiles;
class SessionTelemetry;
class LiveNotifications;
class BrowserSetupGuide;
class ChallengeRooms;

// The coordinator's own refusals: domain "SessionCoordinator", a code, the user-facing text.
class SessionCoordinatorError : public std::runtime_error {
 public:
  static constexpr std::string_view domain = "SessionCoordinator";

  SessionCoordinatorError(int code, const std::string& description) : std::runtime_error(description), code_(code) {}
  int code() const { return code_; }

  static SessionCoordinatorError returnToCameraBeforeResuming() {
    return {101, "Return to the camera before resuming this session."};
  }

 private:
  int code_;
};

// Everything one start needs; the prompt's confirmation and the login start fill it.
struct SessionStartRequest {
  std::optional<std::string> goalText;
  bool requiresAttentionForFocus = false;
  FocusScoringMode scoringMode = FocusScoringMode::strict;
  FocusSessionMode sessionMode = FocusSessionMode::screenFocus;
  bool cameraTrackingEnabled = false;
  bool phoneDetectionEnabled = false;
  // What the prompt offers next time.
  FocusSessionMode rememberedMode = FocusSessionMode::screenFocus;
  bool rememberedCameraTrackingEnabled = false;
  bool rememberedPhoneDetectionEnabled = false;
  std::optional<std::string> surfaceID;
  SessionOrigin origin = SessionOrigin::manual;
  // The reason of the session's start event.
  std::string startReason{reason::manual};
  // Apply the inactivity stop to a current session first, and resume it instead when it is
  // paused.
  bool resumeOrCheckExisting = true;
};

// The all-time records over the stopped sessions.
struct SessionRecords {
  std::optional<SessionSnapshot> best;
  std::optional<SessionSnapshot> longestUninterrupted;
  std::optional<SessionSnapshot> worst;
};
// The records as the store holds them; `now` counts an open segment as the live figures do.
SessionRecords readSessionRecords(BucketStore& store, Date now);

class SessionCoordinator : public SessionView,
                           public SessionRequests,
                           public std::enable_shared_from_this<SessionCoordinator> {
  struct PassKey {};
  // The parts work with the core's own helpers (the banner, the failure reports, the store).
  friend class ExportFiles;
  friend class SessionTelemetry;
  friend class LiveNotifications;
  friend class BrowserSetupGuide;
  friend class ChallengeRooms;

 public:
  // Builds the coordinator and brings it up: store, settings, watchers, the restored session,
  // the one-second timer. Throws the first error that stops it (an unopenable store, a failed
  // read); nothing is left running then.
  static std::shared_ptr<SessionCoordinator> create(SessionCoordinatorDependencies dependencies);

  SessionCoordinator(PassKey, SessionCoordinatorDependencies dependencies);
  SessionCoordinator(const SessionCoordinator&) = delete;
  SessionCoordinator& operator=(const SessionCoordinator&) = delete;
  // Stops the timer and every watcher.
  ~SessionCoordinator() override;

  // The fields, by concern, are the view's (SessionView).

  // ---- owned objects ---------------------------------------------------------------------

  BucketStore& store() { return *store_; }
  const LocalAutomationFeedWriter& localAutomationFeedWriter() const { return *localAutomationFeedWriter_; }
  ChallengeService& challengeService() { return *challengeService_; }
  SentryClient& sentry() { return *sentry_; }
  // What the banner shows of a failure: said in the program's words, with a store error's own
  // text written to the log.
  std::string describeFailure(const std::exception& error) const override;
  PostHogTracking& postHog() { return *postHog_; }
  AppCopyBundleStore& appCopyBundleStore() { return *appCopyBundleStore_; }
  AppCopyBundleFetcher& appCopyBundleFetcher() { return *appCopyBundleFetcher_; }
  ExperimentService& experimentService() { return *experimentService_; }
  // The watchers, created at construction and kept for the coordinator's life.
  const FrontmostAppWatcher& frontmostAppWatcher() const { return *frontmostAppWatcher_; }
  const IdleWatcher& idleWatcher() const { return *idleWatcher_; }
  const BrowserDomainWatcher& browserDomainWatcher() const { return *browserDomainWatcher_; }
  const BrowserBridgeServer& localBrowserBridgeServer() const { return *localBrowserBridgeServer_; }
  const SleepWatcher& sleepWatcher() const { return *sleepWatcher_; }
  CameraWatcher& cameraWatcher() { return *cameraWatcher_; }
  const TelemetryConfiguration& telemetryConfiguration() const override { return dependencies_.telemetryConfiguration; }
  const TelemetryPolicy& telemetryPolicy() const override { return dependencies_.telemetryPolicy; }
  const AppLaunchContext& launchContext() const { return dependencies_.launchContext; }
  // The stored install attribution, as loaded at construction.
  const std::optional<InstallAttributionRecord>& installAttribution() const { return installAttribution_; }
  const PhonePolicyEngine& phonePolicyEngine() const { return phonePolicyEngine_; }
  const AnalyticsCalendar& calendar() const { return calendar_; }
  const Logger& logger() const { return dependencies_.logger; }
  const Logger& notificationLogger() const { return dependencies_.notificationLogger; }
  const SessionCoordinatorDependencies& dependencies() const { return dependencies_; }
  // What the session runs with, as the view shows it.
  const LocaleContext& locale() const override { return dependencies_.locale; }
  const Clock& clock() const override { return clock_; }
  UserDefaults& userDefaults() const override { return *dependencies_.userDefaults; }
  const LoginItemService* loginItems() const override { return dependencies_.loginItems.get(); }
  const CameraDeviceProbe* cameraProbe() const override { return dependencies_.cameraProbe.get(); }
  const BundleInfo* bundle() const override { return dependencies_.bundle.get(); }
  const Environment& environment() const override { return dependencies_.environment; }
  const Url& challengeServiceBaseURL() const override { return challengeService_->baseURL(); }
  // Reports the error with no tags and shows its description in the banner.
  void reportToBanner(const std::exception& error) override;

  // ---- the parts -------------------------------------------------------------------------

  ExportFiles& exportFiles() { return *exportFiles_; }
  SessionTelemetry& telemetry() { return *telemetry_; }
  LiveNotifications& liveNotifications() { return *liveNotifications_; }
  BrowserSetupGuide& browserSetup() { return *browserSetup_; }
  const BrowserSetupGuide& browserSetup() const { return *browserSetup_; }
  ChallengeRooms& challengeRooms() { return *challengeRooms_; }
  const ChallengeRooms& challengeRooms() const { return *challengeRooms_; }

  // ---- what the screens hold while the user types and picks; navigation, the banner -------
  // Never fail.

  void setSessionStartGoalText(const std::string& text) override;
  void setRuleSearchText(const std::string& text) override;
  void setChallengeDisplayName(const std::string& name) override;
  void setChallengeDraftTitle(const std::string& title) override;
  void setChallengeDraftMode(ChallengeRoomMode mode) override;
  void setChallengeDraftDurationMinutes(std::int64_t minutes) override;
  void setChallengeJoinToken(const std::string& token) override;
  void selectDestination(AppDestination destination) override;
  void closeSessionDetail() override;
  void deferBrowserSetupUntilSessionStartDismissed(const std::string& surfaceID) override;
  void presentDeferredBrowserSetup() override;
  void dismissWarningBanner() override;
  void showFailure(const std::exception& error) override;

  // ---- the one-second tick ---------------------------------------------------------------
  // Never throws; an input it reads shows its own failure.

  // Housekeeping only: the clock, the newest segment's stored end while a session runs, the
  // Safari pasteboard while a session is live, the Accessibility permission.
  void tick();
  // How far behind the present the newest segment's stored end may fall while the session runs:
  // what a crash can lose.
  static constexpr double kStoredSegmentEndLagSeconds = 2.0;
  // A stored end further behind than this was not left by the ticks of a running program (the
  // machine or the process was suspended): the tick leaves that time to the next input.
  static constexpr double kTickGrowthLimitSeconds = 10.0;
  // Applies a verified event from the Safari pasteboard whose sequence is newer than the last
  // one read.
  void pollSharedSafariBridge();
  void refreshAccessibilityPermission() override;
  void refreshCameraCapture() override;

  // ---- session start ---------------------------------------------------------------------
  // The prompt's actions show failures; startSession and startAutomaticSessionOnLogin throw.

  // Opens the start prompt unless a session is still current (after the inactivity stop).
  void requestSessionStart(bool freshStart, bool showModePicker) override;
  void presentSessionStartPrompt(bool restoreRememberedMode, bool showModePicker);
  void selectSessionStartMode(FocusSessionMode mode, const std::optional<std::string>& surfaceID) override;
  // Sets the mode and the prompt's camera, phone and attention switches for it.
  void applySessionStartModeDefaults(FocusSessionMode mode);
  // Turns the prompt's camera and phone switches off while no camera exists.
  void clearUnavailableCameraStartChoices(bool persist);
  // Derives the session's settings from the prompt and starts it; reports a failure in the
  // banner.
  void confirmSessionStartPrompt(const std::optional<std::string>& goalText,
                                 std::optional<bool> requiresAttentionForFocus,
                                 std::optional<FocusScoringMode> scoringMode,
                                 std::optional<FocusSessionMode> sessionMode,
                                 const std::optional<std::string>& surfaceID);
  // The single start operation; throws the store's errors, keeping what earlier steps wrote.
  void startSession(const SessionStartRequest& request);
  // A login-item launch with automatic sessions on and no current session starts a camera-less
  // session; throws the start's error.
  void startAutomaticSessionOnLogin();
  // The frontmost-application and idle watchers run exactly while the current session is live.
  void syncWatchersToSession();
  bool isLiveSession(const FocusSessionRecord& session) const;
  // A camera that went away turns the prompt's and the live session's camera choices off.
  void applyCameraAvailabilityAtStart(CameraPermissionState previous, CameraPermissionState current);

  // ---- pause, resume, stop ---------------------------------------------------------------
  // The manual pause and stop buttons show failures; the others throw.

  void pauseForSystemEvent(const std::string& sessionID, std::string_view reason, const std::string& banner);
  // Resumes the current session by hand; throws the store's errors and the resume guard's.
  void resumeSession() override;
  // Throws SessionCoordinatorError 101 for a person-missing pause without a recent person.
  void canResumeSession(const FocusSessionRecord& session) const;
  // Stores the page a browser extension last reported when a supported browser is in front.
  void recordBrowserContextForFrontmostBrowser();
  void stopSession(const FocusSessionRecord& session, std::string_view reason,
                   const std::optional<std::string>& banner);
  // The interface's pause and stop buttons; errors go to the banner.
  void pauseSessionManually() override;
  void stopSessionManually() override;
  // The camera saw a person within the freshness window of the session's sampling mode.
  bool cameraSeesPersonRecently() const;
  void refreshLifecycleEvents(const std::string& sessionID);
  // One line per lifecycle event, same order: "Pause: screen inactive".
  std::vector<SessionEventLogEntry> sessionEventLogEntries(
      const std::vector<SessionLifecycleEventRecord>& events) const;
  // Puts the current session's live snapshot into the recent list.
  void refreshCurrentEventLog();

  // ---- the session's state and signals; exports and the data reset ----------------------
  // The reads are computed afresh from the fields above and change nothing; their words are the
  // presenters'. classifyCurrentActivity, saveExportFile and deleteAllLocalData show failures.

  // The session's state for the menu bar, the panel and the home screen.
  bool isSessionRunning() const override;
  bool isSessionPaused() const override;
  SessionState currentState() const override;
  // The last segment's reason, else the session's pause reason, else "idle".
  std::string currentReasonKey() const override;
  // A running session's open segment counts up to now.
  SessionBreakdown currentSessionLiveBreakdown() const override;
  SignalPhase signalPhase() const override;
  bool canResumeCurrentSession() const override;

  // The camera part of the last segment while the current session is live.
  std::optional<CameraStateSnapshot> cameraSessionContext() const override;
  bool liveCameraDiffersFromSegment() const override;
  bool canSaveAttentionReference() const override;
  // The browser-setup banner's sentence in the copy this person sees.
  std::string browserSetupBannerDetailCopy() override;

  // Takes the notification switch and permission as they are now into notificationStatusFacts.
  void refreshNotificationStatusFacts();
  // What the user does to make the active window readable on this desktop.
  TrustRemedy windowTrustRemedy() const override;
  bool isOtherAppFrontmost() const override;
  std::vector<SessionStateSourceStat> currentStateSourceSummaries(SessionState state) const override;
  // Classifies the current classification target; without one the banner says so.
  bool classifyCurrentActivity(RuleClassification classification) override;

  // The export files' part.
  void saveExportFile(ExportFileKind kind) override;
  void resetTelemetryIdentity() override;
  // Wipes the store back to the default rules and settings and resets what the screens show.
  void deleteAllLocalData() override;

  // ---- sleep, wake and the screen --------------------------------------------------------
  // Show failures.

  void handleWillSleep();
  void handleDidWake();
  void handleScreenInactive();
  void handleScreenActive();

  // ---- the camera's inputs ---------------------------------------------------------------
  // Show failures.

  // Bound to the camera watcher's samples: mirrored always, stored while the session is live.
  void applyCameraInferenceSnapshot(const CameraInferenceSnapshot& snapshot);
  // Bound to the camera watcher's statuses: mirrored, with the permission's consequences.
  void applyCameraStatus(const CameraWatcherStatusSnapshot& status);

  // ---- reload, restore, inactivity -------------------------------------------------------
  // Throw.

  // Reloads settings, rules, the current session, the recent list, the records, the selection
  // and the dashboard from the store, then brings the watchers in line.
  void reloadFromStore();
  // Stops a session abandoned for more than three hours, ending it at its last update plus
  // three hours; returns whether it did.
  bool stopIfInactive(const FocusSessionRecord& session, bool admitPaused, bool reload);
  void recoverStaleSessionAtLaunch();
  void loadSettingsAndRules();
  void restoreCurrentSession();
  std::vector<SessionSnapshot> loadRecentSessions(int limit);
  // Reads the records now.
  void loadSessionRecords();
  // Reads the records on a thread of their own and shows them when they arrive through the
  // main loop, once the first window has drawn (dependencies' afterFirstFrame); until then
  // history.sessionRecordsKnown is false. A reload in between wins.
  void loadSessionRecordsAfterLaunch();
  void startSessionRecordsRead(std::uint64_t read);
  void syncSelectedSession();

  // ---- history, dashboard and session detail ---------------------------------------------
  // The period's navigation and selectSession show failures; refreshDashboardSnapshot,
  // loadSelectedSessionEvents and recentCameraEvents throw.

  // Rebuilds the dashboard for the analytics period; a light refresh away from the analytics
  // screen reads only today. Throws the store's errors, leaving the dashboard unchanged.
  void refreshDashboardSnapshot(bool light) override;
  void setAnalyticsPeriod(AnalyticsPeriod period) override;
  void showPreviousAnalyticsPeriod() override;
  void showNextAnalyticsPeriod() override;
  void followCurrentAnalyticsPeriod();
  bool analyticsAnchorIsCurrentPeriod(Date date) const;
  DateInterval analyticsPeriodBounds() const;
  void selectSession(const std::string& sessionID);
  void openSessionDetail(const std::string& sessionID) override;
  void loadSelectedSessionEvents(const std::string& sessionID);
  void clearSelectedSessionEvents();
  void mirrorCurrentSegmentsIntoSelection();
  void appendLiveEventToSelection(const std::optional<FrontmostAppEvent>& appEvent,
                                  const std::optional<BrowserDomainEvent>& browserEvent);
  // An application or browser event just stored: into the selection and the kept period figures.
  void takeStoredActivityEvent(const std::optional<FrontmostAppEvent>& appEvent,
                               const std::optional<BrowserDomainEvent>& browserEvent);
  // Drops the kept period figures, so the next dashboard refresh reads them from the store again.
  void forgetPeriodFigures();
  PeriodFiguresReader& periodFiguresReader();
  std::optional<SessionSnapshot> selectedSessionSnapshot() const override;
  std::optional<SessionUsageSnapshot> selectedSessionUsage() const override;
  // The session's 30 newest camera events, newest first.
  std::vector<CameraEvent> recentCameraEvents(const std::string& sessionID);
  std::vector<SessionSnapshot> recentSessionSnapshots(
      const std::vector<FocusSessionRecord>& sessions,
      const std::map<std::string, std::vector<StateSegmentRecord>>& segmentsBySession,
      const std::map<std::string, std::vector<SessionLifecycleEventRecord>>& eventsBySession) const;

  // ---- watcher inputs and the live evaluation ---------------------------------------------
  // Bound to the watchers at construction; show failures. The evaluation runs after every
  // start, resume and stored input.

  void applyFrontmostAppSnapshot(const FrontmostAppSnapshot& snapshot);
  void applyBrowserDomainEvent(const SafariBridge::DomainEvent& event);
  // From the loopback server's thread: handed to the main loop.
  void handleBridgeDomainEvent(const SafariBridge::DomainEvent& event);
  void handleBridgeError(const LocalBrowserBridgeServerError& error);
  void applyIdleSample(const IdleSnapshot& sample);
  // The frontmost-application watcher's word that the application in front is unknown from
  // `at` on (the desktop stopped telling): stored, while the session is live, as an application
  // event that names no application, so that the time after it is judged without one.
  void applyFrontmostAppUnknown(Date at);
  void trackFirstBrowserConnection(std::string_view browserName);
  // Records the present moment of a live session; a session paused by hand or by the system
  // records nothing, its paused time being in no segment.
  void evaluateLiveState();
  StateEngineInput makeStateEngineInput(const FocusSessionRecord& session, bool evaluateAsRunning);
  // A segment the store just wrote, and the change it made to the timeline for it: the live
  // copy of the segments, the mirrored selection and the kept period figures take the same.
  void updateCurrentSegments(const StateSegmentRecord& segment, const SegmentTimelineChange& change);
  // Puts the segment into a list in segment order (replaced by row id, else appended with the
  // previous one ending at `newestEnd` when that is given); returns the first position that
  // changed.
  static std::size_t placeSegment(std::vector<StateSegmentRecord>& segments, const StateSegmentRecord& segment,
                                  std::optional<Date> newestEnd);
  // Throws the store's errors. `since`: as for evaluateLiveStateSince, for the state recorded
  // while the session stays paused.
  bool autoResumeIfCleared(const FocusSessionRecord& session, std::optional<Date> since = std::nullopt);
  // After a rule change; throw the store's errors.
  bool reclassifyCurrentSessionSegments();
  // The current session's timeline derived again from its stored inputs under the present rules,
  // window by window (`windows`, the segments or a finer cut of them).
  std::vector<StateSegmentReplacement> rebuildCurrentSessionWindows(const FocusSessionRecord& session,
                                                                    const std::vector<StateSegmentRecord>& windows);
  // An absence found to have begun at `from`, before segments that opened since: the timeline
  // from `from` on is judged again with it, the segment around `from` cut there. Throws the
  // store's errors.
  void rederiveSegmentsFrom(const FocusSessionRecord& session, Date from);
  void reclassifyAfterRuleChange();

  // ---- challenges: the challenge rooms' part ---------------------------------------------

  void saveChallengeDisplayName() override;
  void createChallengeRoom() override;
  void joinChallengeRoom() override;
  void startChallengeSession() override;
  void refreshChallengeRoomTaskEntry() override;
  void shareVerifiedSessionProof() override;
  // An URL the system asked the running application to open: a challenge link, else an
  // install-attribution link, else nothing.
  void handleOpenedURL(std::string_view url);

  // ---- copy bundles, experiment copy and install attribution ------------------------------
  // Errors are reported, never shown, except where a function says it throws.

  // The refresh task of construction.
  void refreshAppCopyBundle();
  // Throws the store's errors.
  void saveInstallAttribution(const InstallAttributionRecord& record);

  // Verifies an opened link as an install-attribution link at `now` and saves its record;
  // false for a URL of another kind. Throws the verification's and the store's errors.
  bool handleInstallAttributionURL(const std::string& url);
  // The attribution branch of an opened URL (after the challenge handler declined it): a
  // saved link is followed by "app_opened" from an external URL and a forced re-report of
  // the visible exposures. Errors are reported, never shown.
  void handleOpenedInstallAttributionURL(const std::string& url);
  // Reports the exposures of the sheets now shown again, with the current properties.
  void refreshVisibleExperimentExposures();
  void bumpExperimentCopyRefreshToken();

  // ---- first-open onboarding and the start prompt's switches and copy --------------------
  // Show failures.

  // The start prompt's own buttons.
  void confirmSessionStart(std::string_view surfaceID) override;
  void dismissSessionStartPrompt() override;
  void completeFirstOpenOnboarding() override;
  void updateSessionStartCameraTracking(bool enabled) override;
  void updateSessionStartRequiresAttention(bool required) override;
  void updateSessionStartPhoneDetection(bool enabled) override;
  // The text of a copy field for the variant this person sees; reads the refresh token so a
  // view showing it redraws on new copy. Reports no exposure.
  std::string experimentCopy(ExperimentKey key, AppCopyField field);
  std::string sessionStartPromptTitleCopy() override;
  std::string sessionStartPromptHeadlineCopy() override;
  std::string sessionStartPromptDetailCopy() override;

  // ---- settings actions and the attention baseline ---------------------------------------
  // Each sets its property, stores the value, then applies its follow-up; a failure is
  // reported and shown in the banner.

  void setSamplingMode(SamplingMode mode) override;
  void setCameraCaptureQuality(CameraCaptureQuality quality) override;
  void setScoringMode(FocusScoringMode mode) override;
  void setRequiresAttentionForFocusByDefault(bool required) override;
  void setTelemetryEnabled(bool enabled) override;
  // Stores the consent and hands the effective state to both telemetry clients; throws the
  // store's errors.
  void applyTelemetryConsent(bool enabled, bool resolved, bool chosenByUser);
  void trackTelemetryPreferenceChange(bool previous, bool next);
  void setLiveNotificationsEnabled(bool enabled) override;
  // Registers the login item first: when that fails nothing else changes.
  void setAutomaticSessionOnLoginEnabled(bool enabled) override;
  void setAttentionSignalsEnabled(bool enabled) override;
  void saveAttentionReference() override;
  void clearAttentionReference() override;

  // ---- browser setup and system-settings links: the browser setup's part -----------------

  BrowserConnectionStatus browserConnectionStatus(SetupBrowser browser) const override;
  void presentBrowserSetupOnboarding(const std::string& surfaceID) override;
  void completeBrowserOnboarding() override;
  void dismissBrowserSetupOnboarding(std::string_view action) override;
  void openChromeExtensionSetup() override;
  bool hasChromeWebStoreListing() const override;
  void requestCameraAccess() override;
  bool canOpenCameraPrivacySettings() const override;

  // ---- live notifications: the live notifications' part ----------------------------------

  // Asks for the notification permission in a task of its own.
  void requestNotificationAuthorizationLater() override;

  // ---- quick actions and the classification target ---------------------------------------
  // Reads; never fail.

  // What the one-click buttons would classify: the live target, else the last segment's.
  std::optional<RuleTarget> currentClassificationTarget() const override;
  std::optional<RuleTarget> liveClassificationTarget() const;

  // ---- rules management and one-click classification ---------------------------------------
  // Every change is written to the store, then reloaded; all but the import rebuild the current
  // session's timeline under the new rules. Outcomes, good or bad, go to the banner.

  // Stores an exact rule for the target with the classification, reusing the first exact rule
  // of the same kind and value; true when stored.
  bool classifyTarget(const RuleTarget& target, RuleClassification classification) override;
  // Stores the rule with its match value trimmed; a blank value is refused with the kind's
  // message. True when stored.
  bool saveRule(const RuleRecord& rule) override;
  // Replaces every rule by the template's, all or nothing.
  void applyRuleCatalogTemplate(RuleCatalogTemplate catalogTemplate) override;
  void deleteRule(const std::string& ruleID) override;
  // Replaces the rules and the scoring mode by a chosen rule-set file's, all or nothing. The
  // file is read and decoded on a thread of its own, so the window keeps answering, and the
  // rules are replaced on the main loop once it is; an import that takes longer than a moment
  // says that it runs. Imports chosen one after another are taken in that order.
  void importRuleSet() override;
  // Saves the rules and the scoring mode to a chosen file.
  void exportRuleSet() override;
  void trackRuleCatalogApplied(RuleCatalogTemplate catalogTemplate);
  void trackExportUsed(ExportType exportType, std::string_view surfaceID);

  // ---- small helpers ---------------------------------------------------------------------
  // As each says.

  // Registers or unregisters the application as a login item; throws LoginItemError.
  void setLaunchAtLoginRegistration(bool registered);

 private:
  // The construction steps after the fields have their defaults.
  void bringUp();
  // At launch the records are read after the window shows; every later reload reads them at once.
  enum class RecordsRead { atOnce, afterLaunch };
  void reloadFromStore(RecordsRead recordsRead);
  void showSessionRecords(const SessionRecords& records);
  ExperimentService::Closures experimentClosures();
  // The six watchers with their callbacks, none started.
  void createWatchers();
  void loadSettingsAtLaunch();
  // The groups of settings that construction and every reload read.
  void loadAttentionSettings(std::vector<BucketStore::SettingProblem>* problems = nullptr);
  void loadCaptureSettings();
  void loadRememberedSwitches();
  // The prompt's mode as remembered (mixed study when none) and its attention switch.
  void loadRememberedStartMode();
  void loadLaunchAndNotificationSettings();
  SamplingMode storedSamplingMode();
  // Reports the error to the crash reporter with no tags.
  void reportError(const std::exception& error);
  // The end of an import on the main loop: the decoded document's rules and scoring mode stored,
  // or the failure of its reading shown.
  void finishRuleSetImport(const std::filesystem::path& file, const std::optional<RuleSetTransferDocument>& document,
                           const std::exception_ptr& failure);
  // The start of a date's day in the user's calendar.
  StartOfDay startOfDay() const;
  void scheduleTimer();
  void stopEverything();
  void loadTelemetrySettings();
  // The stop shared by the manual and system stops and the inactivity timeout.
  SessionCompletedSummary finishSession(const FocusSessionRecord& session, std::string_view reason, Date endedAt,
                                        const std::optional<std::string>& banner, bool reload);
  // Runs the work; a failure is reported and shown in the banner, and false returned. Every
  // operation that shows failures goes through it.
  bool succeedsOrShowsFailure(const std::function<void()>& work);
  // Puts a line that confirms an action done into the banner.
  void showConfirmation(const std::string& message);
  // ---- settings and copy bundles ----
  // Construction: the links the application received before the coordinator existed.
  void savePendingInstallAttributionLinks();
  // Construction's last step: the copy-bundle refresh, in a task holding the coordinator weakly.
  void startAppCopyBundleRefreshTask();

  // A full refresh whose error goes to the banner.
  void refreshDashboardReportingErrors();
  // No session is selected, or the selected one is the current one.
  bool selectionFollowsCurrentSession() const;
  // The last of currentSegments; null when there is none.
  const StateSegmentRecord* lastCurrentSegment() const;

  // ---- intake and live evaluation ----
  // Takes up the running stretch of the current session after a reload: begun now when the
  // session has just become live (started, resumed, or taken up again by a new run of the
  // program), kept while it stays live, none while no session is live.
  void followRunningStretch();
  // When the session's present stretch of running time began; none when it is not the live one.
  std::optional<Date> runningSince(const std::string& sessionID) const;
  // A pause or a stop at `at`: the newest segment of the running stretch reaches it, in its state.
  void endRunningStretch(const FocusSessionRecord& session, Date at);
  // Counts a write of currentSegments into the kept figures and the live breakdown.
  void followCurrentSegments(const std::vector<StateSegmentRecord>& segments);
  // An input that changes nothing at `at`: the newest segment, when the running stretch has one,
  // goes on to it in its state. False when the stretch has none, and the moment is to be judged.
  // Throws the store's errors.
  bool continueNewestSegment(const FocusSessionRecord& session, Date at);
  // The newest segment of the running stretch, stored as reaching the present when its end has
  // fallen kStoredSegmentEndLagSeconds behind, so that a crash loses no more. Reports the store's
  // errors.
  void keepNewestSegmentEndStored();
  // The state engine's decision on the present moment of the session (as though running when
  // asked), its camera history lent from the window rather than copied.
  std::optional<StateEngineDecision> decidePresentState(const FocusSessionRecord& session, bool evaluateAsRunning);
  // Everything of the engine's input but the camera history; writes livePhonePolicy.
  void fillStateEngineInput(StateEngineInput& input, const FocusSessionRecord& session, bool evaluateAsRunning);
  // The rules with the mode's overlays, filed for lookup, worked out again only after the rules
  // or the mode changed.
  const RuleIndex& overlaidRules(FocusSessionMode mode);
  // The dashboard refresh after an evaluation, by the screen shown; throws the store's errors.
  void refreshDashboardAfterEvaluation();
  // After a stored input: the automatic resume, or else the evaluation; throws. `since`: as for
  // evaluateLiveStateSince.
  void followUpStoredInput(const FocusSessionRecord& session, std::optional<Date> since = std::nullopt);
  // The evaluation of the present moment, whose state, when it is another than the newest
  // segment's, began at `since` (an input that tells when it changed, earlier than now).
  void evaluateLiveStateSince(std::optional<Date> since);
  // An action of the user's or of the system's is dated at its own second: `now` is brought to
  // the clock, rather than left at the last tick. Returns it.
  Date takeActionTime();
  // The loopback server's two callbacks, from its own thread: the work is handed to the main
  // loop without touching the coordinator there, which may be going away meanwhile.
  static void postBridgeDomainEvent(const std::weak_ptr<SessionCoordinator>& coordinator, MainLoop& loop,
                                    const SafariBridge::DomainEvent& event);
  static void postBridgeError(const std::weak_ptr<SessionCoordinator>& coordinator, MainLoop& loop,
                              const LocalBrowserBridgeServerError& error);

  // The live session's present stretch of running time: it began at `since`. Segments grow only
  // within a stretch; the time between two (a pause, or a program that was not running) is in
  // no segment.
  struct RunningStretch {
    std::string sessionID;
    Date since = 0;
  };
  std::optional<RunningStretch> runningStretch_;
  // The newest camera samples of the current session, loaded at every reload and fed each
  // stored sample, so no evaluation reads them back.
  RecentCameraWindow recentCameraWindow_;
  std::optional<RuleIndex> overlaidRules_;
  // The current segment list's figures, counted at every write of the list as it grows, so that
  // the live breakdown costs the same at any length of list (followCurrentSegments).
  AnalyticsBuilder::SegmentListFigures currentSegmentFigures_;
  // Where the coordinator's own change of the list began, for the write under way; any other
  // write may have changed all of it.
  std::optional<std::size_t> currentSegmentsChangedFrom_;
  // False after a write of a list out of segment order, whose figures are counted afresh.
  bool currentSegmentsInOrder_ = true;
  Subscription currentSegmentsFollowed_;
  // Today's figures and those of the period shown, read from the store once and then kept up to
  // date from each stored input and segment; read again after a reload (every lifecycle change,
  // rule change and data reset goes through one), for another period, or at a new day.
  std::optional<AnalyticsBuilder::PeriodSnapshotAccumulator> todayFigures_;
  std::optional<AnalyticsBuilder::PeriodSnapshotAccumulator> shownPeriodFigures_;
  std::optional<FocusSessionMode> overlaidRulesMode_;
  Subscription rulesChanged_;

  SessionCoordinatorDependencies dependencies_;
  const Clock& clock_;
  MainLoop& mainLoop_;
  PhonePolicyEngine phonePolicyEngine_;
  AnalyticsCalendar calendar_;
  std::unique_ptr<ChallengeService> challengeService_;
  std::unique_ptr<BucketStore> store_;
  // Reads a period's figures on worker threads beside the main one; made at the first read.
  std::unique_ptr<PeriodFiguresReader> periodFiguresReader_;
  std::unique_ptr<LocalAutomationFeedWriter> localAutomationFeedWriter_;
  std::optional<InstallAttributionRecord> installAttribution_;
  std::unique_ptr<SentryClient> sentry_;
  std::unique_ptr<PostHogTracking> postHog_;
  std::unique_ptr<AppCopyBundleStore> appCopyBundleStore_;
  std::unique_ptr<AppCopyBundleFetcher> appCopyBundleFetcher_;
  std::unique_ptr<ExperimentService> experimentService_;
  std::unique_ptr<FrontmostAppWatcher> frontmostAppWatcher_;
  std::unique_ptr<BrowserDomainWatcher> browserDomainWatcher_;
  std::unique_ptr<BrowserBridgeServer> localBrowserBridgeServer_;
  std::unique_ptr<IdleWatcher> idleWatcher_;
  std::unique_ptr<SleepWatcher> sleepWatcher_;
  // Shared with the work it has queued on its own thread.
  std::shared_ptr<CameraWatcher> cameraWatcher_;
  TimerHandle timer_;
  // The thread of the records' read at launch, started with it; and the number of the latest
  // read, so that an older one arriving late is dropped.
  std::unique_ptr<SerialQueue> recordsQueue_;
  std::uint64_t sessionRecordsRead_ = 0;
  // The thread that reads and decodes chosen rule-set files, started with the first; the imports
  // chosen and not yet finished, and the notice that the latest is still running.
  std::unique_ptr<SerialQueue> ruleSetQueue_;
  int ruleSetImportsRunning_ = 0;
  TimerHandle ruleSetImportNotice_;
  // The pasteboard's bytes, and its change stamp, when they last verified.
  std::string lastVerifiedPasteboardData_;
  std::optional<std::string> lastVerifiedPasteboardStamp_;
  // The change stamp of the last read that found nothing of the bridge's.
  std::optional<std::string> lastEmptyPasteboardStamp_;

  // The parts, made at construction and kept for the coordinator's life.
  std::unique_ptr<ExportFiles> exportFiles_;
  std::unique_ptr<SessionTelemetry> telemetry_;
  std::unique_ptr<LiveNotifications> liveNotifications_;
  std::unique_ptr<BrowserSetupGuide> browserSetup_;
  std::unique_ptr<ChallengeRooms> challengeRooms_;
};

}  // namespace lanternmoss
