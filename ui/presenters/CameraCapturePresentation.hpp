#pragma once

// The "Camera Capture" card: the access status, the one action that fits the permission (with
// a second one to look again after a refusal), and the capture quality as far as the default
// camera offers it. The offered qualities are probed by the caller, not here.

#include <string>
#include <string_view>
#include <vector>

#include "model/Vocabularies.hpp"
#include "ui/presenters/SettingsChoice.hpp"

namespace lanternmoss {

class SessionView;

struct CameraCapturePresentation {
  static constexpr std::string_view accessLabel = "Access";
  static constexpr std::string_view qualityLabel = "Camera Quality";
  static constexpr std::string_view recheckTitle = "Check Camera Access Again";
  // The action on a refused camera where no settings program has a camera page: it shows the
  // steps that give access.
  static constexpr std::string_view accessStepsTitle = "Show Camera Access Steps";
  static constexpr std::string_view noQuality = "Unavailable";
  static constexpr std::string_view changesApply = "Changes apply the next time the camera starts.";

  std::string accessValue{};
  // The buttons and their explanation, shown until the camera is authorized.
  bool showsAccessBlock = false;
  std::string primaryButtonTitle{};
  bool showsRecheckButton = false;
  std::string accessExplanation{};
  // A picker when two qualities are offered; otherwise the one offered, or "Unavailable".
  std::vector<SettingsChoice<CameraCaptureQuality>> qualityChoices{};
  CameraCaptureQuality quality = CameraCaptureQuality::hd720p;
  std::string qualityValue{};
  std::string qualityText{};
  bool showsChangesApply = false;

  bool operator==(const CameraCapturePresentation&) const = default;
  bool showsQualityPicker() const { return qualityChoices.size() >= 2; }

  // `supported`: what the default camera offers, in declared order.
  static CameraCapturePresentation make(const SessionView& coordinator,
                                        const std::vector<CameraCaptureQuality>& supported);
};

}  // namespace lanternmoss
