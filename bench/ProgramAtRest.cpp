// What the program costs while it waits in the tray: the real `lanternmoss` (the optimised build
// beside this benchmark) on a desktop of its own (Xvfb, openbox, a trayer tray, private session
// and system buses, a temporary home) with a profile that has a month of sessions behind it and
// none running. Its window is closed once it is up, as a user closes it to leave the program in
// the tray, and its start-up is let settle; then its processor time (every thread) and resident
// memory are read from /proc/PID/stat and /proc/PID/status over LM_BENCH_REST_SECONDS (default
// 120), the memory once a second.
//
// The window is closed through the program's test hook (LANTERNMOSS_TEST_HOOKS=1: its own
// Ctrl+W action, "Close Window"), which also tells whether the window went and the tray icon is
// there; the hook answers only when asked, so it costs nothing at rest.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchData.hpp"
#include "bench/support/HelperProcess.hpp"
#include "bench/support/PrivateDesktop.hpp"
#include "bench/support/ProcessFigures.hpp"
#include "model/Json.hpp"
#include "services/SupportDirectories.hpp"

namespace lanternmoss::bench {
namespace {

using namespace std::chrono_literals;

std::filesystem::path programBesideThisOne() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lanternmoss";
}

// One test-hook command through the program's own client: its answer, or nothing.
std::optional<std::string> hook(const std::vector<std::string>& command) {
  std::vector<std::string> arguments{programBesideThisOne().string(), "--hook"};
  arguments.insert(arguments.end(), command.begin(), command.end());
  HelperProcess client(arguments);
  auto [ok, output] = client.outputToEnd();
  if (!ok) return std::nullopt;
  return output;
}

// The interface as the hook describes it, once `ready` holds for it; throws after 30 s.
Json dumpUntil(const std::function<bool(const Json&)>& ready, const char* waitingFor) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<std::string> text = hook({"dump-ui"})) {
      try {
        const Json dump = parseJson(*text);
        if (ready(dump)) return dump;
      } catch (const JsonError&) {
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  throw std::runtime_error(std::string("the program never showed ") + waitingFor);
}

// The dump lists visible windows only.
const Json* mainWindow(const Json& dump) {
  if (!dump.is_object() || !dump.contains("windows") || !dump["windows"].is_array()) return nullptr;
  for (const Json& window : dump["windows"])
    if (window.value("objectName", "") == "mainWindow") return &window;
  return nullptr;
}

// The coordinator is up: the main window shows the home screen.
bool showsHome(const Json& dump) {
  const Json* window = mainWindow(dump);
  if (!window) return false;
  for (const Json& widget : window->value("widgets", Json::array()))
    if (widget.value("objectName", "") == "screen.home") return true;
  return false;
}

bool trayIconShown(const Json& dump) {
  const Json tray = dump.value("tray", Json::object());
  return tray.value("visible", false) && tray.value("available", false);
}

// A user's profile: the first-open onboarding done, a month of camera-less sessions up to an
// hour ago, and, with `sessionRunning`, a camera-less session begun a moment ago that the
// program takes up at launch (its watchers run, and its newest segment is kept stored).
void seedProfile(bool sessionRunning) {
  const std::filesystem::path database = applicationSupportDirectory() / "Lanternmoss.sqlite";
  std::filesystem::create_directories(database.parent_path());
  BucketStore store(database.string(), systemClock());
  storeRestedProfile(store, systemClock().now());
  if (sessionRunning)
    store.createSession(SamplingMode::standard, "Bench", false, FocusScoringMode::permissive,
                        FocusSessionMode::cameraLess, false, false, SessionOrigin::manual, "bench",
                        systemClock().now());
}

void BM_ProgramAtRest(benchmark::State& state) {
  const bool sessionRunning = state.range(0) != 0;
  const char* configured = std::getenv("LM_BENCH_REST_SECONDS");
  const double seconds = configured != nullptr ? std::max(1.0, std::atof(configured)) : 120.0;
  constexpr auto kSettle = 10s;

  const BenchDesktop desktop;
  const std::unique_ptr<HelperProcess> tray = startTray(desktop);
  useDesktop(desktop);
  seedProfile(sessionRunning);

  HelperProcess program({programBesideThisOne().string()}, {"LANTERNMOSS_TEST_HOOKS=1"});
  dumpUntil([](const Json& dump) { return showsHome(dump) && trayIconShown(dump); }, "its home screen and tray icon");
  if (!hook({"key", "Ctrl+W"})) throw std::runtime_error("the program did not take Ctrl+W");
  dumpUntil([](const Json& dump) { return !mainWindow(dump) && trayIconShown(dump); },
            "its tray icon with the window closed");
  std::this_thread::sleep_for(kSettle);

  const std::string pid = std::to_string(program.pid());
  for (auto _ : state) {
    double peak = 0;
    const double cpuBefore = processCpuSecondsFromProc(program.pid());
    const auto started = std::chrono::steady_clock::now();
    const auto end = started + std::chrono::duration<double>(seconds);
    for (auto next = started + 1s; next <= end; next += 1s) {
      std::this_thread::sleep_until(next);
      peak = std::max(peak, field(residentMemoryMiB(pid), "VmRSS"));
    }
    std::this_thread::sleep_until(end);
    const double cpu = processCpuSecondsFromProc(program.pid()) - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::map<std::string, double> memory = residentMemoryMiB(pid);
    if (memory.empty()) {
      state.SkipWithError("the program ended during the run");
      return;
    }
    state.counters["cpu_pct"] = cpu / wall * 100;
    state.counters["cpu_ms_per_min"] = cpu * 1000 * 60 / wall;
    state.counters["rss_MiB"] = field(memory, "VmRSS");
    state.counters["rss_MB"] = field(memory, "VmRSS") * 1.048576;  // the goal is in MB
    state.counters["rss_max_MiB"] = std::max(peak, field(memory, "VmRSS"));
    state.counters["rss_file_MiB"] = field(memory, "RssFile");
    state.counters["rss_anon_MiB"] = field(memory, "RssAnon");
    state.counters["seconds"] = wall;
  }
  state.SetLabel(sessionRunning ? "window closed to the tray, a session running, a month of history"
                                : "window closed to the tray, no session, a month of history");
}
BENCHMARK(BM_ProgramAtRest)->ArgName("session")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
