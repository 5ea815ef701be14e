// What a year of history costs the user: the real `lanternmoss` (the optimised build beside this
// benchmark) on a desktop of its own (Xvfb, openbox, a trayer tray, private buses, a temporary
// home), first with a fresh profile and then with a year of the heavy user's sessions (the
// six-month file's generator over 365 days: about 750 sessions, 2 million raw events, 63,000
// segments). Each time: the launch until the main window shows the home screen, Analytics opened
// and switched to the month, then paged back through the year one month at a time, Sessions
// opened, and the resident memory after all that.
//
// The program is driven through its test hook (LANTERNMOSS_TEST_HOOKS=1), from this process, so
// no client program is started between two steps. A step is a click and then `settle`, which
// runs the click's work and the layouts and updates it asks for, which draw what changed in the
// window as its event loop would: its time is from the click's request to settle's reply. Beside
// the wall time, the processor time of the program's main thread over the same step
// (/proc/PID/task/PID/schedstat, in nanoseconds).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/SingleInstance.hpp"
#include "bench/support/BenchData.hpp"
#include "bench/support/HelperProcess.hpp"
#include "bench/support/PrivateDesktop.hpp"
#include "bench/support/ProcessFigures.hpp"
#include "model/AppSettingKeys.hpp"
#include "model/Json.hpp"
#include "services/SupportDirectories.hpp"

namespace lanternmoss::bench {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Months paged back from the current one: the whole year behind it.
constexpr int kMonthsBack = 12;

std::filesystem::path programBesideThisOne() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lanternmoss";
}

double secondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// The scheduler's own counts for the thread, in seconds: the processor time it has run, and the
// time it waited, ready to run, for a processor (/proc/PID/task/TID/schedstat, in nanoseconds).
struct ThreadTimes {
  double run = 0;
  double queued = 0;
};

ThreadTimes threadTimes(pid_t pid, pid_t thread) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/schedstat");
  double run = 0;
  double queued = 0;
  file >> run >> queued;
  return {run / 1e9, queued / 1e9};
}

double threadCpuSeconds(pid_t pid, pid_t thread) { return threadTimes(pid, thread).run; }

// The processor time every thread of the process now running has run, in seconds.
double liveThreadsCpuSeconds(pid_t pid) {
  double seconds = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
    seconds += threadTimes(pid, static_cast<pid_t>(std::stol(task.path().filename().string()))).run;
  return seconds;
}

std::optional<Json> dump() {
  const std::optional<InstanceReply> reply = SingleInstance::sendHook({"dump-ui"});
  if (!reply || !reply->ok) return std::nullopt;
  try {
    return parseJson(reply->output);
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

const Json* mainWindow(const Json& dump) {
  if (!dump.is_object() || !dump.contains("windows") || !dump["windows"].is_array()) return nullptr;
  for (const Json& window : dump["windows"])
    if (window.value("objectName", "") == "mainWindow") return &window;
  return nullptr;
}

const Json* widget(const Json& dump, const std::string& name) {
  const Json* window = mainWindow(dump);
  if (!window || !window->contains("widgets") || !window->at("widgets").is_array()) return nullptr;
  for (const Json& entry : window->at("widgets"))
    if (entry.value("objectName", "") == name) return &entry;
  return nullptr;
}

std::string text(const Json& dump, const std::string& name) {
  const Json* entry = widget(dump, name);
  return entry ? entry->value("text", "") : "";
}

// The main window and what it shows, once `ready` holds; throws after 60 s.
Json dumpUntil(const std::function<bool(const Json&)>& ready, const std::string& waitingFor,
               std::chrono::milliseconds pause = 100ms) {
  const auto deadline = SteadyClock::now() + 60s;
  while (SteadyClock::now() < deadline) {
    if (const std::optional<Json> shown = dump(); shown && ready(*shown)) return *shown;
    std::this_thread::sleep_for(pause);
  }
  throw std::runtime_error("the program never showed " + waitingFor);
}

void hook(const std::vector<std::string>& command) {
  const std::optional<InstanceReply> reply = SingleInstance::sendHook(command);
  if (!reply || !reply->ok)
    throw std::runtime_error("the program did not take \"" + command.front() + " " +
                             (command.size() > 1 ? command[1] : "") + "\"" + (reply ? ": " + reply->output : ""));
}

struct StepTime {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  // Ready to run but waiting for a processor: on a busy machine, most of the rest of the wall time.
  double queuedSeconds = 0;
  // Every thread's: the main thread's and the work it hands to others.
  double processCpuSeconds = 0;
};

// One click and what it shows, drawn: from the click's request to settle's reply.
StepTime clickAndSettle(pid_t program, const std::string& name) {
  const ThreadTimes before = threadTimes(program, program);
  const double processBefore = liveThreadsCpuSeconds(program);
  const auto started = SteadyClock::now();
  hook({"click", name});
  hook({"settle"});
  const double wall = secondsSince(started);
  const ThreadTimes after = threadTimes(program, program);
  return {wall, after.run - before.run, after.queued - before.queued, liveThreadsCpuSeconds(program) - processBefore};
}

std::int64_t countRows(BucketStore& store, const std::string& table) {
  return readInteger(store.database().query("SELECT COUNT(*) AS count FROM " + table + ";").front(), "count");
}

// A user's profile: the first-open onboarding done; with `yearEnd`, a year of sessions up to
// the day before it. Generating the year takes minutes; with LM_BENCH_YEAR_DATABASE naming a
// file, a year generated before is copied from there (and one generated now is kept there), for
// runs one after another while the program is worked on.
DatabaseFigures seedProfile(std::optional<Date> yearEnd) {
  const std::filesystem::path database = applicationSupportDirectory() / "Lanternmoss.sqlite";
  std::filesystem::remove_all(database.parent_path());
  std::filesystem::create_directories(database.parent_path());
  const char* kept = std::getenv("LM_BENCH_YEAR_DATABASE");
  if (yearEnd && kept && std::filesystem::exists(kept)) {
    std::filesystem::copy_file(kept, database);
    BucketStore store(database.string(), systemClock());
    DatabaseFigures figures;
    figures.sessions = static_cast<std::size_t>(countRows(store, "focus_sessions"));
    figures.rawEvents = static_cast<std::size_t>(countRows(store, "bucket_events"));
    figures.segments = static_cast<std::size_t>(countRows(store, "state_segments"));
    return figures;
  }
  DatabaseFigures figures;
  {
    BucketStore store(database.string(), systemClock());
    store.setSetting(std::string(AppSettingKey::firstOpenOnboardingCompletedVersion),
                     std::string(AppSettingKey::currentFirstOpenOnboardingVersion));
    store.setSetting(std::string(AppSettingKey::rememberedSessionStartMode), "camera_less");
    if (!yearEnd) return {};
    figures = storeYearOfHistory(store, *yearEnd, benchLocale());
  }
  if (kept) std::filesystem::copy_file(database, kept, std::filesystem::copy_options::overwrite_existing);
  return figures;
}

struct Visit {
  double launchSeconds = 0;         // until the main window shows the home screen
  double launchCpuSeconds = 0;      // the whole process by then
  double launchMainCpuSeconds = 0;  // its main thread by then: the work on the window's path
  StepTime analyticsOpened;         // Analytics, on its first period (today)
  std::vector<StepTime> months;     // the month, then each month before it
  StepTime sessionsOpened;
  double residentMiB = 0;
  double residentAnonMiB = 0;
  std::string lastMonthTitle;
};

// Launches the program on the profile as it stands and takes it through the visit; quits it.
Visit visit() {
  Visit result;
  const auto started = SteadyClock::now();
  HelperProcess program({programBesideThisOne().string()}, {"LANTERNMOSS_TEST_HOOKS=1"});
  // Asked every 10 ms; the program answers when its loop is free, so the first dump with the home
  // screen comes right after the window shows it.
  dumpUntil([](const Json& shown) { return widget(shown, "screen.home") != nullptr; }, "its home screen", 10ms);
  result.launchSeconds = secondsSince(started);
  result.launchCpuSeconds = processCpuSecondsFromProc(program.pid());
  result.launchMainCpuSeconds = threadCpuSeconds(program.pid(), program.pid());

  const pid_t pid = program.pid();
  result.analyticsOpened = clickAndSettle(pid, "sidebar.analytics");
  dumpUntil([](const Json& shown) { return widget(shown, "analyticsRange.month") != nullptr; }, "Analytics");
  result.months.push_back(clickAndSettle(pid, "analyticsRange.month"));
  std::string title = text(
      dumpUntil([](const Json& shown) { return !text(shown, "analyticsPeriodTitle").empty(); }, "the month's title"),
      "analyticsPeriodTitle");
  for (int month = 1; month <= kMonthsBack; ++month) {
    result.months.push_back(clickAndSettle(pid, "analyticsPrevious"));
    const std::string before = title;
    title = text(dumpUntil([&](const Json& shown) { return text(shown, "analyticsPeriodTitle") != before; },
                           "the month before " + before),
                 "analyticsPeriodTitle");
  }
  result.lastMonthTitle = title;
  result.sessionsOpened = clickAndSettle(pid, "sidebar.sessions");
  dumpUntil([](const Json& shown) { return widget(shown, "screen.sessions") != nullptr; }, "Sessions");
  // What stays once the pages are shown, as the user goes on from there.
  std::this_thread::sleep_for(2s);
  const std::map<std::string, double> memory = residentMemoryMiB(std::to_string(pid));
  result.residentMiB = field(memory, "VmRSS");
  result.residentAnonMiB = field(memory, "RssAnon");

  hook({"key", "Ctrl+Q"});
  program.outputToEnd();
  return result;
}

void BM_YearOfHistory(benchmark::State& state) {
  const BenchDesktop desktop;
  const std::unique_ptr<HelperProcess> tray = startTray(desktop);
  useDesktop(desktop);

  for (auto _ : state) {
    seedProfile(std::nullopt);
    const Visit fresh = visit();
    const DatabaseFigures year = seedProfile(systemClock().now());
    const Visit history = visit();

    std::vector<double> wall;
    std::vector<double> cpu;
    for (const StepTime& month : history.months) {
      wall.push_back(month.wallSeconds * 1e3);
      cpu.push_back(month.cpuSeconds * 1e3);
    }
    const auto median = [](std::vector<double> values) {
      std::sort(values.begin(), values.end());
      return values[values.size() / 2];
    };
    state.counters["launch_s"] = history.launchSeconds;
    state.counters["launch_cpu_s"] = history.launchCpuSeconds;
    state.counters["launch_main_cpu_s"] = history.launchMainCpuSeconds;
    state.counters["fresh_launch_s"] = fresh.launchSeconds;
    state.counters["fresh_launch_cpu_s"] = fresh.launchCpuSeconds;
    state.counters["fresh_launch_main_cpu_s"] = fresh.launchMainCpuSeconds;
    state.counters["analytics_open_ms"] = history.analyticsOpened.wallSeconds * 1e3;
    state.counters["month_max_ms"] = *std::max_element(wall.begin(), wall.end());
    state.counters["month_p50_ms"] = median(wall);
    state.counters["month_cpu_max_ms"] = *std::max_element(cpu.begin(), cpu.end());
    state.counters["month_cpu_p50_ms"] = median(cpu);
    std::vector<double> queued;
    std::vector<double> processCpu;
    for (const StepTime& month : history.months) {
      queued.push_back(month.queuedSeconds * 1e3);
      processCpu.push_back(month.processCpuSeconds * 1e3);
    }
    state.counters["month_process_cpu_p50_ms"] = median(processCpu);
    state.counters["month_queued_max_ms"] = *std::max_element(queued.begin(), queued.end());
    state.counters["month_queued_p50_ms"] = median(queued);
    for (std::size_t month = 0; month < wall.size(); ++month) {
      const std::string name = "month_" + std::to_string(month);
      state.counters[name + "_ms"] = wall[month];
      state.counters[name + "_cpu_ms"] = cpu[month];
      state.counters[name + "_queued_ms"] = queued[month];
      state.counters[name + "_process_cpu_ms"] = processCpu[month];
    }
    state.counters["sessions_open_ms"] = history.sessionsOpened.wallSeconds * 1e3;
    state.counters["sessions_open_cpu_ms"] = history.sessionsOpened.cpuSeconds * 1e3;
    state.counters["rss_MiB"] = history.residentMiB;
    state.counters["rss_anon_MiB"] = history.residentAnonMiB;
    state.counters["fresh_rss_MiB"] = fresh.residentMiB;
    state.counters["fresh_rss_anon_MiB"] = fresh.residentAnonMiB;
    state.counters["rss_over_fresh"] = history.residentMiB / fresh.residentMiB;
    state.counters["sessions"] = static_cast<double>(year.sessions);
    state.counters["raw_events"] = static_cast<double>(year.rawEvents);
    state.counters["segments"] = static_cast<double>(year.segments);
    state.counters["seed_s"] = year.seconds;
    state.SetLabel("a year of history, back to " + history.lastMonthTitle);
  }
}
BENCHMARK(BM_YearOfHistory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
