#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "model/Json.hpp"
#include "support/harness/ChildProcess.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::test {

// Debian's notification server, dunst, as the desktop's org.freedesktop.Notifications on a
// test bus and display, with a configuration of the test's own: every notification it shows
// is written down, and its context menu (a dmenu-compatible program dunst runs for it) is a
// script that picks the action the test names, as a user picks it from the menu. Running
// from construction until the object goes, stopped by its process id.
class DunstServer {
 public:
  // One notification as dunst shows it.
  struct Shown {
    unsigned id = 0;
    std::string app;
    std::string summary;
    std::string body;

    bool operator==(const Shown&) const = default;
    friend void PrintTo(const Shown& shown, std::ostream* out) {
      *out << "{" << shown.id << ", " << shown.app << ", " << shown.summary << ", " << shown.body << "}";
    }
  };

  // Throws std::runtime_error when dunst does not come up on the bus.
  DunstServer(const std::string& busAddress, const std::string& display);
  DunstServer(const DunstServer&) = delete;
  DunstServer& operator=(const DunstServer&) = delete;
  ~DunstServer();

  // GetServerInformation, asked on the bus: name, vendor, version, and the protocol version it speaks.
  std::vector<std::string> serverInformation() const;

  // The notifications shown so far, oldest first, once at least `count` are (or when the time
  // runs out, what there is).
  std::vector<Shown> waitForShown(std::size_t count) const;

  // Opens the context menu with `dunstctl context` and picks the entry of the action with this
  // title on the notification with this id; returns the entries the menu offered, empty when it
  // was not opened in time. dunst then invokes the action itself, so its ActionInvoked comes
  // from the server's own bus name.
  std::vector<std::string> chooseAction(unsigned id, const std::string& title);

  // `dunstctl history`: the notifications closed so far, as dunst keeps them.
  Json history() const;

  pid_t pid() const { return process_->pid(); }

 private:
  ProcessResult control(const std::vector<std::string>& arguments) const;

  TemporaryFolder folder_;
  std::string busAddress_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace lanternmoss::test
