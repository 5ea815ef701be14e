#include "platform/BundleInfo.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

bool othersMayWrite(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0; }

// Why someone other than the file's owners could have written the file or put it where it
// is; none when no one could. The folder of the name and, through a link, of the file itself
// count, since whoever may write a folder may replace what is in it.
std::optional<std::string> foreignHand(const std::filesystem::path& path, const RegularFileRead& read,
                                       const ConfigurationOwners& owners) {
  const bool installed = std::find(owners.installed.begin(), owners.installed.end(), path) != owners.installed.end();
  if (read.owner != owners.user && !(installed && read.owner == 0)) return "it belongs to another user";
  if (othersMayWrite(read.mode)) return "other users may change it";
  std::vector<std::filesystem::path> folders{path.has_parent_path() ? path.parent_path() : "."};
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  if (!error && target.parent_path() != folders.front()) folders.push_back(target.parent_path());
  for (const std::filesystem::path& folder : folders) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
      return "its folder " + folder.string() + " cannot be inspected (" + std::strerror(errno) + ")";
    if ((status.st_uid != owners.user && status.st_uid != 0) || othersMayWrite(status.st_mode))
      return "other users may change its folder " + folder.string();
  }
  return std::nullopt;
}

struct LoadedFile {
  Json object = Json::object();
  bool privateToUser = false;
};

// The file's object, or none when it is missing or unusable (the reason goes to `warn`).
template <class Warn>
std::optional<LoadedFile> load(const std::filesystem::path& path, const ConfigurationOwners& owners, const Warn& warn) {
  const auto ignore = [&](const std::string& reason) -> std::optional<LoadedFile> {
    warn("Ignored the configuration file " + path.string() + ": " + reason);
    return std::nullopt;
  };
  const RegularFileRead read = readRegularFile(path, BundleInfo::maximumFileSize);
  if (read.outcome == RegularFileRead::Outcome::missing) return std::nullopt;
  if (read.outcome != RegularFileRead::Outcome::read) return ignore(read.problem);
  if (const auto problem = foreignHand(path, read, owners)) return ignore(*problem);

  LoadedFile loaded;
  try {
    loaded.object = parseJson(read.bytes);
  } catch (const JsonError&) {
    return ignore("it is not valid JSON");
  }
  if (!loaded.object.is_object()) return ignore("it does not hold a JSON object");
  loaded.privateToUser = read.owner == owners.user && (read.mode & 077) == 0;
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

ConfigurationOwners ConfigurationOwners::currentUser() { return {::geteuid(), {}}; }

BundleInfo BundleInfo::standard() {
  ConfigurationOwners owners = ConfigurationOwners::currentUser();
  std::vector<std::filesystem::path> files = standardFiles();
  if (const auto folder = programFolder(); !folder.empty()) owners.installed.push_back(folder / "Info.json");
  return BundleInfo(std::move(files), Logger(kLogSubsystem, "Configuration"), std::move(owners));
}

BundleInfo::BundleInfo(std::vector<std::filesystem::path> files, Logger logger, ConfigurationOwners owners)
    : files_(std::move(files)),
      logger_(std::move(logger)),
      owners_(std::move(owners)),
      warnings_(std::make_shared<Warnings>()) {}

std::vector<BundleValue> BundleInfo::values(std::string_view key) const {
  std::vector<BundleValue> found;
  const auto warn = [this](const std::string& message) { warnOnce(message); };
  for (const auto& file : files_) {
    const auto loaded = load(file, owners_, warn);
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
