#pragma once

// What the privacy screen shows, computed from the coordinator on every redraw: the seven
// status cards of the grid, which setup sections appear (Accessibility while the active
// window's trust is missing, the camera while access is not authorized) with the camera's
// sentence and buttons, the Chrome button's title, and the privacy policy's address when one
// is configured. The explanatory texts are fixed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Vocabularies.hpp"
#include "platform/ActiveWindowSource.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/Configuration.hpp"

namespace lanternmoss {

class SessionView;

struct PrivacyStatusCardPresentation {
  std::string title{};
  std::string status{};
  std::string detail{};
  std::string symbol{};

  bool operator==(const PrivacyStatusCardPresentation&) const = default;
};

struct CameraSetupPresentation {
  std::string sentence{};
  std::string primaryTitle{};
  // "Check Camera Access Again", for denied and restricted access only.
  bool showsCheckAgain = false;

  bool operator==(const CameraSetupPresentation&) const = default;

  // None while access is authorized: the section is not shown. A refused camera's button opens
  // the settings where `opensSettings`, else shows the steps that give access.
  static std::optional<CameraSetupPresentation> of(CameraPermissionState state, bool opensSettings);
};

struct PrivacyTextCard {
  std::string title{};
  std::string subtitle{};
  std::vector<std::string> lines{};

  bool operator==(const PrivacyTextCard&) const = default;
};

struct PrivacyPresentation {
  static constexpr int statusColumnMinimumWidth = 220;
  static constexpr int statusGridSpacing = 16;
  static constexpr std::string_view exportTitle = "Export JSON Archive";
  static constexpr std::string_view openPolicyTitle = "Open Privacy Policy";
  static constexpr std::string_view openBrowserSetupTitle = "Open Browser Setup";
  static constexpr std::string_view openAccessibilityTitle = "Check Window Titles Again";
  // On GNOME Shell there is no settings page to open: the button looks for the extension again.
  static constexpr std::string_view checkGnomeShellExtensionTitle = "Check Again";
  static constexpr std::string_view checkCameraAgainTitle = "Check Camera Access Again";
  static constexpr std::string_view browserSetupSurfaceID = "privacy";
  static constexpr std::string_view privacyPolicyKey = "PRIVACY_POLICY_URL";

  // Computer activity, camera, attention checks, notifications, Safari, Chrome, telemetry.
  std::vector<PrivacyStatusCardPresentation> cards{};
  bool showsAccessibilitySetup = false;
  // What the section says while it shows: what this desktop asks of the user.
  PrivacyTextCard accessibilitySetupCard{};
  std::string accessibilitySetupButton{};
  std::optional<CameraSetupPresentation> cameraSetup{};
  std::string chromeButtonTitle{};
  std::optional<std::string> privacyPolicyURL{};

  bool operator==(const PrivacyPresentation&) const = default;

  static PrivacyPresentation make(const SessionView& coordinator);
  static std::vector<PrivacyStatusCardPresentation> statusCards(const SessionView& coordinator);
  // PRIVACY_POLICY_URL when it is a valid http(s) address; looked up on every call.
  static std::optional<std::string> privacyPolicyURLOf(const BundleInfo& bundle, const Environment& environment);

  static const PrivacyTextCard& trustModel();
  static const PrivacyTextCard& guarantees();
  static const PrivacyTextCard& policy();
  static const PrivacyTextCard& browserSetup();
  // The card and its button's title for what this desktop asks of the user.
  static PrivacyTextCard accessibilitySetup(const TrustRemedy& remedy);
  static std::string_view accessibilitySetupButtonTitle(const TrustRemedy& remedy);
  // Title, subtitle and the first line; the state's sentence follows.
  static const PrivacyTextCard& cameraSetupCard();
};

}  // namespace lanternmoss
