#pragma once

// What the screens ask of the session: each button calls one request. The coordinator is the
// one implementation. Errors come in the coordinator's two styles: the requests that "throw"
// hand the error to the screen, which shows it; the others show their own failures in
// interface.warningBanner and never throw. Main thread only.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "coordinator/ExportFileKind.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"
#include "model/catalog/RuleCatalogLibrary.hpp"
#include "services/ChallengeWireTypes.hpp"

namespace lanternmoss {

class SessionRequests {
 public:
  SessionRequests(const SessionRequests&) = delete;
  SessionRequests& operator=(const SessionRequests&) = delete;

  // ---- what the user types and picks before asking for anything ------------------------
  // Each keeps the value in the view's field the screens observe, as given; none fails.

  // The start goal, typed or picked from the suggestions, in the prompt or on the home card.
  virtual void setSessionStartGoalText(const std::string& text) = 0;
  // The rules list's search.
  virtual void setRuleSearchText(const std::string& text) = 0;
  // The challenge screen's name, room drafts and link.
  virtual void setChallengeDisplayName(const std::string& name) = 0;
  virtual void setChallengeDraftTitle(const std::string& title) = 0;
  virtual void setChallengeDraftMode(ChallengeRoomMode mode) = 0;
  virtual void setChallengeDraftDurationMinutes(std::int64_t minutes) = 0;
  virtual void setChallengeJoinToken(const std::string& token) = 0;

  // ---- navigation, the sheets the shell raises, the banner --------------------------------
  // Never fail.

  // The destination shown; choosing the one shown changes nothing (a change is reported to
  // telemetry).
  virtual void selectDestination(AppDestination destination) = 0;
  virtual void closeSessionDetail() = 0;
  // Browser setup for the surface is to open once the start prompt, still open, has gone.
  virtual void deferBrowserSetupUntilSessionStartDismissed(const std::string& surfaceID) = 0;
  // Opens the browser setup deferred that way, once; nothing when none was.
  virtual void presentDeferredBrowserSetup() = 0;
  virtual void dismissWarningBanner() = 0;
  // Shows the failure's description in the banner; nothing is reported.
  virtual void showFailure(const std::exception& error) = 0;

  // ---- start, pause, resume, stop --------------------------------------------------------
  // Show failures, but resumeSession throws the store's errors and the resume guard's.

  // Opens the start prompt unless a session is still current (after the inactivity stop).
  virtual void requestSessionStart(bool freshStart, bool showModePicker) = 0;
  virtual void selectSessionStartMode(FocusSessionMode mode, const std::optional<std::string>& surfaceID) = 0;
  virtual void updateSessionStartCameraTracking(bool enabled) = 0;
  virtual void updateSessionStartRequiresAttention(bool required) = 0;
  // The phone switch stays off while the camera's is.
  virtual void updateSessionStartPhoneDetection(bool enabled) = 0;
  // The start prompt's own buttons.
  virtual void confirmSessionStart(std::string_view surfaceID) = 0;
  virtual void dismissSessionStartPrompt() = 0;
  virtual void pauseSessionManually() = 0;
  virtual void resumeSession() = 0;
  virtual void stopSessionManually() = 0;

  // ---- onboarding, browser setup and the system's permissions ---------------------------
  // Show failures.

  virtual void completeFirstOpenOnboarding() = 0;
  virtual void presentBrowserSetupOnboarding(const std::string& surfaceID) = 0;
  virtual void completeBrowserOnboarding() = 0;
  // Closes the browser setup without completing it; `action` says how, for telemetry.
  virtual void dismissBrowserSetupOnboarding(std::string_view action) = 0;
  virtual void openChromeExtensionSetup() = 0;
  virtual void requestCameraAccess() = 0;
  // Asks the camera to start its capture again.
  virtual void refreshCameraCapture() = 0;
  virtual void refreshAccessibilityPermission() = 0;
  // Asks for the notification permission on a later turn of the main loop, unless the session
  // is gone by then.
  virtual void requestNotificationAuthorizationLater() = 0;

  // ---- copy the screens show in the variant this person sees ------------------------------
  // Each reads the copy refresh token, so a view showing it redraws on new copy.

  // The browser-setup banner's sentence.
  virtual std::string browserSetupBannerDetailCopy() = 0;
  virtual std::string sessionStartPromptTitleCopy() = 0;
  virtual std::string sessionStartPromptHeadlineCopy() = 0;
  virtual std::string sessionStartPromptDetailCopy() = 0;

  // ---- history and the dashboard ---------------------------------------------------------

  // Rebuilds the dashboard for the analytics period; a light refresh away from the analytics
  // screen reads only today. Throws the store's errors, leaving the dashboard unchanged.
  virtual void refreshDashboardSnapshot(bool light) = 0;
  // Show failures.
  virtual void setAnalyticsPeriod(AnalyticsPeriod period) = 0;
  virtual void showPreviousAnalyticsPeriod() = 0;
  virtual void showNextAnalyticsPeriod() = 0;
  virtual void openSessionDetail(const std::string& sessionID) = 0;
  // Reports the error to the crash reporter with no tags and shows its description in the
  // banner.
  virtual void reportToBanner(const std::exception& error) = 0;

  // ---- rules and one-click classification -------------------------------------------------
  // Outcomes, good or bad, go to the banner.

  // Stores an exact rule for the target with the classification; true when stored.
  virtual bool classifyTarget(const RuleTarget& target, RuleClassification classification) = 0;
  // Classifies the current classification target; without one the banner says so.
  virtual bool classifyCurrentActivity(RuleClassification classification) = 0;
  // Stores the rule with its match value trimmed; true when stored.
  virtual bool saveRule(const RuleRecord& rule) = 0;
  // The rules editor's name for saveRule.
  bool addRule(const RuleRecord& rule) { return saveRule(rule); }
  virtual void applyRuleCatalogTemplate(RuleCatalogTemplate catalogTemplate) = 0;
  virtual void deleteRule(const std::string& ruleID) = 0;
  virtual void importRuleSet() = 0;
  virtual void exportRuleSet() = 0;

  // ---- settings, exports and the data reset ----------------------------------------------
  // Show failures.

  virtual void setSamplingMode(SamplingMode mode) = 0;
  virtual void setCameraCaptureQuality(CameraCaptureQuality quality) = 0;
  virtual void setScoringMode(FocusScoringMode mode) = 0;
  virtual void setRequiresAttentionForFocusByDefault(bool required) = 0;
  virtual void setTelemetryEnabled(bool enabled) = 0;
  virtual void setLiveNotificationsEnabled(bool enabled) = 0;
  virtual void setAutomaticSessionOnLoginEnabled(bool enabled) = 0;
  virtual void setAttentionSignalsEnabled(bool enabled) = 0;
  virtual void saveAttentionReference() = 0;
  virtual void clearAttentionReference() = 0;
  virtual void resetTelemetryIdentity() = 0;
  // Computes the text, asks where to save it and writes it; the outcome goes to the banner.
  virtual void saveExportFile(ExportFileKind kind) = 0;
  // Wipes the store back to the default rules and settings and resets what the screens show.
  virtual void deleteAllLocalData() = 0;

  // ---- challenges --------------------------------------------------------------------------
  // Every outcome goes to challengeStatusMessage.

  virtual void saveChallengeDisplayName() = 0;
  virtual void createChallengeRoom() = 0;
  virtual void joinChallengeRoom() = 0;
  virtual void startChallengeSession() = 0;
  virtual void refreshChallengeRoomTaskEntry() = 0;
  virtual void shareVerifiedSessionProof() = 0;

 protected:
  SessionRequests() = default;
  virtual ~SessionRequests() = default;
};

}  // namespace lanternmoss
