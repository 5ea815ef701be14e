#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/coordinator/TextFixtureState.hpp"
#include "ui/presenters/SessionModeTitles.hpp"
#include "ui/presenters/SessionStartTexts.hpp"
#include "ui/presenters/SignalTexts.hpp"

namespace lanternmoss::test {
namespace {

using Mode = FocusSessionMode;
using P = CameraPermissionState;
using S = SessionState;
using Status = SessionStatus;

class SessionStartTexts : public CoordinatorTextTable {};

TextFixtureState prompt(Mode mode, bool camera, P permission, bool phone = false, bool attention = false) {
  TextFixtureState state;
  state.promptMode = mode;
  state.promptCamera = camera;
  state.cameraPermission = permission;
  state.promptPhone = phone;
  state.promptAttention = attention;
  return state;
}

TEST_F(SessionStartTexts, CameraLineTakesTheFirstRuleThatApplies) {
  check<std::string>(
      {
          {"on, not asked yet", prompt(Mode::strictAccountability, true, P::notDetermined),
           "Camera tracking is on for this session. Lanternmoss will ask for camera access when you start."},
          {"on, denied, even camera-less", prompt(Mode::cameraLess, true, P::denied),
           "Camera access is currently off, so this session will start with app, browser, and idle signals until you "
           "allow camera access."},
          {"on, restricted", prompt(Mode::mixedStudy, true, P::restricted),
           "Camera access is restricted on this computer, so this session will start with app, browser, and idle "
           "signals "
           "only."},
          {"on, unavailable", prompt(Mode::screenFocus, true, P::unavailable),
           "No camera is available right now, so this session will start with app, browser, and idle signals only."},
          {"on, mixed study", prompt(Mode::mixedStudy, true, P::authorized),
           "Camera tracking is on for this session. Person detection is required, phone detection stays on when the "
           "phone enters the webcam frame, and screen attention is optional."},
          {"on, strict", prompt(Mode::strictAccountability, true, P::authorized),
           "Camera tracking is on for this session. Person detection is required, phone detection works when the "
           "phone enters the webcam frame, and screen attention is required with no extra attention grace period."},
          {"on, camera-less relies on", prompt(Mode::cameraLess, true, P::authorized),
           "Camera-less sessions keep camera tracking off and rely on app, browser, and idle signals only."},
          {"on, screen focus", prompt(Mode::screenFocus, true, P::authorized),
           "Camera tracking is on for this session. Person detection is required, phone detection stays off, and "
           "screen attention needs two consecutive misses."},
          {"off, camera-less uses, before the permission", prompt(Mode::cameraLess, false, P::denied),
           "Camera-less sessions keep camera tracking off and use app, browser, and idle signals only."},
          {"off, denied", prompt(Mode::mixedStudy, false, P::denied),
           "Camera access is denied, so Lanternmoss will use app, browser, and idle signals only."},
          {"off, restricted", prompt(Mode::screenFocus, false, P::restricted),
           "Camera access is restricted on this computer, so Lanternmoss will use app, browser, and idle signals "
           "only."},
          {"off, unavailable", prompt(Mode::strictAccountability, false, P::unavailable),
           "No camera is available on this computer, so Lanternmoss will use app, browser, and idle signals only."},
          {"off, not asked", prompt(Mode::mixedStudy, false, P::notDetermined),
           "Camera tracking is off for this session. Lanternmoss will use app, browser, and idle signals only."},
          {"off, allowed", prompt(Mode::screenFocus, false, P::authorized),
           "Camera tracking is off for this session. Lanternmoss will use app, browser, and idle signals only."},
      },
      [](SessionCoordinator& c) { return sessionStartCameraLine(c); });
}

TEST_F(SessionStartTexts, PhoneLineTakesTheFirstRuleThatApplies) {
  check<std::string>(
      {
          {"camera-less whatever the switches", prompt(Mode::cameraLess, true, P::denied, true),
           "Camera-less sessions keep phone visibility off."},
          {"camera on but denied", prompt(Mode::strictAccountability, true, P::denied, true),
           "Phone visibility is unavailable until camera tracking is available."},
          {"camera on but restricted", prompt(Mode::mixedStudy, true, P::restricted, true),
           "Phone visibility is unavailable until camera tracking is available."},
          {"camera on but unavailable", prompt(Mode::mixedStudy, true, P::unavailable),
           "Phone visibility is unavailable until camera tracking is available."},
          {"camera and phone on, not asked yet", prompt(Mode::screenFocus, true, P::notDetermined, true),
           "Phone visibility will be tracked for this session whenever the phone enters the webcam frame."},
          {"phone off, screen focus", prompt(Mode::screenFocus, true, P::authorized),
           "Phone visibility is off for Screen Focus sessions by default."},
          {"phone off, other mode", prompt(Mode::mixedStudy, true, P::authorized),
           "Phone visibility is off for this session."},
          {"camera off, denied", prompt(Mode::mixedStudy, false, P::denied, true),
           "Camera access is denied, so phone detection is unavailable."},
          {"camera off, restricted", prompt(Mode::mixedStudy, false, P::restricted),
           "Camera access is restricted on this computer, so phone detection is unavailable."},
          {"camera off, unavailable", prompt(Mode::mixedStudy, false, P::unavailable),
           "No camera is available on this computer, so phone detection is unavailable."},
          {"camera off, allowed", prompt(Mode::screenFocus, false, P::authorized, true),
           "Turn camera tracking on first to enable phone visibility checks."},
      },
      [](SessionCoordinator& c) { return sessionStartPhoneLine(c); });
}

TEST_F(SessionStartTexts, AttentionLineIgnoresThePermission) {
  TextFixtureState checksOff = prompt(Mode::strictAccountability, true, P::authorized, false, true);
  checksOff.attentionSignalsEnabled = false;
  TextFixtureState camelessChecksOff = checksOff;
  camelessChecksOff.promptMode = Mode::cameraLess;
  check<std::string>(
      {
          {"camera-less first", camelessChecksOff, "Camera-less sessions do not use on-screen attention checks."},
          {"checks off in settings", checksOff,
           "Attention checks are off in Settings, so this session will use app, browser, and other camera signals "
           "only."},
          {"camera off", prompt(Mode::screenFocus, false, P::authorized, false, true),
           "Turn camera tracking back on if you want attention checks during this session."},
          {"required, strict, camera denied", prompt(Mode::strictAccountability, true, P::denied, false, true),
           "This session requires on-screen attention, and a single negative camera check is enough to interrupt "
           "focus."},
          {"required, screen focus", prompt(Mode::screenFocus, true, P::authorized, false, true),
           "This session requires on-screen attention, and it takes two consecutive negative camera checks before "
           "focus is interrupted."},
          {"not required, mixed study", prompt(Mode::mixedStudy, true, P::authorized),
           "This session does not require on-screen attention. Mixed Study assumes you are on task unless "
           "Lanternmoss sees a clear break."},
          {"not required, strict", prompt(Mode::strictAccountability, true, P::authorized),
           "This session does not require on-screen attention."},
      },
      [](SessionCoordinator& c) { return sessionStartAttentionLine(c); });
}

TEST(SessionModeTitles, ListTheModeScoringAndAttentionThenTheSampling) {
  struct Case {
    Mode mode;
    FocusScoringMode scoring;
    bool attention;
    SamplingMode sampling;
    std::vector<std::string> titles;
    std::string summary;
  };
  const std::vector<Case> cases = {
      {Mode::screenFocus, FocusScoringMode::permissive, false, SamplingMode::standard, {}, "Standard"},
      {Mode::screenFocus,
       FocusScoringMode::strict,
       true,
       SamplingMode::balanced,
       {"Strict Mode", "Attention Required"},
       "Strict Mode • Attention Required • Balanced"},
      {Mode::mixedStudy,
       FocusScoringMode::permissive,
       false,
       SamplingMode::batterySaver,
       {"Mixed Study"},
       "Mixed Study • Battery Saver"},
      {Mode::strictAccountability,
       FocusScoringMode::strict,
       true,
       SamplingMode::standard,
       {"Strict Accountability", "Strict Mode", "Attention Required"},
       "Strict Accountability • Strict Mode • Attention Required • Standard"},
      {Mode::cameraLess,
       FocusScoringMode::permissive,
       true,
       SamplingMode::standard,
       {"Camera-less", "Attention Required"},
       "Camera-less • Attention Required • Standard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    EXPECT_EQ(sessionModeTitles(c.mode, c.scoring, c.attention), c.titles);
    EXPECT_EQ(sessionConfigurationSummary(c.sampling, c.mode, c.attention, c.scoring), c.summary);
  }
}

TextFixtureState cameraState(TextFixtureState state, P permission, std::optional<CameraHealth> health = std::nullopt,
                             bool sampled = false) {
  state.cameraPermission = permission;
  state.cameraHealth = health;
  if (sampled) state.lastCameraSampleAt = kTextNow - 2;
  return state;
}

TEST_F(SessionStartTexts, CameraStatusTitleTakesTheFirstRuleThatApplies) {
  TextFixtureState trackingOff = running();
  trackingOff.session->cameraTrackingEnabled = false;
  const auto ok = CameraHealth::ok;
  check<std::string>(
      {
          {"not asked, running", cameraState(running(), P::notDetermined), "Requesting Access"},
          {"not asked, paused by hand", cameraState(paused("manual"), P::notDetermined), "Not Requested"},
          {"not asked, no session", cameraState({}, P::notDetermined), "Not Requested"},
          {"denied", cameraState(running(), P::denied, ok, true), "Permission Denied"},
          {"restricted", cameraState(running(), P::restricted), "Restricted"},
          {"unavailable", cameraState({}, P::unavailable), "Unavailable"},
          {"allowed, no session", cameraState({}, P::authorized, ok, true), "Ready"},
          {"allowed, paused by hand", cameraState(paused("manual"), P::authorized, ok, true), "Ready"},
          {"allowed, tracking off", cameraState(trackingOff, P::authorized, ok, true), "Off for session"},
          {"live, no segment, before the first sample", cameraState(running(), P::authorized), "Starting"},
          {"live, health from the live reading", cameraState(running(), P::authorized, CameraHealth::unavailable),
           "Unavailable"},
          {"segment health before the live one",
           cameraState(running({segment(S::unknown, "x", cameraPayload(false, false, CameraHealth::permissionDenied))}),
                       P::authorized, ok, true),
           "Permission Denied"},
          {"low confidence", cameraState(running(), P::authorized, CameraHealth::confidenceLow), "Low Confidence"},
          {"inference error", cameraState(running(), P::authorized, CameraHealth::inferenceError), "Inference Error"},
          {"phone before person",
           cameraState(running({segment(S::phoneDistraction, "phone_visible", cameraPayload(true, true))}),
                       P::authorized, ok, true),
           "Phone Visible"},
          {"person",
           cameraState(running({segment(S::focused, "x", cameraPayload(true, false))}), P::authorized, ok, true),
           "Person Present"},
          {"auto-paused counts as live",
           cameraState(paused("auto_pause_phone_visible", {segment(S::focused, "x", cameraPayload(true, false))}),
                       P::authorized, ok, true),
           "Person Present"},
          {"ok without a sample", cameraState(running(), P::authorized, ok), "Starting"},
          {"ok, no segment snapshot, even while the live reading sees a person",
           [&] {
             TextFixtureState state = cameraState(running(), P::authorized, ok, true);
             state.personPresent = true;
             return state;
           }(),
           "Person Missing"},
      },
      [](SessionCoordinator& c) { return cameraStatusTitle(c); });
}

TEST_F(SessionStartTexts, SignalQualityComparesTheLiveReadingWithTheSegmentsSnapshot) {
  const auto withSnapshot = [](DerivedStatePayload payload, std::optional<CameraHealth> health,
                               std::optional<bool> person = std::nullopt, std::optional<bool> phone = std::nullopt) {
    TextFixtureState state = running({segment(S::focused, "productive_match", std::move(payload))});
    state.cameraHealth = health;
    state.personPresent = person;
    state.phoneVisible = phone;
    return state;
  };
  const DerivedStatePayload steady = cameraPayload(true, false);
  const std::vector<Row<std::string>> quality = {
      {"no session", {}, "Standby"},
      {"no snapshot, no reading", running(), "Waiting for a frame"},
      {"no snapshot, a reading", withSnapshot({}, CameraHealth::ok), "Waiting for a stable signal"},
      {"manual pause has no snapshot",
       [&] {
         TextFixtureState state = withSnapshot(steady, CameraHealth::ok, true, false);
         state.session->status = Status::paused;
         state.session->lastPauseReason = "manual";
         return state;
       }(),
       "Waiting for a stable signal"},
      {"same reading", withSnapshot(steady, CameraHealth::ok, true, false), "Using latest frame"},
      {"reading without person or phone", withSnapshot(steady, CameraHealth::ok), "Using latest frame"},
      {"live reading lost the person", withSnapshot(steady, CameraHealth::ok, false), "Using last stable sample"},
      {"live reading sees a phone", withSnapshot(steady, CameraHealth::ok, true, true), "Using last stable sample"},
      {"live health differs", withSnapshot(steady, CameraHealth::confidenceLow, true), "Using last stable sample"},
      {"no live health", withSnapshot(steady, std::nullopt), "Using last stable sample"},
      {"unavailable", withSnapshot(cameraPayload(false, false, CameraHealth::unavailable), CameraHealth::ok),
       "Camera is unavailable"},
      {"permission denied", withSnapshot(cameraPayload(false, false, CameraHealth::permissionDenied), std::nullopt),
       "Camera permission is denied"},
      {"low confidence", withSnapshot(cameraPayload(false, false, CameraHealth::confidenceLow), std::nullopt),
       "Waiting for a clearer frame"},
      {"inference error", withSnapshot(cameraPayload(false, false, CameraHealth::inferenceError), std::nullopt),
       "Recovering from an inference error"},
  };
  check<std::string>(quality, [](SessionCoordinator& c) { return cameraSignalQualityText(c); });
  check<bool>(
      {
          {"no snapshot", withSnapshot({}, std::nullopt), false},
          {"same", withSnapshot(steady, CameraHealth::ok, true, false), false},
          {"person differs", withSnapshot(steady, CameraHealth::ok, false), true},
          {"health absent", withSnapshot(steady, std::nullopt), true},
      },
      [](SessionCoordinator& c) { return c.liveCameraDiffersFromSegment(); });
}

TEST_F(SessionStartTexts, AttentionRowsFollowTheSettingTheSessionAndTheLiveReading) {
  TextFixtureState trackingOff = running();
  trackingOff.session->cameraTrackingEnabled = false;
  TextFixtureState trackingOffNoCamera = trackingOff;
  trackingOffNoCamera.cameraPermission = P::unavailable;
  TextFixtureState checksOff = trackingOff;
  checksOff.attentionSignalsEnabled = false;
  TextFixtureState bare = running();
  TextFixtureState full = running();
  full.attentionCalibration = AttentionCalibration{};
  full.headPose = HeadPose::turnedAway;
  full.displayAttentionConfidence = 0.834;
  full.attentionEvidence = "Eyes on the display.";
  TextFixtureState downPose = bare;
  downPose.headPose = HeadPose::down;
  check<std::string>(
      {
          {"checks off", checksOff, "Disabled"},
          {"tracking off, no camera", trackingOffNoCamera, "Unavailable • No camera device detected."},
          {"tracking off", trackingOff, "Off for session • Using app, browser, and idle signals."},
          {"standby", {}, "Standby • Attention checks resume when you start a session."},
          {"paused by hand", paused("manual"), "Paused • Attention checks resume when the session resumes."},
          {"active, nothing read yet", bare,
           "Uncalibrated • Pose: Unknown pose • Confidence: — • Waiting for a clear face sample."},
          {"active, pose down", downPose,
           "Uncalibrated • Pose: Down • Confidence: — • Waiting for a clear face sample."},
          {"active, everything read", full, "Calibrated • Pose: Turned Away • Confidence: 83% • Eyes on the display."},
      },
      [](SessionCoordinator& c) { return attentionSignalDetail(c); });

  TextFixtureState saved;
  saved.attentionCalibration = AttentionCalibration{};
  saved.attentionCalibration->capturedAt = kTextNow;
  TextFixtureState savedChecksOff = saved;
  savedChecksOff.attentionSignalsEnabled = false;
  check<std::string>(
      {
          {"checks off", savedChecksOff, "Attention checks are off."},
          {"no baseline", {}, "No baseline set yet."},
          {"saved", saved, "Baseline saved on 3/10/26, 10:00\u202fAM."},
      },
      [](SessionCoordinator& c) { return attentionBaselineText(c); });
}

}  // namespace
}  // namespace lanternmoss::test
