#include "ui/presenters/LaunchPresentation.hpp"

#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {
constexpr const char* kCouldNotStart = "Lanternmoss Could Not Start";
}

LaunchStatusPresentation LaunchStatusPresentation::make(const ShellFacts& facts) {
  LaunchStatusPresentation view;
  view.isError = facts.launchError.has_value();
  view.message = facts.launchError.value_or("Starting Lanternmoss…");
  if (view.isError) view.errorTitle = kCouldNotStart;
  return view;
}

MenuBarLaunchPanelPresentation MenuBarLaunchPanelPresentation::make(const ShellFacts& facts) {
  MenuBarLaunchPanelPresentation panel;
  if (facts.isTestHost) {
    panel.message = "Running tests";
    panel.opensSupportFolder = false;
  } else {
    panel.isError = facts.launchError.has_value();
    panel.message = facts.launchError.value_or("The app is still initializing local services.");
  }
  if (panel.isError) {
    panel.subtitle = "Launch issue detected";
    panel.statusTitle = kCouldNotStart;
    panel.statusSymbolName = "exclamationmark.triangle.fill"_symbol;
    panel.statusTint = NamedColor::yellow;
  } else {
    panel.subtitle = "Starting local services";
    panel.statusTitle = "Starting Lanternmoss…";
    panel.statusSymbolName = "hourglass"_symbol;
    panel.statusTint = NamedColor::primary;
  }
  return panel;
}

}  // namespace lanternmoss
