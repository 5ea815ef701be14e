#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/harness/ChildProcess.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::test {

struct PrivateDBusOptions {
  // Well-known names that are activatable on the bus (their programs never start).
  std::vector<std::string> activatableNames;
  // Whether programs of other users may connect too (a compositor run as a user of the
  // test's own, beside the test's own programs); by default only the test's user may.
  bool everyUser = false;
};

// A session bus of the test's own: a dbus-daemon on a private configuration, listening
// in a fresh folder, stopped by its process id when the object goes.
class PrivateDBus {
 public:
  // Throws std::runtime_error when the daemon does not start or give its address.
  PrivateDBus();
  // A bus on which these well-known names are activatable (their programs never start).
  explicit PrivateDBus(const std::vector<std::string>& activatableNames);
  explicit PrivateDBus(const PrivateDBusOptions& options);
  PrivateDBus(const PrivateDBus&) = delete;
  PrivateDBus& operator=(const PrivateDBus&) = delete;
  ~PrivateDBus();

  // The address to connect to, as for DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }
  pid_t pid() const { return daemon_->pid(); }

  // A dbus-monitor on this bus showing what the match rule selects, returned once it is
  // watching, so that nothing sent after this returns is missed.
  std::unique_ptr<ChildProcess> startMonitor(const std::string& matchRule) const;

 private:
  TemporaryFolder folder_;
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};

}  // namespace lanternmoss::test
