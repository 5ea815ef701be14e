#pragma once

// The texts the screens show for the vocabularies' cases: state labels, the session-mode
// explainer and the rule editor's validation message.

#include <optional>
#include <string>
#include <string_view>

#include "model/Vocabularies.hpp"

namespace lanternmoss {

// The label of a state without one of the special reasons: "Focused", "Neutral", ...
std::string_view displayLabel(SessionState state);

// The label shown for a state with its reason: "camera_warmup" shows "Setup", the two
// attention-required reasons show "Attention Required", whatever the state.
std::string stateDisplayLabel(std::string_view reason, SessionState state);

// The mode's title: "Screen Focus", "Mixed Study", "Strict Accountability", "Camera-less".
std::string_view displayTitle(FocusSessionMode mode);

// The five texts of the mode explainer sheet.
struct SessionModeExplainerContent {
  std::string summary{};
  std::string bestWhen{};
  std::string paysAttentionTo{};
  std::string whatIsOkay{};
  std::string pickAnotherModeIf{};
};

const SessionModeExplainerContent& explainerContent(FocusSessionMode mode);

// User-defaults key of the boolean that records that the mode explained itself on its first tap.
std::string firstTapExplainerKey(FocusSessionMode mode);

// The message shown instead of saving a rule whose match value is blank; none otherwise.
std::optional<std::string> validationMessage(RuleKind kind, std::string_view matchValue);

// Why a camera that is off cannot be turned on, as the start of a sentence: "Camera access is
// denied", "Camera access is restricted on this Mac" or "No camera is available on this Mac";
// none while access is given or not yet asked for.
std::optional<std::string_view> cameraBlockedCause(CameraPermissionState permission);

}  // namespace lanternmoss
