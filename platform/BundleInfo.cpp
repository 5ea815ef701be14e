#include "platform/BundleInfo.hpp"

#include <unistd.h>

#include <mutex>
#include <set>

#include "platform/FileDescriptor.hpp"
#include "platform/XdgDirectories.hpp"

namespace lanternmoss {

struct BundleInfo::Warnings {
  std::mutex mutex;
  std::set<std::string> given;
};

namespace {

struct LoadedFile {
  Json object = Json::object();
  bool privateToUser = false;
};

// The file's object, or none when it is missing or unusable (the reason goes to `warn`).
template <class Warn>
std::optional<LoadedFile> load(const std::filesystem::path& path, const Warn& warn) {
  const auto ignore = [&](const std::string& reason) -> std::optional<LoadedFile> {
    warn("Ignored the configuration file " + path.string() + ": " + reason);
    return std::nullopt;
  };
  const RegularFileRead read = readRegularFile(path, BundleInfo::maximumFileSize);
  if (read.outcome == RegularFileRead::Outcome::missing) return std::nullopt;
  if (read.outcome != RegularFileRead::Outcome::read) return ignore(read.problem);

  LoadedFile loaded;
  try {
    loaded.object = parseJson(read.bytes);
  } catch (const JsonError&) {
    return ignore("it is not valid JSON");
  }
  if (!loaded.object.is_object()) return ignore("it does not hold a JSON object");
  loaded.privateToUser = read.owner == ::geteuid() && (read.mode & 077) == 0;
  return loaded;
}

}  // namespace

std::filesystem::path BundleInfo::programFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path();
}

std::vector<std::filesystem::path> BundleInfo::standardFiles() {
  std::vector<std::filesystem::path> files;
  if (const auto folder = programFolder(); !folder.empty()) files.push_back(folder / "Info.json");
  try {
    files.push_back(xdgConfigHome() / "lanternmoss" / "config.json");
  } catch (const XdgDirectoryError&) {
    // Without a home folder there is no user configuration; the program's own still counts.
  }
  return files;
}

BundleInfo BundleInfo::standard() { return BundleInfo(standardFiles()); }

BundleInfo::BundleInfo(std::vector<std::filesystem::path> files, Logger logger)
    : files_(std::move(files)), logger_(std::move(logger)), warnings_(std::make_shared<Warnings>()) {}

std::vector<BundleValue> BundleInfo::values(std::string_view key) const {
  std::vector<BundleValue> found;
  const auto warn = [this](const std::string& message) { warnOnce(message); };
  for (const auto& file : files_) {
    const auto loaded = load(file, warn);
    if (!loaded) continue;
    const auto it = loaded->object.find(std::string(key));
    if (it == loaded->object.end()) continue;
    found.push_back({*it, file, loaded->privateToUser});
  }
  return found;
}

void BundleInfo::warnOnce(const std::string& message) const {
  {
    const std::lock_guard lock(warnings_->mutex);
    if (!warnings_->given.insert(message).second) return;
  }
  logger_.error(message);
}

}  // namespace lanternmoss
