#include "ui/presenters/TelemetrySettingsPresentation.hpp"

#include "coordinator/SessionView.hpp"
#include "services/TelemetryConfiguration.hpp"
#include "ui/presenters/SignalTexts.hpp"

namespace lanternmoss {

TelemetrySettingsPresentation TelemetrySettingsPresentation::make(const SessionView& coordinator) {
  TelemetrySettingsPresentation presentation;
  const TelemetryPolicy& policy = coordinator.telemetryPolicy();
  const TelemetryConfiguration& configuration = coordinator.telemetryConfiguration();
  presentation.toggleOn = coordinator.settings.telemetryEnabled.get();
  presentation.statusTitle = telemetryStatusTitle(coordinator);
  // The same rule as the status title's "Not Configured".
  presentation.available = policy.enablesAnyProvider() && configuration.isConfigured();
  presentation.providers = configuration.isConfigured() ? configuration.providerSummary() : policy.providerSummary();
  presentation.detail = telemetryStatusDetail(coordinator);
  return presentation;
}

}  // namespace lanternmoss
