#include "platform/gnome/ShellExtensionState.hpp"

#include <cmath>
#include <limits>

#include "platform/qt/VariantFields.hpp"

namespace lanternmoss {

std::optional<ShellExtensionState> shellExtensionStateOf(const QVariantMap& info) {
  // The Shell answers an empty dictionary for an extension it does not know.
  if (info.isEmpty()) return ShellExtensionState::unknownToShell;
  std::optional<double> state;
  try {
    state = VariantFields(info).number("state");
  } catch (const VariantFieldError&) {
    return std::nullopt;
  }
  if (!state) return std::nullopt;
  // Anyone on the bus can send the signal: a number that is no whole number an int holds (NaN, an
  // infinity, a fraction, 1e300) is a state this program does not know.
  const bool whole = std::isfinite(*state) && std::trunc(*state) == *state &&
                     *state >= std::numeric_limits<int>::min() && *state <= std::numeric_limits<int>::max();
  // The Shell's numbers (ExtensionState in its extensionUtils.js), the same since GNOME 3.x;
  // 46 renamed ENABLED, DISABLED, DISABLING and ENABLING to ACTIVE, INACTIVE, DEACTIVATING and
  // ACTIVATING.
  switch (whole ? static_cast<int>(*state) : -1) {
    case 1:
      return ShellExtensionState::active;
    case 2:  // inactive
    case 6:  // initialized: read, never enabled
    case 7:  // deactivating
      return ShellExtensionState::inactive;
    case 3:
      return ShellExtensionState::failed;
    case 4:
      return ShellExtensionState::outOfDate;
    case 5:  // downloading
    case 8:  // activating
      return ShellExtensionState::changing;
    case 99:  // uninstalled
      return ShellExtensionState::unknownToShell;
    default:
      return ShellExtensionState::inactive;
  }
}

TrustStep shellExtensionStep(std::optional<ShellExtensionState> state, bool installed, bool answers) {
  if (!state) return installed ? TrustStep::enableShellExtension : TrustStep::installShellExtension;
  switch (*state) {
    case ShellExtensionState::unknownToShell:
      return installed ? TrustStep::logInForShellExtension : TrustStep::installShellExtension;
    case ShellExtensionState::active:
    case ShellExtensionState::changing:
      // Running, but not as this program's extension: the Shell keeps the copy it read at login
      // until the next one.
      return answers ? TrustStep::enableShellExtension : TrustStep::logInForShellExtension;
    case ShellExtensionState::inactive:
      return TrustStep::enableShellExtension;
    case ShellExtensionState::failed:
      return TrustStep::shellExtensionFailed;
    case ShellExtensionState::outOfDate:
      return TrustStep::shellExtensionOutOfDate;
  }
  return TrustStep::enableShellExtension;
}

}  // namespace lanternmoss
