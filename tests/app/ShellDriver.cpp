#include "tests/app/ShellDriver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "app/SingleInstance.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "platform/Clock.hpp"
#include "platform/SystemLocale.hpp"
#include "storage/BucketStore.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::test {

using namespace std::chrono_literals;

ShellDesktop::ShellDesktop() {
  ChildProcess::Options options = display.childOptions();
  const TrayHost host = trayHost();
  tray = std::make_unique<ChildProcess>(host.command, options);
  for (int tries = 0; tries < 200; ++tries) {
    if (display.run({"xdotool", "search", "--class", host.windowClass}).exitStatus == 0) return;
    std::this_thread::sleep_for(50ms);
  }
  throw std::runtime_error(host.windowClass + " did not map its window");
}

void ShellDesktop::nudgePointer() const {
  display.run({"xdotool", "mousemove_relative", "--", "1", "0"});
  display.run({"xdotool", "mousemove_relative", "--", "-1", "0"});
}

void ShellDesktop::clickAt(const Json& geometry) const {
  std::vector<std::string> command{"xdotool", "mousemove"};
  for (const std::string& coordinate : centreOf(geometry)) command.push_back(coordinate);
  command.insert(command.end(), {"click", "1"});
  const ProcessResult result = display.run(command);
  if (result.exitStatus != 0) throw std::runtime_error("xdotool could not click: " + result.output);
}

std::string shellProgram() { return siblingProgram("lanternmoss").string(); }

ProcessResult hook(const std::vector<std::string>& command) {
  // The client `lanternmoss --hook` runs, called here: starting the sanitized program for
  // every command and every poll cost seconds each on a loaded machine.
  const std::optional<InstanceReply> reply = SingleInstance::sendHook(command);
  if (!reply) return {kNoInstanceAnswered, "lanternmoss: no running instance answered\n"};
  return {reply->ok ? 0 : 1, reply->output};
}

ProcessResult hookThroughProgram(const std::vector<std::string>& command) {
  std::vector<std::string> arguments{shellProgram(), "--hook"};
  arguments.insert(arguments.end(), command.begin(), command.end());
  return runProcess(arguments);
}

Json dumpUI() {
  const ProcessResult result = hook({"dump-ui"});
  if (result.exitStatus != 0) return Json();
  try {
    return parseJson(result.output);
  } catch (const std::exception&) {
    return Json();
  }
}

const Json* window(const Json& dump, const std::string& name) {
  if (!dump.is_object()) return nullptr;
  for (const Json& entry : dump["windows"])
    if (entry["objectName"] == name) return &entry;
  return nullptr;
}

const Json* widget(const Json& dump, const std::string& windowName, const std::string& name) {
  const Json* found = window(dump, windowName);
  if (!found) return nullptr;
  for (const Json& entry : (*found)["widgets"])
    if (entry["objectName"] == name) return &entry;
  return nullptr;
}

std::string textOf(const Json& dump, const std::string& windowName, const std::string& name, const char* field) {
  const Json* found = widget(dump, windowName, name);
  return found ? (*found)[field].get<std::string>() : std::string();
}

bool hasTitle(const Json& dump, const std::string& title) {
  const Json* main = window(dump, "mainWindow");
  return main && (*main)["title"] == title;
}

bool mainShows(const Json& dump, const std::string& name) { return widget(dump, "mainWindow", name) != nullptr; }

std::string mainText(const Json& dump, const std::string& name, const char* field) {
  return textOf(dump, "mainWindow", name, field);
}

void startSessionThroughHomesPrompt() {
  for (const char* control : {"startCustomizeButton", "sessionStartConfirm"}) {
    ASSERT_TRUE(mainShows(dumpUntil([control](const Json& dump) { return mainShows(dump, control); }), control));
    ASSERT_EQ(hook({"click", control}).exitStatus, 0);
  }
}

namespace {

// Until the program started last has answered once, a wait also waits for it to start, which on
// a loaded machine (a sanitized build beside other builds) can take longer than the wait's own
// patience for the state it looks for.
std::atomic<bool> awaitingFirstAnswer{false};
constexpr std::chrono::seconds kStartPatience{120};

}  // namespace

Json dumpUntil(const std::function<bool(const Json&)>& ready, std::chrono::milliseconds patience) {
  const auto asked = std::chrono::steady_clock::now();
  auto deadline = asked + patience;
  Json dump;
  do {
    dump = dumpUI();
    if (!dump.is_null()) awaitingFirstAnswer = false;
    if (dump.is_object() && ready(dump)) return dump;
    if (awaitingFirstAnswer) deadline = std::max(deadline, asked + kStartPatience);
    // A dump takes the program's main thread for a while: the pause leaves it most of its time.
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return dump;
}

std::vector<std::string> centreOf(const Json& geometry) {
  return {std::to_string(geometry["x"].get<int>() + geometry["width"].get<int>() / 2),
          std::to_string(geometry["y"].get<int>() + geometry["height"].get<int>() / 2)};
}

RunningShell::RunningShell(std::vector<std::string> arguments,
                           std::vector<std::pair<std::string, std::optional<std::string>>> environment) {
  std::vector<std::string> command{shellProgram()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ChildProcess::Options options;
  options.environment = std::move(environment);
  options.errorOutput = ChildProcess::ErrorOutput::merge;
  awaitingFirstAnswer = true;
  process = std::make_unique<ChildProcess>(command, options);
}

ProcessResult reportPageThroughBrowserHost(const std::string& message) {
  const auto length = static_cast<std::uint32_t>(message.size());
  std::string framed;
  for (int shift = 0; shift < 32; shift += 8) framed.push_back(static_cast<char>((length >> shift) & 0xFF));
  framed += message;
  TemporaryFolder io;
  writeFileBytes(io.path() / "in", framed);
  const std::string program = siblingProgram("lanternmoss-browser-host").string();
  return runProcess({"sh", "-c",
                     "exec \"$0\" chrome-extension://abcdefghijklmnopabcdefghijklmnop/ < \"$1\" > /dev/null", program,
                     (io.path() / "in").string()});
}

AnalyticsPeriodSnapshot storedPeriodSnapshot(const ShellDesktop& desktop, AnalyticsPeriod period, Date now) {
  SystemClock clock;
  BucketStore store(desktop.folders.database().string(), clock);
  const AnalyticsCalendar calendar(systemLocaleContext());
  const DateInterval interval = AnalyticsBuilder::periodInterval(period, now, calendar);
  const PeriodRecords records = store.periodRecords(interval.start, interval.end);
  return AnalyticsBuilder::buildPeriodSnapshot(period, now, records.sessions, records.segments, records.appEvents,
                                               records.browserEvents, calendar, now);
}

void seedFinishedProfile(const PrivateDesktop& folders, const std::vector<RuleRecord>& rules) {
  SystemClock clock;
  std::filesystem::create_directories(folders.database().parent_path());
  BucketStore store(folders.database().string(), clock);
  store.setSetting("first_open_onboarding_completed_version", "2026_03_app_v1");
  store.setSetting("remembered_session_start_mode", "camera_less");
  for (const RuleRecord& rule : rules) store.upsertRule(rule);
}

void seedFinishedProfile(const ShellDesktop& desktop, const std::vector<RuleRecord>& rules) {
  seedFinishedProfile(desktop.folders, rules);
}

}  // namespace lanternmoss::test
