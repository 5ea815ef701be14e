#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/VocabularyTexts.hpp"

namespace lanternmoss {
namespace {

TEST(StateDisplayLabel, ReasonDecidesBeforeState) {
  struct Case {
    const char* reason;
    SessionState state;
    const char* label;
  };
  const Case cases[] = {
      {"camera_warmup", SessionState::focused, "Setup"},
      {"camera_warmup", SessionState::away, "Setup"},
      {"attention_required", SessionState::away, "Attention Required"},
      {"hard_mode_attention_required", SessionState::focused, "Attention Required"},
      {"idle_afk", SessionState::away, "Away"},
      {"distracting_domain", SessionState::digitalDistraction, "Distracted"},
      {"", SessionState::digitalDistraction, "Distracted"},
      {"Camera_warmup", SessionState::neutral, "Neutral"},
      {"phone_visible", SessionState::phoneDistraction, "Phone Visible"},
      {"attention_required ", SessionState::unknown, "Unknown"},
      {"no_signal", SessionState::attentionRequired, "Attention Required"},
      {"focused", SessionState::focused, "Focused"},
  };
  for (const Case& c : cases) EXPECT_EQ(stateDisplayLabel(c.reason, c.state), c.label) << c.reason;
}

TEST(FocusSessionMode, ExplainerTextsAndFirstTapKeys) {
  EXPECT_EQ(explainerContent(FocusSessionMode::screenFocus).summary, "For work that mostly stays on this computer.");
  EXPECT_EQ(explainerContent(FocusSessionMode::mixedStudy).paysAttentionTo,
            "It assumes you are on task unless it sees a clear break, like a distracting app or site, a phone "
            "entering the webcam frame, or you being away. Eyes can leave the screen.");
  EXPECT_EQ(explainerContent(FocusSessionMode::strictAccountability).whatIsOkay,
            "Short natural pauses, as long as you quickly return to the task.");
  EXPECT_EQ(explainerContent(FocusSessionMode::cameraLess).pickAnotherModeIf,
            "Choose one of the camera modes if you want stronger accountability around staying present or keeping "
            "your phone away.");
  EXPECT_EQ(explainerContent(FocusSessionMode::cameraLess).bestWhen,
            "Privacy-first sessions, or work that does not fit camera-based check-ins.");

  EXPECT_EQ(firstTapExplainerKey(FocusSessionMode::cameraLess),
            "focus_session_mode_first_tap_explainer_seen_camera_less");
  EXPECT_EQ(firstTapExplainerKey(FocusSessionMode::mixedStudy),
            "focus_session_mode_first_tap_explainer_seen_mixed_study");
}

TEST(RuleKind, ValidationMessageOnlyForBlankMatchValues) {
  struct Case {
    RuleKind kind;
    const char* matchValue;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {RuleKind::domain, "", "Enter a website before saving."},
      {RuleKind::bundleID, "", "Enter an app before saving."},
      {RuleKind::appFamily, "", "Enter an app group before saving."},
      {RuleKind::appFamily, " \t\n \r\n", "Enter an app group before saving."},
      {RuleKind::domain, "\xC2\xA0\xE3\x80\x80", "Enter a website before saving."},  // no-break, ideographic space
      {RuleKind::appFamily, " a ", std::nullopt},
      {RuleKind::domain, "not a domain", std::nullopt},
      {RuleKind::bundleID, "\n\xFF\n", std::nullopt},  // a broken byte is content, not blank
  };
  for (const Case& c : cases) EXPECT_EQ(validationMessage(c.kind, c.matchValue), c.message) << c.matchValue;
}

TEST(CameraPermission, OnlyARefusedRestrictedOrMissingCameraHasACause) {
  using Permission = CameraPermissionState;
  const std::pair<Permission, std::optional<std::string_view>> cases[] = {
      {Permission::denied, "Camera access is denied"},
      {Permission::restricted, "Camera access is restricted on this computer"},
      {Permission::unavailable, "No camera is available on this computer"},
      {Permission::notDetermined, std::nullopt},
      {Permission::authorized, std::nullopt},
  };
  for (const auto& [permission, cause] : cases)
    EXPECT_EQ(cameraBlockedCause(permission), cause) << rawValue(permission);
}

}  // namespace
}  // namespace lanternmoss
