#include "services/ExperimentDefinition.hpp"

#include <algorithm>

namespace lanternmoss {
namespace {

template <class T, class V>
bool contains(const std::vector<T>& values, const V& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

bool ExperimentDefinition::allowsVariant(ExperimentVariant variant) const { return contains(variants, variant); }
bool ExperimentDefinition::ownsField(AppCopyField field) const { return contains(fields, field); }
bool ExperimentDefinition::hasSurface(std::string_view surfaceID) const { return contains(surfaceIDs, surfaceID); }

const ExperimentDefinition& experimentDefinition(ExperimentKey key) {
  static const ExperimentDefinition browserSetup{
      .key = ExperimentKey::browserSetupCopyV1,
      .defaultSurfaceID = "browser_setup",
      .variants = {ExperimentVariant::control, ExperimentVariant::privacyFirst},
      .surfaceIDs = {"browser_setup", "launch_onboarding", "settings"},
      .fields = {AppCopyField::browserSetupBannerDetail},
  };
  static const ExperimentDefinition sessionStart{
      .key = ExperimentKey::sessionStartCopyV1,
      .defaultSurfaceID = "session_start_prompt",
      .variants = {ExperimentVariant::control, ExperimentVariant::outcomeFramed},
      .surfaceIDs = {"session_start_prompt"},
      .fields = {AppCopyField::sessionStartPromptTitle, AppCopyField::sessionStartPromptHeadline,
                 AppCopyField::sessionStartPromptDetail},
  };
  return key == ExperimentKey::browserSetupCopyV1 ? browserSetup : sessionStart;
}

std::string_view builtInCopyString(ExperimentKey key, ExperimentVariant variant, AppCopyField field) {
  if (key == ExperimentKey::browserSetupCopyV1) {
    if (variant == ExperimentVariant::privacyFirst)
      return "Browser setup is optional. Google Chrome only sends active-domain updates from the frontmost browser "
             "page during a running session, and those updates stay local so Lanternmoss can classify browser "
             "activity without sending full history off this computer.";
    return "Lanternmoss works without browser extensions, but browser activity becomes much more accurate once Google "
           "Chrome can send active-domain updates from the frontmost browser page during a running session.";
  }
  const bool outcomeFramed = variant == ExperimentVariant::outcomeFramed;
  switch (field) {
    case AppCopyField::sessionStartPromptHeadline:
      return outcomeFramed ? "What outcome should this session support?" : "What should this session be called?";
    case AppCopyField::sessionStartPromptDetail:
      return outcomeFramed ? "Optional. Leave it blank to use Study, or enter a short label for the task or result you "
                             "want this session to move forward."
                           : "Optional. Leave it blank to use Study, or enter a short label you will recognize later.";
    case AppCopyField::sessionStartPromptTitle:
    case AppCopyField::browserSetupBannerDetail:
      break;
  }
  return outcomeFramed ? "Start a Focus Session" : "Start Focus Session";
}

ExperimentAssignment experimentAssignmentFromFlag(ExperimentKey key, bool analyticsEnabled,
                                                  std::optional<std::string_view> flagVariant) {
  if (!analyticsEnabled) return {key, ExperimentVariant::control, ExperimentAssignmentSource::telemetryDisabled};
  if (flagVariant) {
    const auto variant = fromRawValue<ExperimentVariant>(*flagVariant);
    if (variant && experimentDefinition(key).allowsVariant(*variant))
      return {key, *variant, ExperimentAssignmentSource::postHogFlag};
  }
  return {key, ExperimentVariant::control, ExperimentAssignmentSource::controlFallback};
}

}  // namespace lanternmoss
