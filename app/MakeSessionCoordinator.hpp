#pragma once

// Where the application builds its one coordinator: every real implementation put into the
// dependencies value. Call it once, on the main thread, after the application object
// (QCoreApplication or its subclasses) exists.

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "coordinator/SessionCoordinator.hpp"

namespace lanternmoss {

inline constexpr std::string_view kLaunchErrorTitle = "Lanternmoss Could Not Start";

// What the window and the menu-bar panel show when no coordinator could be built.
struct LaunchError {
  std::string title{kLaunchErrorTitle};
  std::string description;

  bool operator==(const LaunchError&) const = default;
};

LaunchError launchErrorFor(const std::exception& error);

// The support folder's database, the process's configuration and telemetry policy, the
// desktop's real sources, the launch context of the first two arguments and the shell's
// file panels. Throws whatever the coordinator's construction throws, unchanged; then nothing
// is left running.
// afterFirstFrame: see SessionCoordinatorDependencies (the application's main window).
std::shared_ptr<SessionCoordinator> makeSessionCoordinator(
    bool launchedAsLoginItem, std::vector<std::string> pendingExternalURLs,
    std::shared_ptr<FileDialogs> fileDialogs = nullptr,
    std::function<void(std::function<void()>)> afterFirstFrame = nullptr);

// What makeSessionCoordinator builds the coordinator from, for a program that puts one part
// in another's place (the tests' programs play a video file as the camera).
SessionCoordinatorDependencies applicationDependencies(bool launchedAsLoginItem,
                                                       std::vector<std::string> pendingExternalURLs,
                                                       std::shared_ptr<FileDialogs> fileDialogs = nullptr);

}  // namespace lanternmoss
