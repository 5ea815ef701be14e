#include "platform/UserDefaults.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/Json.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/XdgDirectories.hpp"

namespace lanternmoss {
namespace {

struct Contents {
  Json values = Json::object();
  int readError = 0;  // set when the file exists but its bytes could not be read at all
};

Contents load(const std::filesystem::path& path) {
  Contents contents;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) contents.readError = errno;
    return contents;
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      contents.readError = errno;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  if (contents.readError != 0) return contents;
  try {
    Json parsed = parseJson(bytes);
    if (parsed.is_object()) contents.values = std::move(parsed);
  } catch (const JsonError&) {
    // A damaged file reads as empty; the next change replaces it.
  }
  return contents;
}

template <class Change>
void modify(const std::filesystem::path& path, Change change) {
  Contents contents = load(path);
  if (contents.readError != 0)
    throw UserDefaultsError("Could not read the settings file " + path.string() + " (" +
                            std::strerror(contents.readError) +
                            "); it was left unchanged so that nothing in it is lost");
  if (!change(contents.values)) return;
  try {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::string text = writeJson(contents.values, {.pretty = true, .sortKeys = true, .escapeSlashes = false});
    text.push_back('\n');
    writeFileAtomically(path, text, 0600);
  } catch (const std::filesystem::filesystem_error& error) {
    throw UserDefaultsError("Could not create the settings folder " + path.parent_path().string() + " (" +
                            error.code().message() + ")");
  } catch (const AtomicFileError& error) {
    throw UserDefaultsError(error.what());
  }
}

}  // namespace

std::filesystem::path FileUserDefaults::standardPath() {
  return xdgConfigHome() / "lanternmoss" / "user-defaults.json";
}

FileUserDefaults::FileUserDefaults(std::filesystem::path path) : path_(std::move(path)) {}

std::optional<bool> FileUserDefaults::boolValue(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const Json values = load(path_).values;
  const auto found = values.find(key);
  if (found == values.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

std::optional<std::string> FileUserDefaults::stringValue(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const Json values = load(path_).values;
  const auto found = values.find(key);
  if (found == values.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

void FileUserDefaults::setBool(const std::string& key, bool value) {
  std::lock_guard lock(mutex_);
  modify(path_, [&](Json& values) {
    values[key] = value;
    return true;
  });
}

void FileUserDefaults::setString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  modify(path_, [&](Json& values) {
    values[key] = value;
    return true;
  });
}

void FileUserDefaults::removeValue(const std::string& key) {
  std::lock_guard lock(mutex_);
  modify(path_, [&](Json& values) { return values.erase(key) > 0; });
}

}  // namespace lanternmoss
