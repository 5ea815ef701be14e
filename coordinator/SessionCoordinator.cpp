// Construction and the coordinator's lifetime: the fields' defaults, the owned objects in
// their fixed order, the settings read at launch, the restored session, the timer, and the
// watchers that run for the life of the process.

#include "coordinator/SessionCoordinator.hpp"

#include "coordinator/BrowserSetupGuide.hpp"
#include "coordinator/ChallengeDisplayName.hpp"
#include "coordinator/ChallengeRooms.hpp"
#include "coordinator/ExportFiles.hpp"
#include "coordinator/LifecycleRules.hpp"
#include "coordinator/LiveNotifications.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "model/AppSettingKeys.hpp"
#include "platform/AtomicFile.hpp"
#include "services/DeploymentConfiguration.hpp"
#include "services/PostHogClient.hpp"
#include "services/TelemetryPreference.hpp"
#include "storage/FailureDescription.hpp"

namespace lanternmoss {

namespace {

constexpr double kTickInterval = 1.0;

// Confirmation 4 s over at least 2 samples, a penalty of at least 10 s, recovery after 5 s.
PhonePolicyEngine::Configuration phonePolicyConfiguration() {
  PhonePolicyEngine::Configuration configuration;
  configuration.confirmationDuration = 4.0;
  configuration.minimumSamplesForConfirmation = 2;
  configuration.minimumPenaltyDuration = 10.0;
  configuration.recoveryDuration = 5.0;
  return configuration;
}

}  // namespace

std::shared_ptr<SessionCoordinator> SessionCoordinator::create(SessionCoordinatorDependencies dependencies) {
  auto coordinator = std::make_shared<SessionCoordinator>(PassKey{}, std::move(dependencies));
  // A step that throws leaves the half-built coordinator to its destructor, which stops
  // whatever had been started.
  coordinator->bringUp();
  return coordinator;
}

SessionCoordinator::SessionCoordinator(PassKey, SessionCoordinatorDependencies dependencies)
    : dependencies_(std::move(dependencies)),
      clock_(*dependencies_.clock),
      mainLoop_(*dependencies_.mainLoop),
      phonePolicyEngine_(phonePolicyConfiguration()),
      calendar_(dependencies_.locale),
      exportFiles_(std::make_unique<ExportFiles>(*this)),
      telemetry_(std::make_unique<SessionTelemetry>(*this)),
      liveNotifications_(std::make_unique<LiveNotifications>(*this)),
      browserSetup_(std::make_unique<BrowserSetupGuide>(*this)),
      challengeRooms_(std::make_unique<ChallengeRooms>(*this)) {
  // The fields have their declared defaults; the clock-dependent ones are set here.
  const Date constructedAt = clock_.now();
  live.now.set(constructedAt);
  history.analyticsAnchor.set(constructedAt);
  inputs.accessibilityPermissionGranted.set(dependencies_.activeWindowSource->accessibilityTrusted());
  // The rules with a mode's overlays are worked out again only after the rules change.
  rulesChanged_ = history.rules.subscribe([this](const std::vector<RuleRecord>&) { overlaidRules_.reset(); });
  // The live figures follow every write of the segment list, whoever makes it, before any screen
  // reads them.
  currentSegmentsFollowed_ = live.currentSegments.subscribe(
      [this](const std::vector<StateSegmentRecord>& segments) { followCurrentSegments(segments); });
}

SessionCoordinator::~SessionCoordinator() { stopEverything(); }

void SessionCoordinator::stopEverything() {
  if (timer_) mainLoop_.cancel(timer_);
  timer_ = TimerHandle();
  // The server's thread is joined here, so none of its handlers runs afterwards.
  if (localBrowserBridgeServer_) localBrowserBridgeServer_->stop();
  if (frontmostAppWatcher_) frontmostAppWatcher_->stop();
  if (idleWatcher_) idleWatcher_->stop();
  // Ended here, not queued: work left on the camera's thread would outlive the coordinator and
  // could still be running, and posting to the loop, while the application object and the
  // process end.
  if (cameraWatcher_) cameraWatcher_->shutdown();
  sleepWatcher_.reset();
  browserDomainWatcher_.reset();
  // Joined, so the records' read never posts to a loop that outlives the coordinator.
  if (recordsQueue_) recordsQueue_->stop();
}

void SessionCoordinator::bringUp() {
  const BundleInfo& bundle = *dependencies_.bundle;
  const Environment& environment = dependencies_.environment;
  const TelemetryPolicy& policy = dependencies_.telemetryPolicy;
  HttpTransport& transport = *dependencies_.httpTransport;

  challengeService_ =
      std::make_unique<ChallengeService>(challengeAPIBaseURL(bundle, environment), transport, mainLoop_);
  const AppVersionAndBuild version = appVersionAndBuild(bundle);
  const std::string programVersion =
      version.version ? *version.version + (version.build ? " (" + *version.build + ")" : "") : std::string();
  store_ = std::make_unique<BucketStore>(dependencies_.databasePath, clock_, Database::kDefaultBusyTimeout,
                                         dependencies_.storeLogger, programVersion);
  localAutomationFeedWriter_ =
      std::make_unique<LocalAutomationFeedWriter>(dependencies_.automationFeedDirectory, dependencies_.locale);
  installAttribution_ = telemetry_->loadInstallAttribution();

  resolveTelemetryPreference(*store_, policy);
  const TelemetryPreference preference = loadTelemetryPreference(*store_, policy);
  sentry_ = std::make_unique<SentryClient>(transport, clock_, dependencies_.telemetryConfiguration,
                                           policy.sentryEnabled, preference.enabled, dependencies_.sentryOptions);
  if (dependencies_.postHog)
    postHog_ = std::move(dependencies_.postHog);
  else
    postHog_ = std::make_unique<PostHogClient>(transport, mainLoop_, clock_, *dependencies_.userDefaults,
                                               dependencies_.telemetryConfiguration, policy.postHogEnabled,
                                               preference.enabled);
  appCopyBundleStore_ = std::make_unique<AppCopyBundleStore>(bundle, environment, dependencies_.copyBundleFile, clock_);
  appCopyBundleFetcher_ = std::make_unique<AppCopyBundleFetcher>(bundle, environment, dependencies_.copyBundleFile,
                                                                 transport, mainLoop_, clock_);
  experimentService_ = std::make_unique<ExperimentService>(policy.experimentsEnabled, experimentClosures());
  liveNotifications_->registerLiveNotificationHandling();

  settings.telemetryConsentResolved.set(preference.consentResolved);
  settings.telemetryEnabled.set(preference.enabled);
  settings.telemetryPreferenceSource.set(preference.source);
  loadSettingsAtLaunch();
  savePendingInstallAttributionLinks();

  // Asking whether telemetry may send sets the analytics client up; flags load later.
  if (policy.experimentsEnabled && experimentService_->closures().isTelemetryEnabled())
    experimentService_->closures().flagReloader();
  if (interface.showsFirstOpenOnboarding.get())
    telemetry_->capture(
        TelemetryEventName::firstOpenOnboardingViewed,
        {{TelemetryPropertyKey::onboardingVersion, std::string(AppSettingKey::currentFirstOpenOnboardingVersion)}});
  telemetry_->trackLaunchRetention(true);

  createWatchers();
  recoverStaleSessionAtLaunch();
  reloadFromStore(RecordsRead::afterLaunch);
  scheduleTimer();
  if (const auto& session = live.currentSession.get();
      session && isSessionLiveForInput(session->status, session->lastPauseReason))
    pollSharedSafariBridge();
  cameraWatcher_->publishCurrentStatus();
  // A permission given in an earlier run is known soon after launch, without asking again.
  mainLoop_.post([weak = weak_from_this()] {
    if (const auto coordinator = weak.lock()) coordinator->liveNotifications_->refreshNotificationAuthorization();
  });
  refreshAccessibilityPermission();
  browserDomainWatcher_->start();
  localBrowserBridgeServer_->start();
  sleepWatcher_->start();

  succeedsOrShowsFailure([&] { startAutomaticSessionOnLogin(); });
  startAppCopyBundleRefreshTask();
  // What writes killed by an earlier run's end left behind, once the launch is done.
  mainLoop_.post([folders = dependencies_.exportFolders, bundle = dependencies_.copyBundleFile] {
    for (const std::filesystem::path& folder : folders) ExportFiles::removeLeftoverExports(folder);
    if (!bundle.empty()) removeLeftoverTemporaryFiles(bundle.parent_path(), bundle.filename().string());
  });
}

void SessionCoordinator::createWatchers() {
  const std::weak_ptr<SessionCoordinator> weak = weak_from_this();
  frontmostAppWatcher_ = std::make_unique<FrontmostAppWatcher>(
      *dependencies_.activeWindowSource, mainLoop_, clock_,
      [weak](const FrontmostAppSnapshot& snapshot) {
        if (const auto coordinator = weak.lock()) coordinator->applyFrontmostAppSnapshot(snapshot);
      },
      [weak](Date since) {
        if (const auto coordinator = weak.lock()) coordinator->applyFrontmostAppUnknown(since);
      });
  browserDomainWatcher_ = std::make_unique<BrowserDomainWatcher>(
      *dependencies_.distributedNotificationCenter, *dependencies_.bundle, clock_,
      [weak](const SafariBridge::DomainEvent& event) {
        if (const auto coordinator = weak.lock()) coordinator->applyBrowserDomainEvent(event);
      },
      dependencies_.logger);
  // These two run on the server's thread: they only hand the work to the main loop.
  const std::shared_ptr<MainLoop> loop = dependencies_.mainLoop;
  localBrowserBridgeServer_ = dependencies_.makeBridgeServer(
      allowedChromeExtensionOrigins(*dependencies_.bundle, dependencies_.environment),
      [weak, loop](const SafariBridge::DomainEvent& event) { postBridgeDomainEvent(weak, *loop, event); },
      [weak, loop](const LocalBrowserBridgeServerError& error) { postBridgeError(weak, *loop, error); });
  idleWatcher_ = std::make_unique<IdleWatcher>(
      *dependencies_.idleTimeSource, mainLoop_, clock_,
      [weak](const IdleSnapshot& sample) {
        if (const auto coordinator = weak.lock()) coordinator->applyIdleSample(sample);
      },
      samplingInterval(settings.samplingMode.get()));
  const auto handler = [weak](void (SessionCoordinator::*member)()) {
    return [weak, member] {
      if (const auto coordinator = weak.lock()) (coordinator.get()->*member)();
    };
  };
  cameraWatcher_ = dependencies_.makeCameraWatcher(
      settings.cameraCaptureQuality.get(),
      [weak](const CameraInferenceSnapshot& snapshot) {
        if (const auto coordinator = weak.lock()) coordinator->applyCameraInferenceSnapshot(snapshot);
      },
      [weak](const CameraWatcherStatusSnapshot& status) {
        if (const auto coordinator = weak.lock()) coordinator->applyCameraStatus(status);
      },
      samplingInterval(settings.samplingMode.get()));
  cameraWatcher_->setAttentionSignals(settings.attentionSignalsEnabled.get(), settings.attentionCalibration.get());
  std::vector<SystemEventSource*> sources;
  for (const std::shared_ptr<SystemEventSource>& source : dependencies_.systemEventSources)
    sources.push_back(source.get());
  sleepWatcher_ = std::make_unique<SleepWatcher>(
      SleepWatcher::Callbacks{
          handler(&SessionCoordinator::handleWillSleep), handler(&SessionCoordinator::handleDidWake),
          handler(&SessionCoordinator::handleScreenInactive), handler(&SessionCoordinator::handleScreenActive)},
      std::move(sources));
}

ExperimentService::Closures SessionCoordinator::experimentClosures() {
  ExperimentService::Closures closures;
  closures.isTelemetryEnabled = [weak = weak_from_this()] {
    const auto coordinator = weak.lock();
    if (!coordinator) return false;
    PostHogTracking& postHog = *coordinator->postHog_;
    postHog.setupIfNeeded();
    return postHog.isEnabled() && postHog.didSetup();
  };
  closures.assignmentLoader = [weak = weak_from_this()](ExperimentKey key) {
    const auto coordinator = weak.lock();
    return coordinator
               ? coordinator->telemetry_->resolveExperimentAssignment(key)
               : ExperimentAssignment{key, ExperimentVariant::control, ExperimentAssignmentSource::telemetryDisabled};
  };
  closures.copyStringLoader = [weak = weak_from_this()](ExperimentKey key, ExperimentVariant variant,
                                                        AppCopyField field) {
    const auto coordinator = weak.lock();
    return AppCopyBundleStore::copyString(key, variant, field,
                                          coordinator ? coordinator->appCopyBundleStore_.get() : nullptr);
  };
  closures.exposureTracker = [weak = weak_from_this()](const ExperimentAssignment& assignment,
                                                       std::string_view surfaceID) {
    if (const auto coordinator = weak.lock()) coordinator->telemetry_->trackExperimentExposure(assignment, surfaceID);
  };
  closures.flagReloader = [] {};
  return closures;
}

void SessionCoordinator::loadSettingsAtLaunch() {
  BucketStore& store = *store_;
  // A calibration that no longer reads is set aside, said once, at launch.
  std::vector<BucketStore::SettingProblem> problems;
  loadAttentionSettings(&problems);
  for (const BucketStore::SettingProblem& problem : problems)
    logger().error("app_settings row " + problem.key + ": " + problem.description);
  loadCaptureSettings();
  settings.browserOnboardingCompleted.set(store.boolSetting(AppSettingKey::browserOnboardingCompleted));
  loadRememberedSwitches();
  loadRememberedStartMode();
  challenges.challengeDisplayName.set(
      initialChallengeDisplayName(*dependencies_.userDefaults, dependencies_.accountLoginName));
  loadLaunchAndNotificationSettings();
  interface.showsFirstOpenOnboarding.set(store.stringSetting(AppSettingKey::firstOpenOnboardingCompletedVersion) !=
                                         AppSettingKey::currentFirstOpenOnboardingVersion);
  history.analyticsAnchor.set(live.now.get());
  history.analyticsFollowsCurrentPeriod.set(true);
}

void SessionCoordinator::loadAttentionSettings(std::vector<BucketStore::SettingProblem>* problems) {
  BucketStore& store = *store_;
  settings.attentionSignalsEnabled.set(store.boolSetting(AppSettingKey::attentionSignalsEnabled));
  settings.attentionCalibration.set(store.attentionCalibration(problems));
  settings.requiresAttentionForFocusByDefault.set(store.boolSetting(AppSettingKey::requiresAttentionForFocusByDefault));
}

void SessionCoordinator::loadCaptureSettings() {
  settings.samplingMode.set(storedSamplingMode());
  settings.cameraCaptureQuality.set(store_->cameraCaptureQuality(CameraCaptureQuality::hd720p));
  settings.scoringMode.set(store_->focusScoringMode());
}

void SessionCoordinator::loadRememberedStartMode() {
  interface.sessionStartMode.set(
      focusSessionModeFromStoredValue(store_->stringSetting(AppSettingKey::rememberedSessionStartMode))
          .value_or(AppSettingKey::rememberedSessionStartModeAbsentValue));
  const FocusSessionMode mode = interface.sessionStartMode.get();
  interface.sessionStartRequiresAttentionForFocus.set(
      (mode == FocusSessionMode::screenFocus || mode == FocusSessionMode::strictAccountability) &&
      interface.sessionStartCameraTrackingEnabled.get() && settings.attentionSignalsEnabled.get());
}

void SessionCoordinator::loadRememberedSwitches() {
  interface.sessionStartCameraTrackingEnabled.set(store_->boolSetting(AppSettingKey::rememberedCameraTrackingEnabled));
  interface.sessionStartPhoneDetectionEnabled.set(store_->boolSetting(AppSettingKey::rememberedPhoneDetectionEnabled));
}

void SessionCoordinator::loadLaunchAndNotificationSettings() {
  settings.automaticSessionOnLoginEnabled.set(store_->boolSetting(AppSettingKey::automaticSessionOnLoginEnabled));
  settings.liveNotificationsEnabled.set(store_->boolSetting(AppSettingKey::liveNotificationsEnabled));
  // No part of this system writes the automation feed; its state is always idle.
  settings.localAutomationFeedEnabled.set(false);
  settings.localAutomationFeedLastWriteAt.set(std::nullopt);
  settings.localAutomationFeedLastReconcileAt.set(std::nullopt);
  settings.localAutomationFeedLastError.set(std::nullopt);
}

SamplingMode SessionCoordinator::storedSamplingMode() {
  // Any stored text other than a mode's raw value falls back to what suits the machine.
  return store_->samplingMode().value_or(dependencies_.systemInfo->defaultSamplingMode());
}

void SessionCoordinator::scheduleTimer() {
  timer_ = mainLoop_.every(kTickInterval, [weak = weak_from_this()] {
    if (const auto coordinator = weak.lock()) coordinator->tick();
  });
}

void SessionCoordinator::reportError(const std::exception& error) {
  if (sentry_) sentry_->capture(error, {});
}

void SessionCoordinator::reportToBanner(const std::exception& error) {
  reportError(error);
  interface.warningBanner.set(describeFailure(error));
}

std::string SessionCoordinator::describeFailure(const std::exception& error) const {
  std::string description = failureDescription(error);
  if (const std::optional<std::string> detail = failureDetail(error))
    dependencies_.storeLogger.error("Shown \"" + description + "\" for a failure of the store. " + *detail);
  return description;
}

bool SessionCoordinator::succeedsOrShowsFailure(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    reportToBanner(error);
    return false;
  }
}

void SessionCoordinator::showConfirmation(const std::string& message) {
  interface.confirmationBanner = message;
  interface.warningBanner.set(message);
}

StartOfDay SessionCoordinator::startOfDay() const {
  return [this](Date date) { return calendar_.startOfDay(date); };
}

bool SessionCoordinator::isLiveSession(const FocusSessionRecord& session) const {
  return lanternmoss::isLiveSession(session);
}

void SessionCoordinator::setLaunchAtLoginRegistration(bool registered) {
  dependencies_.loginItems->setRegistered(registered);
}

}  // namespace lanternmoss
