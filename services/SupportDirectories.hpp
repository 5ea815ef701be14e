#pragma once

// The one folder that holds the database, the automation feed and the copy-bundle cache.
// Each call resolves it afresh; creating a folder may fail silently, in which case the
// path is returned all the same and the first write into it fails.

#include <filesystem>
#include <optional>

namespace lanternmoss {

// "Lanternmoss" in $XDG_DATA_HOME (~/.local/share), created (private to the user) when
// missing. Without a home folder, "Lanternmoss" in the temporary folder.
std::filesystem::path applicationSupportDirectory();

// The same under the given data folder; with none, the temporary-folder fallback. There
// the folder is used only when it is this user's own and closed to others; another
// user's folder of that name is passed over for a fresh private one.
std::filesystem::path applicationSupportDirectoryIn(const std::optional<std::filesystem::path>& dataHome);

// "AutomationFeed/v1" in the support folder; not created here.
std::filesystem::path automationFeedDirectory();

// "Optimizer/CopyBundles" in the support folder, created when missing.
std::filesystem::path copyBundleDirectory();

}  // namespace lanternmoss
