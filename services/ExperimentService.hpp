#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "services/ExperimentDefinition.hpp"

namespace lanternmoss {

// Decides which variant of an experiment a person sees and reports, once per process
// for each experiment, variant and surface, that it was shown. Main thread only; the
// closures are called synchronously.
class ExperimentService {
 public:
  struct Closures {
    // Whether the analytics client may send now.
    std::function<bool()> isTelemetryEnabled;
    // The assignment for a key (the coordinator's reads the feature flag).
    std::function<ExperimentAssignment(ExperimentKey)> assignmentLoader;
    // The text of a field for a variant (the coordinator's asks its copy-bundle store).
    std::function<std::string(ExperimentKey, ExperimentVariant, AppCopyField)> copyStringLoader;
    // Reports that an assignment was shown on a surface.
    std::function<void(const ExperimentAssignment&, std::string_view surfaceID)> exposureTracker;
    // Asks the analytics client to load its flags again after a consent change.
    std::function<void()> flagReloader;
  };

  // `experimentsEnabled` is the telemetry policy's experiments switch.
  ExperimentService(bool experimentsEnabled, Closures closures);

  // The assignment for the key. When experiments and telemetry are on it also reports an
  // exposure on the surface (the given one when it is one of the experiment's surfaces,
  // else its default), unless that was already reported in this process; forceExposure
  // reports it again.
  ExperimentAssignment resolveAssignment(ExperimentKey key, std::optional<std::string_view> surfaceID = std::nullopt,
                                         bool forceExposure = false);

  // The text a screen shows for a field, by the same rule but without reporting anything.
  std::string copyString(ExperimentKey key, AppCopyField field) const;

  bool experimentsEnabled() const { return experimentsEnabled_; }
  const Closures& closures() const { return closures_; }
  // "key:variant:surface" of every exposure reported in this process.
  const std::set<std::string, std::less<>>& exposedAssignments() const { return exposedAssignments_; }

 private:
  bool experimentsEnabled_;
  Closures closures_;
  std::set<std::string, std::less<>> exposedAssignments_;
};

}  // namespace lanternmoss
