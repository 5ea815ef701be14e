#include "platform/BundleInfo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // Non-blocking, so that a pipe put in the file's place cannot stall the lookup.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    return ignore(std::string("it cannot be opened (") + std::strerror(errno) + ")");
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0)
    return ignore(std::string("it cannot be inspected (") + std::strerror(errno) + ")");
  if (!S_ISREG(status.st_mode)) return ignore("it is not a regular file");
  const std::string tooLarge = "it is larger than " + std::to_string(BundleInfo::maximumFileSize) + " bytes";
  if (static_cast<std::uint64_t>(status.st_size) > BundleInfo::maximumFileSize) return ignore(tooLarge);
  const BoundedRead read = readAtMost(fd.get(), BundleInfo::maximumFileSize);
  if (read.error != 0) return ignore(std::string("it cannot be read (") + std::strerror(read.error) + ")");
  if (read.tooLarge) return ignore(tooLarge);

  LoadedFile loaded;
  try {
    loaded.object = parseJson(read.bytes);
  } catch (const JsonError&) {
    return ignore("it is not valid JSON");
  }
  if (!loaded.object.is_object()) return ignore("it does not hold a JSON object");
  loaded.privateToUser = status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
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
