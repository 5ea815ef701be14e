#pragma once

#include <QVariantMap>
#include <optional>

#include "platform/ActiveWindowSource.hpp"

namespace lanternmoss {

// Where GNOME Shell stands with an extension, as its org.gnome.Shell.Extensions interface
// tells it (GetExtensionInfo and ExtensionStateChanged: the extension's metadata with its
// "state", a number).
enum class ShellExtensionState {
  unknownToShell,  // the Shell has not read it: not installed, or installed since its login
  active,
  inactive,   // read and not enabled (or being disabled)
  failed,     // the Shell reports an error in it
  outOfDate,  // not made for this Shell's version, so not loaded
  changing,   // being enabled or downloaded
};

// None when the info does not follow the interface (a state of another type).
std::optional<ShellExtensionState> shellExtensionStateOf(const QVariantMap& info);

// What the user does next, from what the Shell says (none: the Shell has not answered),
// whether the extension's files are where the Shell reads them, and whether the extension the
// Shell runs answers as the one of this program does.
TrustStep shellExtensionStep(std::optional<ShellExtensionState> state, bool installed, bool answers);

}  // namespace lanternmoss
