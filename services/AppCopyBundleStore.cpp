#include "services/AppCopyBundleStore.hpp"

#include <fstream>
#include <system_error>

#include "services/SupportDirectories.hpp"

namespace lanternmoss {
namespace {

// The whole file, or none when it cannot be read or is larger than `limit`.
std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t limit) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
    if (bytes.size() > limit) return std::nullopt;
  }
  if (file.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::filesystem::path defaultAppCopyBundleFile() { return copyBundleDirectory() / kAppCopyBundleFileName; }

AppCopyBundleStore::AppCopyBundleStore(BundleInfo bundle, Environment environment, std::filesystem::path bundleFile,
                                       const Clock& clock)
    : bundle_(std::move(bundle)),
      environment_(std::move(environment)),
      bundleFile_(std::move(bundleFile)),
      clock_(clock) {
  reload();
}

void AppCopyBundleStore::reload() {
  overrides_.clear();
  activeBundleVersion_.reset();
  lastLoadError_.reset();
  std::error_code error;
  // A dangling link or an entry of another kind still "exists": it is a file that fails.
  if (!std::filesystem::exists(std::filesystem::symlink_status(bundleFile_, error))) return;
  try {
    const auto bytes = readFile(bundleFile_, maximumFileSize);
    if (!bytes) throw AppCopyBundleLoadError(AppCopyBundleLoadError::Reason::malformedEnvelope);
    const AppCopyBundlePayload payload = verifyCopyBundle(*bytes, bundle_, environment_, clock_.now());
    overrides_ = buildCopyOverrides(payload);
    activeBundleVersion_ = payload.bundleVersion;
  } catch (const AppCopyBundleLoadError& failure) {
    lastLoadError_ = failure;
  } catch (const std::exception&) {
    // A key of the wrong length, or anything else that is not a bundle's own fault.
    lastLoadError_ = AppCopyBundleLoadError(AppCopyBundleLoadError::Reason::malformedEnvelope);
  }
}

std::string AppCopyBundleStore::copyString(ExperimentKey key, ExperimentVariant variant, AppCopyField field,
                                           const AppCopyBundleStore* store) {
  if (store != nullptr) {
    if (const auto byKey = store->overrides_.find(key); byKey != store->overrides_.end())
      if (const auto byVariant = byKey->second.find(variant); byVariant != byKey->second.end())
        if (const auto text = byVariant->second.find(field); text != byVariant->second.end()) return text->second;
  }
  return std::string(builtInCopyString(key, variant, field));
}

}  // namespace lanternmoss
