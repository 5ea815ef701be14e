#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Json.hpp"
#include "platform/Logger.hpp"

namespace lanternmoss {

// Whose configuration files count. A file that someone else could have written may hold a
// key that opens the door to them (a signing key, the extensions allowed to talk to the
// bridge, the service the challenge tokens go to), so only the user's own count, and root's
// for the files installed with the program.
struct ConfigurationOwners {
  // The user running the program.
  static ConfigurationOwners currentUser();

  uid_t user = 0;
  // Files installed with the program, which root may own as well as the user.
  std::vector<std::filesystem::path> installed;
};

// One value found under a key.
struct BundleValue {
  Json value;
  std::filesystem::path file;
  // The file belongs to this user and no other user may read or write it.
  bool privateToUser = false;
};

// The program's information dictionary: typed JSON objects in files, read in order. The
// standard ones are Info.json installed beside the program and the user's
// $XDG_CONFIG_HOME/lanternmoss/config.json. Nothing is cached: every lookup reads the
// files again, so an edited file counts from the next lookup on.
//
// A missing file counts as empty. A file that is not a regular file, is larger than
// maximumFileSize or does not hold a JSON object is left out, with one log line; so is a
// file that belongs to anyone but its owners (see ConfigurationOwners) or that another user
// may write, or whose folder (of the name given, and of the file a link leads to) belongs to
// anyone but the user or root or may be written by another user.
class BundleInfo {
 public:
  static constexpr std::size_t maximumFileSize = 1024 * 1024;

  // The folder of the running program; empty when the system does not say.
  static std::filesystem::path programFolder();
  // Info.json beside the program, then the user's config.json.
  static std::vector<std::filesystem::path> standardFiles();
  // The program's own; keep one for the life of the process, so that each warning is
  // given once.
  static BundleInfo standard();

  explicit BundleInfo(std::vector<std::filesystem::path> files, Logger logger = Logger(kLogSubsystem, "Configuration"),
                      ConfigurationOwners owners = ConfigurationOwners::currentUser());

  const std::vector<std::filesystem::path>& files() const { return files_; }

  // Every value stored under the key, one for each file that holds it, in file order.
  std::vector<BundleValue> values(std::string_view key) const;

  // Logs the message at error level the first time this bundle is asked to, so a lookup
  // repeated every second does not repeat its warning.
  void warnOnce(const std::string& message) const;

 private:
  struct Warnings;

  std::vector<std::filesystem::path> files_;
  Logger logger_;
  ConfigurationOwners owners_;
  std::shared_ptr<Warnings> warnings_;
};

}  // namespace lanternmoss
