#pragma once

// Drives the real lanternmoss program on a desktop of the test's own (Xvfb managed by openbox
// with a trayer tray, private buses and folders, a fresh profile) through its test hook with
// `lanternmoss --hook`, and reads what its windows show from `dump-ui`.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/Json.hpp"
#include "tests/app/PrivateDesktop.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/XvfbDisplay.hpp"

namespace lanternmoss::test {

// A display with a window manager and a tray, both buses and the user's folders.
struct ShellDesktop {
  ShellDesktop() {
    ChildProcess::Options options = display.childOptions();
    tray = std::make_unique<ChildProcess>(
        std::vector<std::string>{"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                                 "120", "--heighttype", "pixel", "--height", "24"},
        options);
    for (int tries = 0; tries < 200; ++tries) {
      if (display.run({"xdotool", "search", "--class", "trayer"}).exitStatus == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("trayer did not map its window");
  }

  XvfbDisplay display;
  OpenboxSession openbox{display};
  std::unique_ptr<ChildProcess> tray;
  PrivateDesktop folders{display.name()};
  ScopedEnvironment hooks{"LANTERNMOSS_TEST_HOOKS", "1"};
};

inline std::string program() { return siblingProgram("lanternmoss").string(); }

// One hook command through the program's own client.
inline ProcessResult hook(const std::vector<std::string>& command) {
  std::vector<std::string> arguments{program(), "--hook"};
  arguments.insert(arguments.end(), command.begin(), command.end());
  return runProcess(arguments);
}

inline Json dumpUI() {
  const ProcessResult result = hook({"dump-ui"});
  if (result.exitStatus != 0) return Json();
  try {
    return parseJson(result.output);
  } catch (const std::exception&) {
    return Json();
  }
}

inline const Json* window(const Json& dump, const std::string& name) {
  if (!dump.is_object()) return nullptr;
  for (const Json& entry : dump["windows"])
    if (entry["objectName"] == name) return &entry;
  return nullptr;
}

inline const Json* widget(const Json& dump, const std::string& windowName, const std::string& name) {
  const Json* found = window(dump, windowName);
  if (!found) return nullptr;
  for (const Json& entry : (*found)["widgets"])
    if (entry["objectName"] == name) return &entry;
  return nullptr;
}

// Asks for the interface until `ready` holds for it; the last dump either way.
inline Json dumpUntil(const std::function<bool(const Json&)>& ready,
                      std::chrono::milliseconds patience = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  Json dump;
  do {
    dump = dumpUI();
    if (dump.is_object() && ready(dump)) return dump;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return dump;
}

// The running program; ended by its process id when the test ends, also when it fails.
struct RunningShell {
  explicit RunningShell(std::vector<std::string> arguments = {},
                        std::vector<std::pair<std::string, std::optional<std::string>>> environment = {}) {
    std::vector<std::string> command{program()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess::Options options;
    options.environment = std::move(environment);
    options.errorOutput = ChildProcess::ErrorOutput::merge;
    process = std::make_unique<ChildProcess>(command, options);
  }

  std::unique_ptr<ChildProcess> process;
};

inline bool hasTitle(const Json& dump, const std::string& title) {
  const Json* main = window(dump, "mainWindow");
  return main && (*main)["title"] == title;
}

// The centre of a widget or of the tray icon, as xdotool's arguments.
inline std::vector<std::string> centreOf(const Json& geometry) {
  return {std::to_string(geometry["x"].get<int>() + geometry["width"].get<int>() / 2),
          std::to_string(geometry["y"].get<int>() + geometry["height"].get<int>() / 2)};
}

inline std::string textOf(const Json& dump, const std::string& windowName, const std::string& name,
                          const char* field = "text") {
  const Json* found = widget(dump, windowName, name);
  return found ? (*found)[field].get<std::string>() : std::string();
}

}  // namespace lanternmoss::test
