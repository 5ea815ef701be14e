#pragma once

// Driving the lanternmoss program itself on a desktop of the test's own: Xvfb managed by
// openbox with a trayer tray, private buses and folders, a fresh profile; commands through its
// test hook with `lanternmoss --hook`, and the interface read back from `dump-ui`.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/Json.hpp"
#include "model/Records.hpp"
#include "support/harness/ChildProcess.hpp"
#include "support/harness/Process.hpp"
#include "tests/app/PrivateDesktop.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/XvfbDisplay.hpp"

namespace lanternmoss::test {

// A display with a window manager and a tray, both buses and the user's folders.
struct ShellDesktop {
  ShellDesktop();

  // Moves the pointer a pixel and back: the desktop's idle time starts again, so that a run
  // slowed by a busy machine does not pass the away threshold (60 s without input) midway.
  void nudgePointer() const;
  // Moves the pointer to the middle of a widget's geometry (as dump-ui gives it) and clicks
  // there with the first button, as a user would, for what a hook cannot press (the tray icon).
  void clickAt(const Json& geometry) const;

  XvfbDisplay display;
  OpenboxSession openbox{display};
  std::unique_ptr<ChildProcess> tray;
  PrivateDesktop folders{display.name()};
  ScopedEnvironment hooks{"LANTERNMOSS_TEST_HOOKS", "1"};
};

std::string shellProgram();

// The browser bridge's shared secret that the tests give the program and its native host.
inline constexpr std::string_view kBridgeSecret = "bGFudGVybm1vc3MtYnJpZGdlLXRlc3Qta2V5";

// A profile an earlier run left: the onboarding finished, the camera-less mode remembered, and
// the given rules.
void seedFinishedProfile(const PrivateDesktop& folders, const std::vector<RuleRecord>& rules = {});
void seedFinishedProfile(const ShellDesktop& desktop, const std::vector<RuleRecord>& rules = {});

// One hook command through the program's own client (SingleInstance::sendHook), in this
// process: exit status 0 with the answer, 1 with the refusal, kNoInstanceAnswered without an
// instance, as `lanternmoss --hook` exits.
inline constexpr int kNoInstanceAnswered = 3;
ProcessResult hook(const std::vector<std::string>& command);
// The same through the program itself, `lanternmoss --hook <command>`.
ProcessResult hookThroughProgram(const std::vector<std::string>& command);

// The interface as `dump-ui` gives it; null when no instance answers.
Json dumpUI();
const Json* window(const Json& dump, const std::string& name);
const Json* widget(const Json& dump, const std::string& windowName, const std::string& name);
// A widget's field ("text" unless told), empty when there is no such widget.
std::string textOf(const Json& dump, const std::string& windowName, const std::string& name,
                   const char* field = "text");
bool hasTitle(const Json& dump, const std::string& title);
// Whether the main window shows a widget of that name, and the widget's field there.
bool mainShows(const Json& dump, const std::string& name);
std::string mainText(const Json& dump, const std::string& name, const char* field = "text");

// Asks for the interface until `ready` holds for it; the last dump either way. Until the program
// started last has answered once, the wait lasts at least two minutes, the time a loaded machine
// may take to start it.
Json dumpUntil(const std::function<bool(const Json&)>& ready,
               std::chrono::milliseconds patience = std::chrono::seconds(20));

// Starts a session as a user does from Home: "Customize…", then the prompt's confirmation, each
// waited for. Fails the test (fatally) where either does not show.
void startSessionThroughHomesPrompt();

// The centre of a widget or of the tray icon, as xdotool's arguments.
std::vector<std::string> centreOf(const Json& geometry);

// What the analytics builder makes of a period ending at `now` from a fresh read of the
// desktop's database, as the program's Analytics screen should show it.
AnalyticsPeriodSnapshot storedPeriodSnapshot(const ShellDesktop& desktop, AnalyticsPeriod period, Date now);

// The browser's native-messaging host, given one framed message as the browser would, with
// this process's buses, folders and bridge secret in its environment.
ProcessResult reportPageThroughBrowserHost(const std::string& message);

// The running program; ended by its process id when the test ends, also when it fails.
struct RunningShell {
  explicit RunningShell(std::vector<std::string> arguments = {},
                        std::vector<std::pair<std::string, std::optional<std::string>>> environment = {});

  std::unique_ptr<ChildProcess> process;
};

}  // namespace lanternmoss::test
