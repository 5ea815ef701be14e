#pragma once

// The experiment vocabulary: which interface texts take part in experiments, the variants
// each experiment may show, the surfaces it is reported on, and the built-in wording.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/RawValue.hpp"

namespace lanternmoss {

enum class ExperimentKey { browserSetupCopyV1, sessionStartCopyV1 };
enum class ExperimentVariant { control, outcomeFramed, privacyFirst };
enum class AppCopyField {
  browserSetupBannerDetail,
  sessionStartPromptTitle,
  sessionStartPromptHeadline,
  sessionStartPromptDetail,
};
enum class ExperimentAssignmentSource { controlFallback, experimentsDisabled, postHogFlag, telemetryDisabled };

template <>
struct RawValues<ExperimentKey> {
  static constexpr std::string_view typeName = "ExperimentKey";
  static constexpr std::array table{rawCase(ExperimentKey::browserSetupCopyV1, "browser_setup_copy_v1"),
                                    rawCase(ExperimentKey::sessionStartCopyV1, "session_start_copy_v1")};
};

template <>
struct RawValues<ExperimentVariant> {
  static constexpr std::string_view typeName = "ExperimentVariant";
  static constexpr std::array table{rawCase(ExperimentVariant::control, "control"),
                                    rawCase(ExperimentVariant::outcomeFramed, "outcome_framed"),
                                    rawCase(ExperimentVariant::privacyFirst, "privacy_first")};
};

template <>
struct RawValues<AppCopyField> {
  static constexpr std::string_view typeName = "AppCopyField";
  static constexpr std::array table{rawCase(AppCopyField::browserSetupBannerDetail, "browser_setup_banner_detail"),
                                    rawCase(AppCopyField::sessionStartPromptTitle, "session_start_prompt_title"),
                                    rawCase(AppCopyField::sessionStartPromptHeadline, "session_start_prompt_headline"),
                                    rawCase(AppCopyField::sessionStartPromptDetail, "session_start_prompt_detail")};
};

template <>
struct RawValues<ExperimentAssignmentSource> {
  static constexpr std::string_view typeName = "ExperimentAssignmentSource";
  static constexpr std::array table{rawCase(ExperimentAssignmentSource::controlFallback, "control_fallback"),
                                    rawCase(ExperimentAssignmentSource::experimentsDisabled, "experiments_disabled"),
                                    rawCase(ExperimentAssignmentSource::postHogFlag, "posthog_flag"),
                                    rawCase(ExperimentAssignmentSource::telemetryDisabled, "telemetry_disabled")};
};

// Which variant a person sees for one experiment, and why.
struct ExperimentAssignment {
  ExperimentKey key = ExperimentKey::browserSetupCopyV1;
  ExperimentVariant variant = ExperimentVariant::control;
  ExperimentAssignmentSource source = ExperimentAssignmentSource::controlFallback;

  bool operator==(const ExperimentAssignment&) const = default;
};

struct ExperimentDefinition {
  ExperimentKey key;
  // The surface an exposure is reported on when the caller names none of surfaceIDs.
  std::string_view defaultSurfaceID;
  // The variants a feature flag may select and a copy bundle may carry texts for.
  std::vector<ExperimentVariant> variants;
  std::vector<std::string_view> surfaceIDs;
  // The texts that belong to this experiment; each field belongs to exactly one.
  std::vector<AppCopyField> fields;

  bool allowsVariant(ExperimentVariant variant) const;
  bool ownsField(AppCopyField field) const;
  bool hasSurface(std::string_view surfaceID) const;
};

const ExperimentDefinition& experimentDefinition(ExperimentKey key);

// The built-in wording of a field for a variant; a variant without wording of its own
// reads the control text.
std::string_view builtInCopyString(ExperimentKey key, ExperimentVariant variant, AppCopyField field);

// The assignment that an analytics feature flag gives: its variant when the flag names one
// of the experiment's variants, control otherwise, and control with telemetryDisabled when
// the analytics client may not send (not set up or not enabled).
ExperimentAssignment experimentAssignmentFromFlag(ExperimentKey key, bool analyticsEnabled,
                                                  std::optional<std::string_view> flagVariant);

}  // namespace lanternmoss
