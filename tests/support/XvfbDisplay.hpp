#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/harness/ChildProcess.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::test {

// An X server of the test's own: Xvfb on a display number it picks itself (so tests
// running side by side never collide), stopped by its process id when the object goes.
class XvfbDisplay {
 public:
  // Throws std::runtime_error when the server does not start.
  XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;
  ~XvfbDisplay();

  // ":N", as for DISPLAY.
  const std::string& name() const { return name_; }
  pid_t pid() const { return server_->pid(); }

  // Ends the server at once, as a crash would.
  void kill();

  // Runs an X client (xdotool, xset, xprop) against this display and waits for it.
  ProcessResult run(const std::vector<std::string>& arguments) const;

  // Options for a child process that should talk to this display.
  ChildProcess::Options childOptions() const;

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

// Openbox managing an Xvfb display, with a private home so that nothing of the user's
// is read or written. Returns once the window manager has started.
class OpenboxSession {
 public:
  explicit OpenboxSession(const XvfbDisplay& display);
  OpenboxSession(const OpenboxSession&) = delete;
  OpenboxSession& operator=(const OpenboxSession&) = delete;
  ~OpenboxSession();

  pid_t pid() const { return manager_->pid(); }
  void stop() { manager_->stop(); }

 private:
  TemporaryFolder home_;
  std::unique_ptr<ChildProcess> manager_;
};

// A top-level window of the test's own X client (lm_test_window, built beside the
// tests), mapped before the constructor returns.
class TestWindow {
 public:
  // `options` are lm_test_window's: --class, --instance, --title, --pid, --type, ...
  TestWindow(const XvfbDisplay& display, const std::vector<std::string>& options);

  // The window's id in the decimal form xdotool takes.
  const std::string& id() const { return id_; }
  pid_t pid() const { return client_->pid(); }
  void close() { client_->stop(); }

 private:
  std::unique_ptr<ChildProcess> client_;
  std::string id_;
};

}  // namespace lanternmoss::test
