#include "ui/presenters/ShellExtensionStep.hpp"

#include "platform/ActiveWindowSource.hpp"

namespace lanternmoss {

std::string shellExtensionStepSentence(const TrustRemedy& remedy) {
  const std::string enable = "gnome-extensions enable " + std::string(kGnomeShellExtensionUUID);
  const std::string shell = remedy.shellVersion.empty() ? "This GNOME Shell" : "GNOME Shell " + remedy.shellVersion;
  switch (remedy.step) {
    case TrustStep::desktopPermission:
      return {};
    case TrustStep::installShellExtension:
      return "Lanternmoss's GNOME Shell extension is not in ~/.local/share/gnome-shell/extensions: install Lanternmoss "
             "for your user as its README says, log out and back in, then run " +
             enable + ".";
    case TrustStep::logInForShellExtension:
      return "GNOME Shell reads extensions only at login and has not read Lanternmoss's yet: log out and back in, "
             "then run " +
             enable + ".";
    case TrustStep::enableShellExtension:
      return "Lanternmoss's GNOME Shell extension is installed but not enabled: run " + enable + ".";
    case TrustStep::shellExtensionOutOfDate:
      return shell +
             " marks Lanternmoss's extension as out of date and does not load it: this Lanternmoss does not know "
             "that version of GNOME Shell yet.";
    case TrustStep::shellExtensionFailed:
      return shell +
             " reports an error in Lanternmoss's extension and does not run it; journalctl --user -b shows the "
             "Shell's message.";
  }
  return {};
}

}  // namespace lanternmoss
