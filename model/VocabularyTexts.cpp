#include "model/VocabularyTexts.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace lanternmoss {

std::string_view displayLabel(SessionState state) {
  switch (state) {
    case SessionState::focused:
      return "Focused";
    case SessionState::neutral:
      return "Neutral";
    case SessionState::attentionRequired:
      return "Attention Required";
    case SessionState::digitalDistraction:
      return "Distracted";
    case SessionState::phoneDistraction:
      return "Phone Visible";
    case SessionState::away:
      return "Away";
    case SessionState::unknown:
      return "Unknown";
  }
  return "Unknown";
}

std::string stateDisplayLabel(std::string_view reason, SessionState state) {
  if (reason == "camera_warmup") return "Setup";
  if (reason == "hard_mode_attention_required" || reason == "attention_required") return "Attention Required";
  return std::string(displayLabel(state));
}

std::string_view displayTitle(FocusSessionMode mode) {
  switch (mode) {
    case FocusSessionMode::screenFocus:
      return "Screen Focus";
    case FocusSessionMode::mixedStudy:
      return "Mixed Study";
    case FocusSessionMode::strictAccountability:
      return "Strict Accountability";
    case FocusSessionMode::cameraLess:
      return "Camera-less";
  }
  return "Screen Focus";
}

const SessionModeExplainerContent& explainerContent(FocusSessionMode mode) {
  static const SessionModeExplainerContent screenFocus{
      "For work that mostly stays on this computer.",
      "Writing, coding, reading on your computer, or other work where your attention mostly stays on your screen.",
      "It expects you to stay present at your computer. Phone use is not part of this mode by default.",
      "Brief thinking pauses, quick look-aways, or reaching for water before coming back to the task.",
      "Choose Mixed Study if you plan to switch between your computer and paper notes, a textbook, or another device.",
  };
  static const SessionModeExplainerContent mixedStudy{
      "For desk work that moves between your screen and other materials.",
      "Studying with handwritten notes, printed papers, a textbook, or another device beside your computer.",
      "It assumes you are on task unless it sees a clear break, like a distracting app or site, a phone entering the "
      "webcam frame, or you being away. Eyes can leave the screen.",
      "Looking down at notes, reading a chapter, or switching between your computer and study materials while staying "
      "on "
      "task.",
      "Choose Screen Focus if almost everything happens on your computer, or Strict Accountability if you want tighter "
      "guardrails.",
  };
  static const SessionModeExplainerContent strictAccountability{
      "For the strongest accountability.",
      "Deep work when you want the app to be strict about staying present, staying off your phone, and keeping "
      "attention on the task.",
      "It expects you to stay at your computer, keep your phone out of the webcam frame, and keep your attention on "
      "the "
      "screen. Phone checks only work while the phone is visible in frame.",
      "Short natural pauses, as long as you quickly return to the task.",
      "Choose Mixed Study if the task naturally includes off-screen reading, physical notes, or moving around.",
  };
  static const SessionModeExplainerContent cameraLess{
      "For focus tracking without the camera.",
      "Privacy-first sessions, or work that does not fit camera-based check-ins.",
      "The camera stays off. Instead, it looks at the apps, websites, and idle time on your computer to estimate "
      "whether "
      "the session stayed on track.",
      "Using Lanternmoss without camera check-ins while still getting a session recap from computer activity.",
      "Choose one of the camera modes if you want stronger accountability around staying present or keeping your "
      "phone away.",
  };
  switch (mode) {
    case FocusSessionMode::screenFocus:
      return screenFocus;
    case FocusSessionMode::mixedStudy:
      return mixedStudy;
    case FocusSessionMode::strictAccountability:
      return strictAccountability;
    case FocusSessionMode::cameraLess:
      return cameraLess;
  }
  return screenFocus;
}

std::string firstTapExplainerKey(FocusSessionMode mode) {
  return "focus_session_mode_first_tap_explainer_seen_" + std::string(rawValue(mode));
}

std::optional<std::string> validationMessage(RuleKind kind, std::string_view matchValue) {
  // Blank means Unicode white space and new lines only (no-break and ideographic spaces too);
  // a byte that is not valid UTF-8 counts as content.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(matchValue.data());
  const auto length = static_cast<std::int32_t>(matchValue.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) return std::nullopt;
  }
  switch (kind) {
    case RuleKind::domain:
      return "Enter a website before saving.";
    case RuleKind::bundleID:
      return "Enter an app before saving.";
    case RuleKind::appFamily:
      return "Enter an app group before saving.";
  }
  return std::nullopt;
}

std::optional<std::string_view> cameraBlockedCause(CameraPermissionState permission) {
  switch (permission) {
    case CameraPermissionState::denied:
      return "Camera access is denied";
    case CameraPermissionState::restricted:
      return "Camera access is restricted on this computer";
    case CameraPermissionState::unavailable:
      return "No camera is available on this computer";
    case CameraPermissionState::notDetermined:
    case CameraPermissionState::authorized:
      break;
  }
  return std::nullopt;
}

}  // namespace lanternmoss
