#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/coordinator/TextFixtureState.hpp"
#include "ui/presenters/SessionStateTexts.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;
using Status = SessionStatus;

class SessionStateTexts : public CoordinatorTextTable {};

DerivedStatePayload withSourceLabel(std::string label) {
  DerivedStatePayload payload;
  payload.sourceLabel = std::move(label);
  return payload;
}

TEST_F(SessionStateTexts, StateLabelTakesTheFirstRuleThatApplies) {
  check<std::string>(
      {
          {"no session", {}, "Ready"},
          {"manual pause over a focused segment", paused("manual", {segment(S::focused, "productive_match")}),
           "Paused"},
          {"pause without a reason over a focused segment", paused(std::nullopt, {segment(S::focused, "x")}), "Paused"},
          {"automatic pause follows the segment",
           paused("auto_pause_phone_visible", {segment(S::phoneDistraction, "auto_pause_phone_visible")}),
           "Phone Visible"},
          {"camera warm-up before the state", running({segment(S::away, "camera_warmup")}), "Setting Up"},
          {"hard attention reason before the state", running({segment(S::neutral, "hard_mode_attention_required")}),
           "Attention Required"},
          {"missing activity before the state", running({segment(S::neutral, "activity_missing")}), "Checking"},
          {"focused", running({segment(S::focused, "productive_match")}), "Focused"},
          {"neutral", running({segment(S::neutral, "neutral_match")}), "Neutral"},
          {"attention required", running({segment(S::attentionRequired, "attention_required")}), "Attention Required"},
          {"digital distraction", running({segment(S::digitalDistraction, "distracting_app")}), "Distracted"},
          {"phone", running({segment(S::phoneDistraction, "phone_visible")}), "Phone Visible"},
          {"away", running({segment(S::away, "idle_afk")}), "Away"},
          {"unknown", running({segment(S::unknown, "camera_missing")}), "Unknown"},
          {"no segment yet", running(), "Unknown"},
          {"auto-paused without segments keys on its reason", paused("auto_pause_person_missing"), "Unknown"},
      },
      [](SessionCoordinator& c) { return currentStateLabel(c); });
}

TEST_F(SessionStateTexts, MenuBarTitleShortensOnlyTheHardAttentionLabel) {
  check<std::string>(
      {
          {"no session", {}, "Ready"},
          {"hard attention, even while paused by hand",
           paused("manual", {segment(S::attentionRequired, "hard_mode_attention_required")}), "Attention"},
          {"plain attention required", running({segment(S::attentionRequired, "attention_required")}),
           "Attention Required"},
          {"manual pause", paused("manual", {segment(S::focused, "productive_match")}), "Paused"},
          {"camera warm-up", running({segment(S::unknown, "camera_warmup")}), "Setting Up"},
      },
      [](SessionCoordinator& c) { return menuBarStateLabel(c); });
}

TEST_F(SessionStateTexts, MenuBarSymbolTakesTheFirstRuleThatApplies) {
  check<std::string>(
      {
          {"no session", {}, "checkmark.circle.fill"},
          {"manual pause over a phone segment", paused("manual", {segment(S::phoneDistraction, "phone_visible")}),
           "pause.circle.fill"},
          {"pause without a reason follows the segment", paused(std::nullopt, {segment(S::neutral, "neutral_match")}),
           "minus.circle.fill"},
          {"automatic pause follows the segment", paused("auto_pause_person_missing", {segment(S::away, "x")}),
           "person.crop.circle.badge.exclamationmark"},
          {"camera warm-up over the away state", running({segment(S::away, "camera_warmup")}), "camera.aperture"},
          {"focused", running({segment(S::focused, "productive_match")}), "checkmark.circle.fill"},
          {"attention required", running({segment(S::attentionRequired, "hard_mode_attention_required")}),
           "eyes.inverse"},
          {"digital distraction", running({segment(S::digitalDistraction, "distracting_domain")}),
           "exclamationmark.triangle.fill"},
          {"phone", running({segment(S::phoneDistraction, "phone_visible")}), "iphone.gen3.circle.fill"},
          {"unknown", running({segment(S::unknown, "camera_stale")}), "questionmark.circle.fill"},
          {"no segment yet", running(), "questionmark.circle.fill"},
      },
      [](SessionCoordinator& c) { return menuBarStatusSymbolName(c); });
}

TEST_F(SessionStateTexts, ElapsedTimeIsTheTimeTheSegmentsCoverCountedToNow) {
  StateSegmentRecord closed = segment(S::focused, "productive_match");
  closed.id = 3;
  closed.startedAt = kTextNow - 3600;
  closed.endedAt = kTextNow - 3000;
  StateSegmentRecord open = segment(S::unknown, "camera_warmup");  // set-up time counts too
  open.startedAt = kTextNow - 125;
  open.endedAt = kTextNow - 125;
  StateSegmentRecord pausedOpen = open;
  pausedOpen.endedAt = kTextNow - 65;

  check<std::string>(
      {
          {"no session", {}, "00:00"},
          {"no segment yet", running(), "00:00:00"},
          {"running: the open segment runs to now", running({closed, open}), "00:12:05"},
          {"a list handed over out of order counts in order", running({open, closed}), "00:12:05"},
          {"paused: the stored ends count", paused("manual", {closed, pausedOpen}), "00:11:00"},
      },
      [](SessionCoordinator& c) { return currentSessionElapsedText(c); });
  check<std::string>(
      {
          {"no session", {}, "Lanternmoss ready"},
          {"running", running({closed, open}), "Lanternmoss Setting Up, 00:12:05"},
          {"paused", paused("sleep", {closed, pausedOpen}), "Lanternmoss Paused, 00:11:00"},
      },
      [](SessionCoordinator& c) { return menuBarAccessibilityLabel(c); });
  test::apply(harness.coordinator(), running({closed, open}));
  EXPECT_EQ(menuBarTitle(harness.coordinator()), menuBarAccessibilityLabel(harness.coordinator()));
}

TEST_F(SessionStateTexts, ReasonLabelTakesTheFirstRuleThatApplies) {
  TextFixtureState noCameraNoReason = running({segment(S::unknown, "")});
  noCameraNoReason.session->cameraTrackingEnabled = false;
  TextFixtureState cameraNoReason = running({segment(S::unknown, "")});
  TextFixtureState noCameraPausedNoSegment = paused("auto_pause_phone_visible");
  noCameraPausedNoSegment.session->cameraTrackingEnabled = false;

  check<std::string>(
      {
          {"no session", {}, "No Session"},
          {"manual pause over an away segment", paused("manual", {segment(S::away, "idle_afk")}), "Session Paused"},
          {"hard attention over a focused segment", running({segment(S::focused, "hard_mode_attention_required")}),
           "Attention required"},
          {"focused", running({segment(S::focused, "productive_match")}), "No active issue"},
          {"neutral without a productive rule", running({segment(S::neutral, "strict_requires_productive_match")}),
           "Needs productive rule"},
          {"neutral", running({segment(S::neutral, "neutral_match")}), "Neutral activity"},
          {"attention required", running({segment(S::attentionRequired, "attention_required")}), "Attention required"},
          {"digital distraction", running({segment(S::digitalDistraction, "distracting_app")}),
           "Distracting site or app"},
          {"phone", running({segment(S::phoneDistraction, "auto_pause_phone_visible")}), "Phone visible"},
          {"away by idleness", running({segment(S::away, "idle_afk")}), "Away"},
          {"away for another reason", running({segment(S::away, "person_missing")}), "Person missing"},
          {"auto-paused, segment followed", paused("auto_pause_person_missing", {segment(S::away, "x")}),
           "Person missing"},
          {"no camera and no reason", noCameraNoReason, "Waiting for activity"},
          {"camera on and no reason", cameraNoReason, "Unknown"},
          {"no camera, no segment, a pause reason", noCameraPausedNoSegment, "Unknown"},
          {"no segment yet", running(), "Unknown"},
          {"missing activity", running({segment(S::unknown, "activity_missing")}), "Waiting for activity"},
          {"camera warm-up", running({segment(S::unknown, "camera_warmup")}), "Camera setup"},
          {"camera missing", running({segment(S::unknown, "camera_missing")}), "Waiting for camera"},
          {"camera stale", running({segment(S::unknown, "camera_stale")}), "Waiting for camera"},
          {"camera permission", running({segment(S::unknown, "permission_denied")}), "Camera permission denied"},
          {"camera gone", running({segment(S::unknown, "unavailable")}), "Camera unavailable"},
          {"inference error", running({segment(S::unknown, "inference_error")}), "Camera inference error"},
          {"low confidence", running({segment(S::unknown, "confidence_low")}), "Low camera confidence"},
          {"unknown needing a rule", running({segment(S::unknown, "strict_requires_productive_match")}),
           "Needs productive rule"},
          {"any other reason", running({segment(S::unknown, "something_new")}), "Unknown"},
      },
      [](SessionCoordinator& c) { return currentReasonLabel(c); });
}

TEST_F(SessionStateTexts, ExplanationFollowsTheCurrentReasonKey) {
  TextFixtureState noCameraNoReason = running({segment(S::unknown, "")});
  noCameraNoReason.session->cameraTrackingEnabled = false;
  TextFixtureState noCameraFocusedNoReason = running({segment(S::focused, "")});
  noCameraFocusedNoReason.session->cameraTrackingEnabled = false;
  const auto keyed = [](const char* reason) { return running({segment(S::unknown, reason)}); };

  check<std::string>(
      {
          {"no session", {}, "Start a session to have Lanternmoss evaluate camera, browser, and rule signals."},
          {"no camera, no state, no reason", noCameraNoReason,
           "Lanternmoss is waiting for the first app or browser signal."},
          {"no camera and no reason, but a state", noCameraFocusedNoReason,
           "Lanternmoss is waiting for a clearer signal."},
          {"not distracting", keyed("not_distracting"), "No distracting signal is active right now."},
          {"productive", keyed("productive_match"),
           "A productive app or site is active, so this time counts as focused."},
          {"missing activity", keyed("activity_missing"),
           "Lanternmoss is waiting for the first app or browser signal."},
          {"camera warm-up", keyed("camera_warmup"),
           "Lanternmoss is starting the camera and waiting for the first trusted sample."},
          {"camera missing", keyed("camera_missing"), "Waiting for the first camera sample."},
          {"camera stale", keyed("camera_stale"), "Camera input is stale."},
          {"idle", keyed("idle_afk"),
           "No input was detected and the camera stopped updating, so this time is being treated as away."},
          {"hard attention", keyed("hard_mode_attention_required"),
           "On-screen attention is required before time counts as focused."},
          {"low confidence", keyed("confidence_low"), "Camera input is still settling."},
          {"neutral", keyed("neutral_match"), "This app or site is allowed, but it is not counted as focused work."},
          {"needs a rule", keyed("strict_requires_productive_match"),
           "This app or site is not on your productive list yet, so this time is not counting as focus."},
          {"permission", keyed("permission_denied"), "Camera permission is denied."},
          {"camera gone", keyed("unavailable"), "The selected camera is unavailable."},
          {"inference", keyed("inference_error"), "Camera inference failed."},
          {"person missing", keyed("person_missing"), "No person is visible in the webcam frame."},
          {"auto-paused for the person", paused("auto_pause_person_missing"),
           "No person was visible for 30 minutes, so the session auto-paused."},
          {"phone", keyed("phone_visible"),
           "A phone is visible in the webcam frame, so this time does not count as focused."},
          {"auto-paused for the phone", keyed("auto_pause_phone_visible"),
           "A phone is visible in the webcam frame, so this time does not count as focused."},
          {"distracting site", keyed("distracting_domain"), "A distracting website is frontmost."},
          {"auto-paused for a site", keyed("auto_pause_distracting_domain"), "A distracting website is frontmost."},
          {"distracting app", keyed("distracting_app"), "A distracting app is frontmost."},
          {"auto-paused for an app", keyed("auto_pause_distracting_app"), "A distracting app is frontmost."},
          {"manual pause without segments", paused("manual"), "The session is paused manually."},
          {"manual pause keys on the segment", paused("manual", {segment(S::focused, "productive_match")}),
           "A productive app or site is active, so this time counts as focused."},
          {"sleep", paused("sleep"), "The computer went to sleep."},
          {"screen", paused("screen_inactive"),
           "The screen locked, the screensaver started, or the display went to sleep."},
          {"no segment: the key idle", running(), "Lanternmoss is waiting for a clearer signal."},
      },
      [](SessionCoordinator& c) { return currentStateExplanation(c); });

  // Where the desktop tells no app at all (it stopped, or never could), no app is coming.
  const auto untold = [](TextFixtureState state) {
    state.accessibilityGranted = false;
    return state;
  };
  const std::string desktopSilent =
      "Your desktop is not telling Lanternmoss which app is in front, so this time stays unknown.";
  TextFixtureState pausedUntold = untold(paused("manual", {segment(S::unknown, "activity_missing")}));
  check<std::string>(
      {
          {"missing activity, untold", untold(keyed("activity_missing")), desktopSilent},
          {"no camera, no state, no reason, untold", untold(noCameraNoReason), desktopSilent},
          {"untold, yet an app or site is classified", untold(keyed("productive_match")),
           "A productive app or site is active, so this time counts as focused."},
          {"untold while paused", pausedUntold, "Lanternmoss is waiting for the first app or browser signal."},
      },
      [](SessionCoordinator& c) { return currentStateExplanation(c); });
}

TEST_F(SessionStateTexts, SourceTextPrefersTheSegmentThenTheBrowserThenTheWindow) {
  TextFixtureState safari = running();
  safari.frontmostBundleID = "com.apple.Safari";
  safari.frontmostAppName = "Safari";
  safari.frontmostWindowTitle = "Window";
  safari.browserDomain = "news.example";
  TextFixtureState safariTitled = safari;
  safariTitled.browserPageTitle = "Front page";
  TextFixtureState safariEmptyTitle = safari;
  safariEmptyTitle.browserPageTitle = "";
  TextFixtureState safariNoDomain = safari;
  safariNoDomain.browserDomain.reset();
  TextFixtureState otherAppWithDomain = safari;
  otherAppWithDomain.frontmostBundleID = "org.gnome.TextEditor";
  otherAppWithDomain.frontmostAppName = "Text Editor";
  TextFixtureState titleWithoutName = running();
  titleWithoutName.frontmostWindowTitle = "notes.txt";
  TextFixtureState nameOnly = running();
  nameOnly.frontmostAppName = " loginwindow ";
  nameOnly.frontmostWindowTitle = "";
  TextFixtureState segmentLabel =
      running({segment(S::focused, "productive_match", withSourceLabel("Code · main.cpp"))});
  segmentLabel.frontmostAppName = "Terminal";
  TextFixtureState hardAttention =
      running({segment(S::attentionRequired, "hard_mode_attention_required", withSourceLabel("Code"))});

  check<std::optional<std::string>>(
      {
          {"hard attention hides the source", hardAttention, std::nullopt},
          {"the segment's label first", segmentLabel, "Code · main.cpp"},
          {"browser domain", safari, "news.example"},
          {"browser domain and page title", safariTitled, "news.example · Front page"},
          {"an empty page title is left out", safariEmptyTitle, "news.example"},
          {"a browser without a domain shows its window", safariNoDomain, "Safari · Window"},
          {"a domain counts only for a browser", otherAppWithDomain, "Text Editor · Window"},
          {"a window without an application name", titleWithoutName, "App · notes.txt"},
          {"the name alone, normalised", nameOnly, "Lock Screen"},
          {"nothing known", running(), std::nullopt},
      },
      [](SessionCoordinator& c) { return currentSourceText(c); });
  test::apply(harness.coordinator(), segmentLabel);
  EXPECT_EQ(currentSourceLabel(harness.coordinator()), "Code · main.cpp");
}

TEST_F(SessionStateTexts, ResumeGuardWaitsForARecentHealthyPersonInTheSessionsWindow) {
  const auto awayFor = [](SamplingMode mode, double secondsAgo, CameraHealth health = CameraHealth::ok,
                          bool person = true) {
    TextFixtureState state{.session = session(Status::paused, "auto_pause_person_missing", true, mode)};
    state.cameraHealth = health;
    state.personPresent = person;
    state.lastCameraSampleAt = kTextNow - secondsAgo;
    return state;
  };
  const std::vector<Row<bool>> rows = {
      {"no session", {}, false},
      {"running", running(), false},
      {"manual pause", paused("manual"), true},
      {"pause without a reason", paused(std::nullopt), true},
      {"another automatic pause", paused("auto_pause_phone_visible"), true},
      {"person missing, no sample", paused("auto_pause_person_missing"), false},
      {"standard, 6 s", awayFor(SamplingMode::standard, 6), true},
      {"standard, 7 s", awayFor(SamplingMode::standard, 7), false},
      {"balanced, 7 s", awayFor(SamplingMode::balanced, 7), true},
      {"balanced, 12.5 s", awayFor(SamplingMode::balanced, 12.5), false},
      {"battery saver, 30 s", awayFor(SamplingMode::batterySaver, 30), true},
      {"unhealthy camera", awayFor(SamplingMode::standard, 1, CameraHealth::confidenceLow), false},
      {"no person in the sample", awayFor(SamplingMode::standard, 1, CameraHealth::ok, false), false},
  };
  check<bool>(rows, [](SessionCoordinator& c) { return c.canResumeCurrentSession(); });
  check<bool>(rows, [](SessionCoordinator& c) { return c.isResumeAllowed(); });
  for (const Row<bool>& row : rows) {
    SCOPED_TRACE(row.name);
    test::apply(harness.coordinator(), row.state);
    const bool blocked = row.state.session && row.state.session->status == Status::paused &&
                         row.state.session->lastPauseReason == "auto_pause_person_missing" && !row.expected;
    EXPECT_EQ(
        resumeBlockedReason(harness.coordinator()),
        blocked ? std::optional<std::string>("Return to the camera before resuming this session.") : std::nullopt);
  }
}

}  // namespace
}  // namespace lanternmoss::test
