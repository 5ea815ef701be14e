#pragma once

// KWin of the test's own: kwin_wayland on its virtual backend, headless, as the test user, with
// the compositor's private session bus (where KWin's scripting service is), driven by scripts
// of the test's own and touched through KWin's fake input.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/harness/HeadlessCompositor.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::test {

class HeadlessKWin {
 public:
  struct Options {
    // Xwayland for X clients, as in a Plasma session; the test's own user may connect to it.
    bool xwayland = false;
    // KWin's fake input for touchPointer() and typeKey(), from the tests' own program beside the
    // running one.
    bool fakeInput = true;
  };

  // The programs a test of KWin needs, for missingPrograms().
  static std::vector<std::pair<std::string, std::string>> programs(Options options);
  static std::vector<std::pair<std::string, std::string>> programs() { return programs(Options{}); }

  // Returns once the socket accepts clients, KWin owns its name on the bus and Xwayland (when
  // asked for) takes clients; throws std::runtime_error, with KWin's log, when it does not start.
  explicit HeadlessKWin(Options options);
  HeadlessKWin() : HeadlessKWin(Options{}) {}

  HeadlessCompositor& compositor() { return *compositor_; }
  const HeadlessCompositor& compositor() const { return *compositor_; }
  const std::string& waylandDisplay() const { return compositor_->waylandDisplay(); }
  std::string sessionBusAddress() const { return *compositor_->sessionBusAddress(); }
  // Xwayland's display, as DISPLAY; empty without Xwayland.
  const std::string& xDisplay() const { return xDisplay_; }

  // A runtime folder for the program under test ($XDG_RUNTIME_DIR), whose "lanternmoss-kwin"
  // folder, where the program writes its script, KWin's user can read: here KWin runs as the
  // test user and the program as the test's own, where in a real session both are the same user.
  const std::filesystem::path& programRuntimeFolder() const { return programRuntime_; }

  // Runs a KWin script of the test's own (JavaScript) and unloads it again once it has run;
  // throws std::runtime_error when KWin does not take it.
  void runScript(const std::string& script);
  // Gives the focus to the first window whose resource class (a Wayland window's app_id) is
  // the one given.
  void focus(const std::string& appID);
  // KWin's own answer (isScriptLoaded) whether a script of that name is loaded.
  bool isScriptLoaded(const std::string& pluginName) const;
  // Moves the pointer a pixel and back through KWin's fake input, as the test user: the
  // desktop's idle time starts again. Throws std::runtime_error when KWin refuses, or when this
  // KWin was started without its fake input.
  void touchPointer() const;
  // Presses and releases a key (Shift) through KWin's fake input, the same way.
  void typeKey() const;

 private:
  // Runs the fake input program as KWin's user with the arguments.
  void fakeInput(const std::vector<std::string>& arguments) const;
  // One call of KWin's scripting service; its reply as dbus-send prints it.
  std::string scripting(const std::vector<std::string>& methodAndArguments) const;

  // What KWin's user runs and reads, in a folder it can reach: the fake input program (which
  // the desktop file names before KWin starts) and the test's scripts.
  TemporaryFolder shared_;
  std::filesystem::path fakeInput_;
  std::filesystem::path programRuntime_;
  std::string xDisplay_;
  std::unique_ptr<HeadlessCompositor> compositor_;
  int scriptsRun_ = 0;
};

}  // namespace lanternmoss::test
