#include "services/SupportDirectories.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/Logger.hpp"
#include "platform/PrivateFolder.hpp"
#include "platform/XdgDirectories.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

// Creates the folder when missing, the last level open to its owner only; a failure is left
// to the first write into it.
void createPrivateFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::create_directories(folder.parent_path(), ignored);
  ::mkdir(folder.c_str(), 0700);
}

fs::path temporaryFolder() {
  std::error_code error;
  fs::path folder = fs::temp_directory_path(error);
  return error ? fs::path("/tmp") : folder;
}

// One fresh private folder for the rest of the process, when the shared temporary folder
// holds someone else's "Lanternmoss".
fs::path freshPrivateFolder(const fs::path& temporary) {
  static std::mutex mutex;
  static fs::path made;
  const std::lock_guard lock(mutex);
  if (!made.empty()) return made;
  std::string pattern = (temporary / "Lanternmoss-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return made;
  made = pattern;
  Logger(kLogSubsystem, "Storage")
      .error(
          "The temporary folder's Lanternmoss folder belongs to another user or is open to others; "
          "a fresh private folder serves instead.");
  return made;
}

}  // namespace

fs::path applicationSupportDirectoryIn(const std::optional<fs::path>& dataHome) {
  if (dataHome) {
    const fs::path folder = *dataHome / "Lanternmoss";
    createPrivateFolder(folder);
    return folder;
  }
  const fs::path temporary = temporaryFolder();
  const fs::path folder = temporary / "Lanternmoss";
  createPrivateFolder(folder);
  // This user's own and closed to everyone else, not a symbolic link put in its place.
  if (checkPrivateFolder(folder)) return folder;
  if (fs::path fresh = freshPrivateFolder(temporary); !fresh.empty()) return fresh;
  return folder;
}

fs::path applicationSupportDirectory() {
  std::optional<fs::path> dataHome;
  try {
    dataHome = xdgDataHome();
  } catch (const XdgDirectoryError&) {
    // No home folder: the temporary folder stands in.
  }
  return applicationSupportDirectoryIn(dataHome);
}

fs::path automationFeedDirectory() { return applicationSupportDirectory() / "AutomationFeed" / "v1"; }

fs::path copyBundleDirectory() {
  const fs::path folder = applicationSupportDirectory() / "Optimizer" / "CopyBundles";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder;
}

}  // namespace lanternmoss
