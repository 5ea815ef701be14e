#include "platform/UserDefaults.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "model/Json.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/XdgDirectories.hpp"

namespace lanternmoss {
namespace {

struct Contents {
  Json values = Json::object();
  // Why the file could not be read at all (a missing one reads as empty): changes leave it alone.
  std::optional<std::string> unreadable;
  // Why what was read is not a settings object: the next change moves the file aside first.
  std::optional<std::string> damaged;
};

Contents load(const std::filesystem::path& path) {
  Contents contents;
  const RegularFileRead read = readRegularFile(path, FileUserDefaults::maximumFileSize);
  switch (read.outcome) {
    case RegularFileRead::Outcome::missing:
      break;
    case RegularFileRead::Outcome::unusable:
      contents.unreadable = read.problem;
      break;
    case RegularFileRead::Outcome::tooLarge:
      contents.damaged = read.problem;
      break;
    case RegularFileRead::Outcome::read:
      if (read.bytes.empty()) break;  // an empty file holds nothing worth keeping
      try {
        Json parsed = parseJson(read.bytes);
        if (parsed.is_object())
          contents.values = std::move(parsed);
        else
          contents.damaged = "it does not hold a JSON object";
      } catch (const JsonError&) {
        contents.damaged = "it is not valid JSON";
      }
      break;
  }
  return contents;
}

// "20260301T083000Z", the current time in UTC.
std::string utcTimestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  ::gmtime_r(&now, &parts);
  char buffer[32];
  return std::string(buffer, std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &parts));
}

// Renames without ever replacing what is at `target`; false when something is there.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& target) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  // A file system without the flag: a hard link fails just as surely on an existing name.
  if (::link(from.c_str(), target.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// Keeps a file that did not read as settings beside itself, under a name no later change uses.
void moveAside(const std::filesystem::path& path, const std::string& reason, const Logger& logger) {
  const std::string stem = path.filename().string() + "." + utcTimestamp();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path target =
        path.parent_path() / (stem + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".corrupt");
    if (renameWithoutReplacing(path, target)) {
      logger.error("The settings file " + path.string() + " could not be read (" + reason + "); it was moved to " +
                   target.filename().string() + " and a new one was started");
      return;
    }
    if (errno != EEXIST) {
      throw UserDefaultsError("Could not move the unreadable settings file " + path.string() + " aside (" +
                              std::strerror(errno) + "); it was left unchanged so that nothing in it is lost");
    }
  }
  throw UserDefaultsError("Could not find a free name to keep the unreadable settings file " + path.string() +
                          " under; it was left unchanged so that nothing in it is lost");
}

template <class Change>
void modify(const std::filesystem::path& path, const Logger& logger, Change change) {
  Contents contents = load(path);
  if (contents.unreadable)
    throw UserDefaultsError("Could not read the settings file " + path.string() + " (" + *contents.unreadable +
                            "); it was left unchanged so that nothing in it is lost");
  if (!change(contents.values)) return;
  try {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::string text = writeJson(contents.values, {.pretty = true, .sortKeys = true, .escapeSlashes = false});
    text.push_back('\n');
    if (contents.damaged) moveAside(path, *contents.damaged, logger);
    writeFileAtomically(path, text, 0600);
  } catch (const std::filesystem::filesystem_error& error) {
    throw UserDefaultsError("Could not create the settings folder " + path.parent_path().string() + " (" +
                            error.code().message() + ")");
  } catch (const AtomicFileError& error) {
    throw UserDefaultsError(error.what());
  } catch (const JsonError& error) {
    throw UserDefaultsError(std::string("Could not write the settings file: ") + error.what());
  }
}

}  // namespace

std::filesystem::path FileUserDefaults::standardPath() {
  return xdgConfigHome() / "lanternmoss" / "user-defaults.json";
}

FileUserDefaults::FileUserDefaults(std::filesystem::path path, Logger logger)
    : path_(std::move(path)), logger_(std::move(logger)) {}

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
  modify(path_, logger_, [&](Json& values) {
    values[key] = value;
    return true;
  });
}

void FileUserDefaults::setString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  modify(path_, logger_, [&](Json& values) {
    values[key] = value;
    return true;
  });
}

void FileUserDefaults::removeValue(const std::string& key) {
  std::lock_guard lock(mutex_);
  modify(path_, logger_, [&](Json& values) { return values.erase(key) > 0; });
}

}  // namespace lanternmoss
