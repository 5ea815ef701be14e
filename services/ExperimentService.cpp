#include "services/ExperimentService.hpp"

namespace lanternmoss {

ExperimentService::ExperimentService(bool experimentsEnabled, Closures closures)
    : experimentsEnabled_(experimentsEnabled), closures_(std::move(closures)) {}

ExperimentAssignment ExperimentService::resolveAssignment(ExperimentKey key, std::optional<std::string_view> surfaceID,
                                                          bool forceExposure) {
  if (!experimentsEnabled_) return {key, ExperimentVariant::control, ExperimentAssignmentSource::experimentsDisabled};
  const ExperimentAssignment assignment =
      closures_.isTelemetryEnabled()
          ? closures_.assignmentLoader(key)
          : ExperimentAssignment{key, ExperimentVariant::control, ExperimentAssignmentSource::telemetryDisabled};
  // Asked again: loading the flag may have found the client switched off meanwhile.
  if (!closures_.isTelemetryEnabled()) return assignment;

  const ExperimentDefinition& definition = experimentDefinition(key);
  const std::string_view surface =
      surfaceID && definition.hasSurface(*surfaceID) ? *surfaceID : definition.defaultSurfaceID;
  std::string exposureKey =
      std::string(rawValue(key)) + ":" + std::string(rawValue(assignment.variant)) + ":" + std::string(surface);
  const bool isNew = exposedAssignments_.insert(std::move(exposureKey)).second;
  if (!isNew && !forceExposure) return assignment;
  closures_.exposureTracker(assignment, surface);
  return assignment;
}

std::string ExperimentService::copyString(ExperimentKey key, AppCopyField field) const {
  const ExperimentVariant variant = experimentsEnabled_ && closures_.isTelemetryEnabled()
                                        ? closures_.assignmentLoader(key).variant
                                        : ExperimentVariant::control;
  return closures_.copyStringLoader(key, variant, field);
}

}  // namespace lanternmoss
