#pragma once

// Starting the application when the user logs in. On the desktop this is an XDG autostart
// entry; the entry starts the program with an environment marker, so the started program can
// tell a login launch from an ordinary one (it takes no arguments).

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Configuration.hpp"

namespace lanternmoss {

// A registration that could not be changed; the description says why.
class LoginItemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LoginItemService {
 public:
  virtual ~LoginItemService() = default;

  // Registers (true) or unregisters (false) the application as a login item; throws
  // LoginItemError when the system refuses.
  virtual void setRegistered(bool registered) = 0;
  virtual bool isRegistered() const = 0;
};

// The variable an autostart launch sets to "1".
inline constexpr std::string_view kLoginItemLaunchVariable = "LANTERNMOSS_LOGIN_ITEM_LAUNCH";

// True when the environment carries the autostart marker.
bool isLoginItemLaunch(const Environment& environment);

// The value of a desktop entry's Exec key running `arguments` as they are: each argument with
// a reserved character is double-quoted with ", `, $ and \ escaped, "%" is doubled, and the
// result is escaped as a desktop entry string.
std::string desktopEntryExecValue(const std::vector<std::string>& arguments);

// $XDG_CONFIG_HOME/autostart/lanternmoss.desktop, starting `program` with the marker set, in
// the program's own folder. The entry is written atomically; unregistering removes it only
// when it is the entry this class wrote (a file of another origin under the same name is left
// in place and reported).
class XdgAutostartLoginItem final : public LoginItemService {
 public:
  // $XDG_CONFIG_HOME/autostart; throws XdgDirectoryError when there is no home folder.
  static std::filesystem::path standardFolder();
  // The program that started this one, for the entry to start: `lanternmoss` beside the running
  // application program (lanternmoss-app), else the running program itself.
  static std::filesystem::path runningProgram();

  // `program` must be an absolute path.
  explicit XdgAutostartLoginItem(std::filesystem::path program, std::filesystem::path folder = standardFolder());

  const std::filesystem::path& entryPath() const { return entryPath_; }
  // The whole entry as it is written.
  std::string entryText() const;

  void setRegistered(bool registered) override;
  // Our entry is in place.
  bool isRegistered() const override;

 private:
  std::filesystem::path program_;
  std::filesystem::path folder_;
  std::filesystem::path entryPath_;
};

}  // namespace lanternmoss
