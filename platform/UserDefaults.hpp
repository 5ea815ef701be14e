#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/Logger.hpp"

namespace lanternmoss {

class UserDefaultsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A few per-user flags and texts that must outlive the database (a wipe of the
// database keeps them): typed values under text keys.
class UserDefaults {
 public:
  virtual ~UserDefaults() = default;

  // The stored value, or none when the key is missing or holds a value of another type.
  virtual std::optional<bool> boolValue(const std::string& key) const = 0;
  virtual std::optional<std::string> stringValue(const std::string& key) const = 0;

  // Writes through at once; throws UserDefaultsError when the value cannot be kept.
  virtual void setBool(const std::string& key, bool value) = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  virtual void removeValue(const std::string& key) = 0;
};

// The store as one JSON object in a file, by default user-defaults.json in
// $XDG_CONFIG_HOME/lanternmoss/. Every read goes to the file, so several instances
// on one file agree; values of types this class does not write are kept through changes.
//
// Only a regular file (or a link to one) is read, without blocking and at most
// maximumFileSize bytes of it. A file that is not a JSON object within those bounds reads as
// empty and is left alone until the next change, which first moves it aside, beside itself,
// as "<name>.<UTC time>.corrupt" and logs one line (without its content). Anything else in the
// file's place (a folder, a pipe, a device) or a file that cannot be read is never replaced:
// changes then fail with UserDefaultsError.
class FileUserDefaults final : public UserDefaults {
 public:
  // A few flags and texts; a larger file is not one this class wrote.
  static constexpr std::size_t maximumFileSize = 1024 * 1024;

  // The standard store's file; throws XdgDirectoryError when there is no home folder.
  static std::filesystem::path standardPath();

  explicit FileUserDefaults(std::filesystem::path path = standardPath(),
                            Logger logger = Logger(kLogSubsystem, "UserDefaults"));

  const std::filesystem::path& path() const { return path_; }

  std::optional<bool> boolValue(const std::string& key) const override;
  std::optional<std::string> stringValue(const std::string& key) const override;
  void setBool(const std::string& key, bool value) override;
  void setString(const std::string& key, const std::string& value) override;
  void removeValue(const std::string& key) override;

 private:
  std::filesystem::path path_;
  Logger logger_;
  mutable std::mutex mutex_;  // one read-modify-write at a time within the process
};

}  // namespace lanternmoss
