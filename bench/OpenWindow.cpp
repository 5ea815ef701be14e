// What the program costs with its window open, in real time: the real `lanternmoss` (the
// optimised build beside this benchmark) on a desktop of its own, a live session running, each
// state held for LM_BENCH_OPEN_SECONDS (default 60) of real time while the processor time of
// every thread of the program and its wake-ups are read from /proc (ThreadActivity: the
// scheduler's own nanoseconds, and the context switches of every thread, one for each time a
// thread went to sleep or was put aside). Nothing asks the program anything while a state is
// measured.
//
// - BM_OpenWindow/x11 and /sway: the window open on the home screen, first with the user present
//   (a key or a move of the pointer every 15 s: the clock rolls every second), then away (a
//   minute without input: the breakdown bar pulses), then away with the window minimised (under
//   sway, on another workspace), covered by another window, and closed to the tray, these three
//   in three turns (each a third of the state's time) and the window shown again between them,
//   so that they are read in the same minutes as each other. X11 is Xvfb
//   with openbox and a trayer tray; sway is headless sway with its bar's tray and Xwayland, which
//   the program draws on, as on a user's sway.
// - BM_OpenWindowMotionReduced/x11 and /sway: the same program with motion reduced
//   (LANTERNMOSS_REDUCE_MOTION=1), the user present and then away: the open window without its
//   clock's roll and its bar's pulse, beside which the two are measured.
// - In both, the floor: a bare Qt Widgets window of the same size in four kinds (lm_bare_window:
//   still, a label changed once a second, a 56 px label 10 times a second, a label and a
//   gradient 20 times a second) on a desktop of the same kind, with the same user input, read in
//   the same seconds as the program (floor_*: their mean over the states measured), so that each
//   state compares with what the toolkit's own window costs doing the same on this machine at
//   that moment.
// - BM_TitlesWithoutSession/<desktop>: no session and the window closed, while the window in
//   front changes its title ten times a second: what the desktop's reports cost when nothing
//   listens to them. X11, sway, KWin (headless, with Xwayland) and GNOME Shell (headless, with
//   the program's extension).
// - BM_ActivationBurst/<desktop>: a session running and the window closed while two windows
//   take turns in front 50 times a second for LM_BENCH_BURST50_SECONDS (default 20): the same
//   burst under sway and under KWin, through each desktop's own road to the program, and how
//   many of the activations the session stored.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchData.hpp"
#include "bench/support/BenchDesktops.hpp"
#include "bench/support/HelperProcess.hpp"
#include "bench/support/ProcessFigures.hpp"
#include "bench/support/XWindows.hpp"
#include "model/Json.hpp"
#include "services/SupportDirectories.hpp"

namespace lanternmoss::bench {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

double secondsFromEnvironment(const char* name, double otherwise) {
  const char* configured = std::getenv(name);
  return configured != nullptr ? std::max(1.0, std::atof(configured)) : otherwise;
}

double stateSeconds() { return secondsFromEnvironment("LM_BENCH_OPEN_SECONDS", 60); }

// How many turns the states that are judged against closed take.
constexpr int kRounds = 3;

std::filesystem::path programBesideThisOne() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lanternmoss";
}

// ---- the program -------------------------------------------------------------------------------

// A user's profile: the first-open onboarding done, camera-less sessions remembered, a month of
// sessions up to an hour ago, none running.
void seedProfile() {
  const std::filesystem::path database = applicationSupportDirectory() / "Lanternmoss.sqlite";
  std::filesystem::create_directories(database.parent_path());
  BucketStore store(database.string(), systemClock());
  storeRestedProfile(store, systemClock().now());
}

// The program on the desktop in this process's environment, driven through its test hook.
class Program {
 public:
  // With motion reduced the clock does not roll and the bar does not pulse.
  explicit Program(bool motionReduced = false)
      : process_({programBesideThisOne().string()}, environment(motionReduced)) {}

  pid_t pid() const { return process_.pid(); }

  // One test-hook command through the program's own client: its answer, or nothing.
  std::optional<std::string> hook(const std::vector<std::string>& command) const {
    std::vector<std::string> arguments{programBesideThisOne().string(), "--hook"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    HelperProcess client(arguments, {"LANTERNMOSS_TEST_HOOKS=1"});
    auto [ok, output] = client.outputToEnd();
    if (!ok) return std::nullopt;
    return output;
  }

  void require(const std::vector<std::string>& command) const {
    if (!hook(command)) throw std::runtime_error("the program did not take \"" + command.front() + "\"");
  }

  // The interface as the hook describes it, once `ready` holds for it; throws after `patience`.
  Json dumpUntil(const std::function<bool(const Json&)>& ready, const std::string& waitingFor,
                 std::chrono::seconds patience = 60s) const {
    const auto deadline = SteadyClock::now() + patience;
    while (SteadyClock::now() < deadline) {
      if (const std::optional<std::string> text = hook({"dump-ui"})) {
        try {
          const Json dump = parseJson(*text);
          if (ready(dump)) return dump;
        } catch (const JsonError&) {
        }
      }
      std::this_thread::sleep_for(250ms);
    }
    throw std::runtime_error("the program never showed " + waitingFor);
  }

  static const Json* mainWindow(const Json& dump) {
    if (!dump.is_object() || !dump.contains("windows") || !dump["windows"].is_array()) return nullptr;
    for (const Json& window : dump["windows"])
      if (window.value("objectName", "") == "mainWindow") return &window;
    return nullptr;
  }

  static const Json* widget(const Json& dump, const std::string& name) {
    const Json* window = mainWindow(dump);
    if (!window || !window->contains("widgets") || !window->at("widgets").is_array()) return nullptr;
    for (const Json& entry : window->at("widgets"))
      if (entry.value("objectName", "") == name) return &entry;
    return nullptr;
  }

  // The home screen of the main window is up.
  void waitForHome() const {
    dumpUntil([](const Json& dump) { return widget(dump, "screen.home") != nullptr; }, "its home screen");
  }

  // A camera-less session started from the home screen's start card, as a user starts one.
  void startSession() const {
    dumpUntil([](const Json& dump) { return widget(dump, "startCustomizeButton") != nullptr; }, "the start card");
    require({"click", "startCustomizeButton"});
    dumpUntil([](const Json& dump) { return widget(dump, "sessionStartConfirm") != nullptr; }, "the start prompt");
    require({"click", "sessionStartConfirm"});
    dumpUntil([](const Json& dump) { return widget(dump, "liveSessionClock") != nullptr; }, "the live session");
  }

  // Waits until the home screen says the user is away.
  void waitForAway() const {
    dumpUntil(
        [](const Json& dump) {
          const Json* pill = widget(dump, "liveHeroStatePill");
          return pill && pill->value("accessibleName", "") == "Away";
        },
        "the user away", 180s);
  }

  // The window closed as a user closes it (its own Ctrl+W); the program stays in the tray.
  void closeWindow() const {
    require({"key", "Ctrl+W"});
    dumpUntil([](const Json& dump) { return mainWindow(dump) == nullptr; }, "its window closed");
  }

  // The closed window back on the home screen, as launching the program again brings it.
  void showWindow() const {
    require({"show-window"});
    dumpUntil([](const Json& dump) { return widget(dump, "liveSessionClock") != nullptr; }, "its window again");
  }

  // A count the program's database gives, read beside it: the raw activations it has stored, or
  // the state segments (a new one for each change of state).
  static long storedRows(const char* query) {
    const std::string path = (applicationSupportDirectory() / "Lanternmoss.sqlite").string();
    sqlite3* database = nullptr;
    long count = -1;
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(database, 5000);
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(database, query, -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
      sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return count;
  }
  static constexpr const char* kActivations =
      "SELECT COUNT(*) FROM bucket_events WHERE bucket_id = 'raw.frontmost_app'";
  static constexpr const char* kSegments = "SELECT COUNT(*) FROM state_segments";

 private:
  static std::vector<std::string> environment(bool motionReduced) {
    std::vector<std::string> variables{"LANTERNMOSS_TEST_HOOKS=1"};
    if (motionReduced) variables.emplace_back("LANTERNMOSS_REDUCE_MOTION=1");
    return variables;
  }

  HelperProcess process_;
};

// ---- measuring ---------------------------------------------------------------------------------

struct Figures {
  double cpuPercent = 0;
  double wakeupsPerSecond = 0;
};

// Processes measured beside the program in the same seconds (the floor's bare windows), and what
// each has cost over every measurement so far.
class Beside {
 public:
  void add(const std::string& name, pid_t pid) { processes_.push_back({name, pid, {}, 0}); }
  std::vector<pid_t> pids() const {
    std::vector<pid_t> pids;
    for (const Process& process : processes_) pids.push_back(process.pid);
    return pids;
  }
  void addMeasurement(std::size_t index, const Figures& figures) {
    Process& process = processes_.at(index);
    process.sum.cpuPercent += figures.cpuPercent;
    process.sum.wakeupsPerSecond += figures.wakeupsPerSecond;
    ++process.measurements;
  }
  // Each one's mean over the measurements.
  void report(benchmark::State& state) const;

 private:
  struct Process {
    std::string name;
    pid_t pid;
    Figures sum;
    int measurements;
  };
  std::vector<Process> processes_;
};

// Reads the program's threads once a second for `seconds`, calling `eachSecond` with the
// seconds gone (0 first), and returns its share of one core and its wake-ups a second; the
// processes `beside` it are read in the same seconds, and their figures added to theirs.
Figures measure(pid_t program, double seconds, const std::function<void(int)>& eachSecond = {},
                const std::vector<Beside*>& beside = {}) {
  ThreadActivity activity(program);
  std::vector<ThreadActivity> others;
  std::vector<std::pair<Beside*, std::size_t>> othersFrom;
  for (Beside* processes : beside) {
    const std::vector<pid_t> pids = processes->pids();
    for (std::size_t i = 0; i < pids.size(); ++i) {
      othersFrom.emplace_back(processes, i);
      others.emplace_back(pids[i]);
    }
  }
  const auto start = SteadyClock::now();
  const auto end = start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
  int second = 0;
  for (auto next = start; next < end; next += 1s, ++second) {
    std::this_thread::sleep_until(next);
    if (eachSecond) eachSecond(second);
    if (!activity.read()) throw std::runtime_error("the program ended during the measurement");
    for (ThreadActivity& other : others)
      if (!other.read()) throw std::runtime_error("a process measured beside the program ended");
  }
  std::this_thread::sleep_until(end);
  activity.read();
  for (ThreadActivity& other : others) other.read();
  const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
  for (std::size_t i = 0; i < others.size(); ++i)
    othersFrom[i].first->addMeasurement(othersFrom[i].second,
                                        {others[i].cpuSeconds() / wall * 100, others[i].switches() / wall});
  return {activity.cpuSeconds() / wall * 100, activity.switches() / wall};
}

void report(benchmark::State& state, const std::string& name, const Figures& figures) {
  state.counters[name + "_cpu_pct"] = figures.cpuPercent;
  state.counters[name + "_wakeups_per_s"] = figures.wakeupsPerSecond;
}

void Beside::report(benchmark::State& state) const {
  for (const Process& process : processes_)
    if (process.measurements > 0)
      lanternmoss::bench::report(
          state, process.name,
          {process.sum.cpuPercent / process.measurements, process.sum.wakeupsPerSecond / process.measurements});
}

// The floor the open window is measured against: a bare Qt Widgets window of its size (with
// nothing of Lanternmoss), one of each kind, on a desktop of the same kind as the program's,
// drawing on X11 as the program does, measured in the same seconds as the program. Each kind is
// the toolkit's own cost of what a state of the open window does: still; a clock's label
// changed once a second (the still open window's second); a 56 px label drawn 10 times a second
// (the clock's roll: ten frames a second); a label and a gradient 20 times a second (the pulse
// and the roll: about nineteen).
class Floor {
 public:
  explicit Floor(Beside& beside) {
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lm_bare_window";
    for (const auto& [kind, name] :
         {std::pair{"still", "floor_still"}, std::pair{"label-each-second", "floor_label_1"},
          std::pair{"label-10-a-second", "floor_label_10"}, std::pair{"gradient-20-a-second", "floor_gradient_20"}}) {
      windows_.push_back(std::make_unique<HelperProcess>(std::vector<std::string>{program.string(), kind},
                                                         std::vector<std::string>{"QT_QPA_PLATFORM=xcb"}));
      windows_.back()->lineContaining("painted");
      beside.add(name, windows_.back()->pid());
    }
  }

 private:
  std::vector<std::unique_ptr<HelperProcess>> windows_;
};

// Workrave, a break reminder that sits in the tray all day as Lanternmoss does, with its own
// settings in the desktop's temporary home, drawing on X11 as the program does: nothing where it
// is not installed.
std::unique_ptr<HelperProcess> startPeerAtRest() {
  if (std::system("command -v workrave >/dev/null 2>&1") != 0) return nullptr;
  return std::make_unique<HelperProcess>(std::vector<std::string>{"workrave"},
                                         std::vector<std::string>{"GDK_BACKEND=x11"});
}

// Whether the process still runs, rather than having ended and waiting to be reaped.
bool running(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t nameEnd = text.rfind(") ");
  return nameEnd != std::string::npos && nameEnd + 2 < text.size() && text[nameEnd + 2] != 'Z' &&
         text[nameEnd + 2] != 'X';
}

// The named desktop, started by `start`; nothing where this machine lacks what it needs, the
// benchmark then skipped with the reason.
template <class Start>
auto desktopNamed(benchmark::State& state, const std::string& name, Start start) -> decltype(start(name)) {
  if (const std::optional<std::string> missing = missingForDesktop(name)) {
    state.SkipWithError(("not measured: " + *missing).c_str());
    return nullptr;
  }
  return start(name);
}

// ---- the benchmarks ----------------------------------------------------------------------------

void runOpenWindow(benchmark::State& state, const std::string& desktopName, bool motionReduced) {
  const double seconds = stateSeconds();
  // The floor's desktop first: its windows take the environment it sets, the program the next's.
  const std::unique_ptr<WindowedDesktop> floorDesktop = desktopNamed(state, desktopName, startWindowedDesktop);
  if (!floorDesktop) return;
  Beside floorWindows;
  const Floor floor(floorWindows);
  const std::unique_ptr<WindowedDesktop> desktop = desktopNamed(state, desktopName, startWindowedDesktop);
  if (!desktop) return;
  seedProfile();
  desktop->userInput();
  const Program program(motionReduced);
  program.waitForHome();
  program.startSession();
  // The user at the keyboard every 15 s: never away. The floor's desktop has the same input in
  // the same second, so that both pay what the desktop's input costs a Qt program (under sway,
  // each synthetic key brings a keyboard map of its own, which every X client then reads anew).
  const auto present = [&](int second) {
    if (second % 15 != 0) return;
    desktop->userInput();
    floorDesktop->userInput();
  };
  measure(program.pid(), 5, present);  // the session's first refreshes, not measured

  for (auto _ : state) {
    report(state, "present", measure(program.pid(), seconds, present, {&floorWindows}));
    // No input from here on: a minute later the program sees the user away, and pulses.
    program.waitForAway();
    measure(program.pid(), 3);
    report(state, "away", measure(program.pid(), seconds, {}, {&floorWindows}));
    // With motion reduced only the open window is measured: what it costs without its motion.
    if (motionReduced) continue;
    // Minimised, covered and closed are each held for a third of their time in turn, three
    // times over: they are judged against each other, and differ by a few hundredths of a
    // percent, less than the machine's load moves the program's cost within a minute. The
    // window comes back between rounds as a second launch brings it, a new X window each time.
    Figures hidden;
    Figures covered;
    Figures closed;
    const auto add = [](Figures& sum, const Figures& part) {
      sum.cpuPercent += part.cpuPercent / kRounds;
      sum.wakeupsPerSecond += part.wakeupsPerSecond / kRounds;
    };
    std::unique_ptr<HelperProcess> peer;
    Beside peers;
    for (int round = 0; round < kRounds; ++round) {
      desktop->hideWindow(program.pid());
      measure(program.pid(), 2);
      add(hidden, measure(program.pid(), seconds / kRounds, {}, {&floorWindows}));
      desktop->showWindow(program.pid());
      measure(program.pid(), 2);
      desktop->cover();
      measure(program.pid(), 2);
      add(covered, measure(program.pid(), seconds / kRounds, {}, {&floorWindows}));
      desktop->uncover();
      measure(program.pid(), 2);
      program.closeWindow();
      if (round == 0) {
        // A program of the field at rest in the same tray, where the bench can start one;
        // measured only if it runs: one that could not start on this desktop has no figures.
        peer = startPeerAtRest();
        measure(program.pid(), peer ? 10 : 2);
        if (peer && running(peer->pid())) peers.add("peer", peer->pid());
      } else {
        measure(program.pid(), 2);
      }
      add(closed, measure(program.pid(), seconds / kRounds, {}, {&floorWindows, &peers}));
      if (round + 1 < kRounds) program.showWindow();
    }
    report(state, "hidden", hidden);
    report(state, "covered", covered);
    report(state, "closed", closed);
    peers.report(state);
  }
  floorWindows.report(state);
  state.counters["seconds_per_state"] = seconds;
  state.SetLabel(desktopName + ": a live session, the window open" + (motionReduced ? ", motion reduced" : "") + ", " +
                 std::to_string(static_cast<int>(seconds)) + " s per state");
}

void runTitlesWithoutSession(benchmark::State& state, const std::string& desktopName) {
  const double seconds = stateSeconds();
  const std::unique_ptr<Desktop> desktop = desktopNamed(state, desktopName, startDesktop);
  if (!desktop) return;
  seedProfile();
  const Program program;
  program.waitForHome();
  program.closeWindow();
  const std::shared_ptr<void> retitling = desktop->retitlingWindow(10);
  measure(program.pid(), 5);
  for (auto _ : state) report(state, "titles", measure(program.pid(), seconds));
  state.SetLabel(desktopName + ": no session, the window closed, a title changing 10 times a second");
}

void runActivationBurst(benchmark::State& state, const std::string& desktopName) {
  const double seconds = secondsFromEnvironment("LM_BENCH_BURST50_SECONDS", 20);
  constexpr double kPerSecond = 50;
  const std::unique_ptr<Desktop> desktop = desktopNamed(state, desktopName, startDesktop);
  if (!desktop) return;
  seedProfile();
  const Program program;
  program.waitForHome();
  program.startSession();
  program.closeWindow();
  XWindows windows(desktop->xDisplay());
  const xcb_window_t editor = windows.open("code", "Code", "main.cpp - Visual Studio Code", 4242);
  const xcb_window_t browser = windows.open("chromium", "Chromium", "Docs - Chromium", 4243);
  windows.activate(editor);
  measure(program.pid(), 5);
  const long activationsBefore = Program::storedRows(Program::kActivations);
  const long segmentsBefore = Program::storedRows(Program::kSegments);
  const auto count = static_cast<std::int64_t>(seconds * kPerSecond);
  for (auto _ : state) {
    std::shared_ptr<void> burst;
    std::function<bool()> finished;
    const Figures figures = measure(program.pid(), seconds, [&](int second) {
      if (second == 0)
        burst = desktop->activationBurst({editor, browser}, {"Code", "Chromium"}, count, kPerSecond, finished);
    });
    report(state, "burst", figures);
    while (!finished()) std::this_thread::sleep_for(100ms);
  }
  std::this_thread::sleep_for(3s);
  state.counters["activations"] = static_cast<double>(count);
  state.counters["activations_stored"] =
      static_cast<double>(Program::storedRows(Program::kActivations) - activationsBefore);
  // How many of them changed the session's state.
  state.counters["segments_stored"] = static_cast<double>(Program::storedRows(Program::kSegments) - segmentsBefore);
  state.SetLabel(desktopName + ": a live session, the window closed, " + std::to_string(static_cast<int>(kPerSecond)) +
                 " activations a second for " + std::to_string(static_cast<int>(seconds)) + " s");
}

// Each once per desktop, in real time. A failure ends the run with its reason, and every process
// of the desktop is stopped on the way.
const bool registered = [] {
  using Run = void (*)(benchmark::State&, const std::string&);
  const auto add = [](const std::string& name, Run run, std::initializer_list<const char*> desktops) {
    for (const std::string desktop : desktops)
      benchmark::RegisterBenchmark((name + "/" + desktop).c_str(),
                                   [run, desktop](benchmark::State& state) {
                                     try {
                                       run(state, desktop);
                                     } catch (const std::exception& error) {
                                       state.SkipWithError(error.what());
                                     }
                                   })
          ->Iterations(1)
          ->Unit(benchmark::kSecond)
          ->UseRealTime();
  };
  add("BM_OpenWindow",
      [](benchmark::State& state, const std::string& desktop) { runOpenWindow(state, desktop, false); },
      {"x11", "sway"});
  add("BM_OpenWindowMotionReduced",
      [](benchmark::State& state, const std::string& desktop) { runOpenWindow(state, desktop, true); },
      {"x11", "sway"});
  add("BM_TitlesWithoutSession", runTitlesWithoutSession, {"x11", "sway", "kwin", "gnome"});
  add("BM_ActivationBurst", runActivationBurst, {"sway", "kwin"});
  return true;
}();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
