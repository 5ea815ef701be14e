#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/BundleInfo.hpp"
#include "platform/Clock.hpp"
#include "platform/Configuration.hpp"
#include "services/AppCopyBundle.hpp"

namespace lanternmoss {

// The name of the kept copy bundle inside the copy-bundle folder.
inline constexpr std::string_view kAppCopyBundleFileName = "app-copy-bundle.json";

// Where the fetcher keeps the bundle and the store reads it: the file in the copy-bundle
// folder of the support folder (the folder is created when missing).
std::filesystem::path defaultAppCopyBundleFile();

// The override texts of the kept copy bundle. The file is verified again at every load,
// so a bundle that has expired, or whose key is no longer configured, stops counting
// without any download. Main thread only; the fetcher shares nothing with it but the
// file, which it replaces atomically.
class AppCopyBundleStore {
 public:
  // The largest file read; anything larger is not a bundle this system wrote.
  static constexpr std::size_t maximumFileSize = 1024 * 1024;

  // `environment` is the process environment the key lookup reads first; `clock` must
  // outlive the store. Loads the file at once.
  AppCopyBundleStore(BundleInfo bundle, Environment environment, std::filesystem::path bundleFile, const Clock& clock);

  // Reads and verifies the file again and replaces the overrides, the version and the
  // load error: no file gives no overrides and no error; a failing file gives no
  // overrides and the reason (malformedEnvelope for an unreadable file).
  void reload();

  const CopyOverrides& overrides() const { return overrides_; }
  const std::optional<std::string>& activeBundleVersion() const { return activeBundleVersion_; }
  const std::optional<AppCopyBundleLoadError>& lastLoadError() const { return lastLoadError_; }
  const std::filesystem::path& bundleFile() const { return bundleFile_; }

  // The text of a field: the store's override for key, variant and field when it has
  // one, else the built-in wording.
  static std::string copyString(ExperimentKey key, ExperimentVariant variant, AppCopyField field,
                                const AppCopyBundleStore* store = nullptr);

 private:
  BundleInfo bundle_;
  Environment environment_;
  std::filesystem::path bundleFile_;
  const Clock& clock_;
  CopyOverrides overrides_;
  std::optional<std::string> activeBundleVersion_;
  std::optional<AppCopyBundleLoadError> lastLoadError_;
};

}  // namespace lanternmoss
