#pragma once

// What the screens show of the session: the coordinator's fields, observed and read, and what is
// computed from them. A presenter given a const SessionView reads and changes nothing; the
// coordinator is the one implementation, so a change inside it concerns only what uses it.
// Reading a field or a text never fails. Main thread only.

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "coordinator/BrowserSetup.hpp"
#include "coordinator/CoordinatorState.hpp"
#include "coordinator/SetupBrowser.hpp"
#include "coordinator/SignalPhase.hpp"
#include "model/AnalyticsSnapshots.hpp"
#include "model/DerivedStatePayload.hpp"
#include "model/LocaleContext.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"
#include "platform/Configuration.hpp"

namespace lanternmoss {

class BundleInfo;
class CameraDeviceProbe;
class Clock;
class LoginItemService;
class UserDefaults;
struct TelemetryConfiguration;
struct TrustRemedy;
struct Url;

class SessionView {
 public:
  SessionView(const SessionView&) = delete;
  SessionView& operator=(const SessionView&) = delete;

  // ---- fields, by concern ----------------------------------------------------------------

  InterfaceState interface;
  LiveSessionState live;
  HistoryState history;
  LiveInputState inputs;
  SettingsState settings;
  NotificationState notifications;
  ChallengeState challenges;

  // ---- what the session runs with ------------------------------------------------------

  // The user's locale and time zone, as the coordinator was given them.
  virtual const LocaleContext& locale() const = 0;
  virtual const Clock& clock() const = 0;
  // The user defaults the screens' own small memories are kept in.
  virtual UserDefaults& userDefaults() const = 0;
  // None when the desktop offers no login items.
  virtual const LoginItemService* loginItems() const = 0;
  // None when no camera device can be asked for its qualities.
  virtual const CameraDeviceProbe* cameraProbe() const = 0;
  // The information dictionary (none without one) and the process environment.
  virtual const BundleInfo* bundle() const = 0;
  virtual const Environment& environment() const = 0;
  virtual const TelemetryConfiguration& telemetryConfiguration() const = 0;
  virtual const TelemetryPolicy& telemetryPolicy() const = 0;
  // Where the challenge service is reached.
  virtual const Url& challengeServiceBaseURL() const = 0;
  // What the banner shows of a failure: said in the program's words, with a store error's own
  // text written to the log.
  virtual std::string describeFailure(const std::exception& error) const = 0;

  // ---- the session's state ---------------------------------------------------------------
  // Computed afresh on every read from the fields above; their words are the presenters'.

  // The session's state for the menu bar, the panel and the home screen.
  virtual bool isSessionRunning() const = 0;
  virtual bool isSessionPaused() const = 0;
  // The last segment's state; unknown without one.
  virtual SessionState currentState() const = 0;
  // The last segment's reason, else the session's pause reason, else "idle".
  virtual std::string currentReasonKey() const = 0;
  // A running session's open segment counts up to now.
  virtual SessionBreakdown currentSessionLiveBreakdown() const = 0;
  virtual SignalPhase signalPhase() const = 0;
  virtual bool canResumeCurrentSession() const = 0;
  // The name some screens use for the above.
  bool isResumeAllowed() const { return canResumeCurrentSession(); }
  virtual std::vector<SessionStateSourceStat> currentStateSourceSummaries(SessionState state) const = 0;
  // What the one-click buttons would classify: the live target, else the last segment's.
  virtual std::optional<RuleTarget> currentClassificationTarget() const = 0;
  virtual std::optional<SessionSnapshot> selectedSessionSnapshot() const = 0;
  virtual std::optional<SessionUsageSnapshot> selectedSessionUsage() const = 0;

  // ---- what the signal rows are worded from -----------------------------------------------

  // The camera part of the last segment while the current session is live.
  virtual std::optional<CameraStateSnapshot> cameraSessionContext() const = 0;
  // The live camera reading is not the one the last segment recorded.
  virtual bool liveCameraDiffersFromSegment() const = 0;
  virtual bool canSaveAttentionReference() const = 0;
  // What the user does to make the active window readable on this desktop.
  virtual TrustRemedy windowTrustRemedy() const = 0;
  virtual bool isOtherAppFrontmost() const = 0;

  // ---- browser setup and the system-settings links -------------------------------------

  virtual BrowserConnectionStatus browserConnectionStatus(SetupBrowser browser) const = 0;
  // A Chrome Web Store listing is configured as an http(s) address: the Chrome setup opens it
  // rather than Chrome's extensions page.
  virtual bool hasChromeWebStoreListing() const = 0;
  // Whether a settings program with a camera page is installed (GNOME's); without one, opening
  // the camera privacy settings only tells the user what to do.
  virtual bool canOpenCameraPrivacySettings() const = 0;

 protected:
  SessionView() = default;
  virtual ~SessionView() = default;
};

}  // namespace lanternmoss
