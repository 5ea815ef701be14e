// Prints the headline figures of a `make bench` run beside their goals (bench/README.md), so a
// reader sees at once whether each one holds.
//
//   lm_bench_summary RESULT.json...   the --benchmark_out files of the benchmark programs

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "model/Json.hpp"

using namespace lanternmoss;

namespace {

struct Results {
  std::vector<Json> runs;
  bool libraryBuiltForDebugging = false;
};

// A run named `name`, or with it as the first parts of its name ("BM_LiveStep/six_months:0" in
// "BM_LiveStep/six_months:0/iterations:2000/manual_time"). Of repeated runs the median is taken;
// a run that ended in an error has no figures, and one run again after it (another result file
// of the same program) stands in its place.
const Json* findRun(const Results& results, const std::string& name) {
  const Json* found = nullptr;
  for (const Json& run : results.runs) {
    const std::string runName = run.value("run_name", run.value("name", ""));
    if (runName != name && !runName.starts_with(name + "/")) continue;
    if (run.value("error_occurred", false)) continue;
    if (run.value("aggregate_name", "") == "median") return &run;
    if (!found && run.value("run_type", "iteration") == "iteration") found = &run;
  }
  return found;
}

std::optional<double> counter(const Results& results, const std::string& name, const std::string& key) {
  const Json* run = findRun(results, name);
  if (!run || !run->contains(key) || !run->at(key).is_number()) return std::nullopt;
  return run->at(key).get<double>();
}

// The run's time per iteration in milliseconds: on the wall clock ("real_time"), or in the
// benchmark thread's processor time ("cpu_time").
std::optional<double> milliseconds(const Results& results, const std::string& name,
                                   const std::string& clock = "real_time") {
  const Json* run = findRun(results, name);
  if (!run || !run->contains(clock)) return std::nullopt;
  const std::string unit = run->value("time_unit", "ns");
  const double perMillisecond = unit == "s" ? 1e-3 : unit == "ms" ? 1 : unit == "us" ? 1e3 : 1e6;
  return run->at(clock).get<double>() / perMillisecond;
}

std::string number(double value, const char* unit) {
  char buffer[64];
  // Shares of a core as small as a few hundredths of a per cent keep their last digit.
  const char* format = value >= 100                 ? "%.0f%s"
                       : value >= 10                ? "%.1f%s"
                       : value >= 0.1 || value <= 0 ? "%.2f%s"
                                                    : "%.3f%s";
  std::snprintf(buffer, sizeof buffer, format, value, unit);
  return buffer;
}

struct Headline {
  std::string figure;
  std::optional<double> value;
  const char* unit;
  std::string goal;
  std::function<bool(double)> holds;  // none: reported only
};

void print(const std::vector<Headline>& headlines, const char* title = "Headline figures and their goals") {
  int width = 0;
  for (const Headline& h : headlines) width = std::max(width, static_cast<int>(h.figure.size()));
  std::printf("\n== %s (bench/README.md)\n", title);
  std::printf("%-*s  %-10s  %-20s\n", width, "figure", "measured", "goal");
  for (const Headline& h : headlines) {
    const std::string measured = h.value ? number(*h.value, h.unit) : "not run";
    const char* verdict = !h.value ? "" : !h.holds ? "report only" : h.holds(*h.value) ? "met" : "MISSED";
    std::printf("%-*s  %-10s  %-20s  %s\n", width, h.figure.c_str(), measured.c_str(), h.goal.c_str(), verdict);
  }
}

// What one input costs as a live session grows, with and without the home screen, against the
// floor of its two commits, and the month dashboard through the coordinator. Where a goal is
// about the program's own work, it is judged on the main thread's processor time, which other
// processes on the machine do not lengthen; the wall time stands beside it.
std::vector<Headline> liveCostHeadlines(const Results& results) {
  const auto atMost = [](double limit) { return [limit](double value) { return value <= limit; }; };
  const auto under = [](double limit) { return [limit](double value) { return value < limit; }; };
  const auto switchAt = [&](int segments, bool home, const char* key) {
    return counter(results, "BM_WindowSwitch/segments:" + std::to_string(segments) + "/home:" + (home ? "1" : "0"),
                   key);
  };
  const auto growth = [&](bool home, const char* key) -> std::optional<double> {
    const std::optional<double> first = switchAt(0, home, key);
    const std::optional<double> last = switchAt(4000, home, key);
    if (!first || !last || !(*first > 0)) return std::nullopt;
    return *last / *first;
  };
  std::vector<Headline> headlines;
  for (const bool home : {false, true}) {
    const std::string screen = home ? "home screen" : "no screen";
    for (const int segments : {0, 2000, 4000})
      headlines.push_back({"window switch, " + screen + ", at " + std::to_string(segments) + " segments",
                           switchAt(segments, home, "switch_p50_ms"), " ms", home ? "under 1 ms" : "under 0.5 ms",
                           under(home ? 1 : 0.5)});
    headlines.push_back({"window switch, " + screen + ": at 4,000 segments / at 0, CPU",
                         growth(home, "switch_cpu_p50_ms"), "", "flat (at most 1.5)", atMost(1.5)});
    headlines.push_back({"window switch, " + screen + ": at 4,000 segments / at 0, wall", growth(home, "switch_p50_ms"),
                         "", "", nullptr});
  }
  const std::string live = "BM_CoordinatorLiveStep/home:0";
  headlines.push_back({"coordinator live step: median / two bare one-row commits",
                       counter(results, live, "live_over_two_inserts"), "", "at most 1.5", atMost(1.5)});
  headlines.push_back(
      {"coordinator live step: p99, CPU", counter(results, live, "live_cpu_p99_ms"), " ms", "under 5 ms", under(5)});
  headlines.push_back({"coordinator live step: p99, wall", counter(results, live, "live_p99_ms"), " ms", "", nullptr});
  headlines.push_back({"coordinator month dashboard refresh, CPU, every thread",
                       counter(results, "BM_RefreshDashboardMonth", "process_cpu_ms"), " ms", "under 30 ms",
                       under(30)});
  headlines.push_back({"coordinator month dashboard refresh, CPU, main thread",
                       milliseconds(results, "BM_RefreshDashboardMonth", "cpu_time"), " ms", "", nullptr});
  headlines.push_back({"coordinator month dashboard refresh, wall", milliseconds(results, "BM_RefreshDashboardMonth"),
                       " ms", "", nullptr});
  headlines.push_back({"analytics screen opened on a month: median, CPU",
                       counter(results, "BM_OpenAnalyticsMonth", "open_cpu_p50_ms"), " ms", "under 100 ms",
                       under(100)});
  headlines.push_back({"analytics screen opened on a month: median, wall",
                       counter(results, "BM_OpenAnalyticsMonth", "open_p50_ms"), " ms", "", nullptr});
  return headlines;
}

// A year of history in the program itself (bench_YearOfHistory): what the user waits for, on the
// wall clock, and the memory it leaves, against a fresh profile's.
std::vector<Headline> yearHeadlines(const Results& results) {
  const auto atMost = [](double limit) { return [limit](double value) { return value <= limit; }; };
  const auto under = [](double limit) { return [limit](double value) { return value < limit; }; };
  const std::string year = "BM_YearOfHistory";
  return {
      {"launch until the main window shows the home screen", counter(results, year, "launch_s"), " s", "within 1 s",
       atMost(1)},
      {"launch until the home screen, the program's CPU", counter(results, year, "launch_cpu_s"), " s", "", nullptr},
      {"launch until the home screen, the main thread's CPU", counter(results, year, "launch_main_cpu_s"), " s", "",
       nullptr},
      {"Analytics: each month of the year, the slowest", counter(results, year, "month_max_ms"), " ms", "under 100 ms",
       under(100)},
      {"Analytics: each month of the year, median", counter(results, year, "month_p50_ms"), " ms", "", nullptr},
      {"Analytics: each month, the slowest, main-thread CPU", counter(results, year, "month_cpu_max_ms"), " ms", "",
       nullptr},
      {"Analytics: each month, median, main-thread CPU", counter(results, year, "month_cpu_p50_ms"), " ms", "",
       nullptr},
      {"Analytics: each month, median, every thread's CPU", counter(results, year, "month_process_cpu_p50_ms"), " ms",
       "", nullptr},
      {"Analytics: each month, median, main thread ready but waiting for a processor",
       counter(results, year, "month_queued_p50_ms"), " ms", "", nullptr},
      {"Analytics opened (today)", counter(results, year, "analytics_open_ms"), " ms", "", nullptr},
      {"Sessions opened", counter(results, year, "sessions_open_ms"), " ms", "", nullptr},
      {"resident memory after that / a fresh profile's", counter(results, year, "rss_over_fresh"), "", "at most 1.5",
       atMost(1.5)},
      {"resident memory after that", counter(results, year, "rss_MiB"), " MiB", "", nullptr},
      {"a fresh profile's, after the same", counter(results, year, "fresh_rss_MiB"), " MiB", "", nullptr},
      {"a fresh profile: launch until the home screen", counter(results, year, "fresh_launch_s"), " s", "", nullptr},
      {"a fresh profile: launch, the program's CPU", counter(results, year, "fresh_launch_cpu_s"), " s", "", nullptr},
      {"a fresh profile: launch, the main thread's CPU", counter(results, year, "fresh_launch_main_cpu_s"), " s", "",
       nullptr},
  };
}

// The program with its window open, in real time (bench_OpenWindow): each state against the
// floor, a bare Qt Widgets window of the same size doing the same on the same kind of desktop in
// the same seconds, on X11 and under sway; each state's share of one core and its wake-ups a
// second beside them, for reference (the machine moves those more than the program does); what
// the desktop's title changes cost without a session; a burst of activations under KWin against
// the same under sway.
std::vector<Headline> openWindowHeadlines(const Results& results) {
  const auto atMost = [](double limit) { return [limit](double value) { return value <= limit; }; };
  const auto difference = [](std::optional<double> a, std::optional<double> b) -> std::optional<double> {
    if (!a || !b) return std::nullopt;
    return *a - *b;
  };
  const auto ratio = [](std::optional<double> a, std::optional<double> b) -> std::optional<double> {
    if (!a || !b || !(*b > 0)) return std::nullopt;
    return *a / *b;
  };
  std::vector<Headline> headlines;
  for (const auto& [desktop, name] : {std::pair{"x11", "X11"}, std::pair{"sway", "sway"}}) {
    const std::string run = std::string("BM_OpenWindow/") + desktop;
    const std::string still = std::string("BM_OpenWindowMotionReduced/") + desktop;
    const auto figure = [&](const std::string& of, const char* state, const char* what) {
      return counter(results, of, std::string(state) + "_" + what);
    };
    // The floor of both runs, each measured in the same seconds as its program.
    const auto floor = [&](const char* kind, const char* what) -> std::optional<double> {
      const std::optional<double> a = figure(run, kind, what);
      const std::optional<double> b = figure(still, kind, what);
      if (a && b) return (*a + *b) / 2;
      return a ? a : b;
    };
    const std::string on = std::string(", ") + name;
    const std::string hidden = std::string(desktop) == "sway" ? "on another workspace" : "minimised";
    // The roll draws ten frames a second, as the floor's label; the pulse with the roll about
    // nineteen, as the floor's twenty: frame for frame, each difference against the floor's.
    const std::optional<double> roll =
        difference(figure(run, "present", "cpu_pct"), figure(still, "present", "cpu_pct"));
    const std::optional<double> pulse = difference(figure(run, "away", "cpu_pct"), figure(still, "away", "cpu_pct"));
    const std::optional<double> floorStill = floor("floor_still", "cpu_pct");
    const std::optional<double> labelFrames = difference(floor("floor_label_10", "cpu_pct"), floorStill);
    const std::optional<double> gradientFrames = difference(floor("floor_gradient_20", "cpu_pct"), floorStill);
    const std::optional<double> closed = figure(run, "closed", "cpu_pct");
    headlines.push_back({"a roll frame (present - motion reduced) / the floor's 10-a-second label frame" + on,
                         ratio(roll, labelFrames), "", "at most 1.0", atMost(1.0)});
    headlines.push_back({"an away frame (pulse and roll) / the floor's 20-a-second frame" + on,
                         ratio(pulse, gradientFrames), "", "at most 1.5", atMost(1.5)});
    headlines.push_back({"still window (present, motion reduced) / the floor's label once a second" + on,
                         ratio(figure(still, "present", "cpu_pct"), floor("floor_label_1", "cpu_pct")), "", "at most 2",
                         atMost(2)});
    headlines.push_back({"window " + hidden + ", away / closed" + on, ratio(figure(run, "hidden", "cpu_pct"), closed),
                         "", "at most 1.1", atMost(1.1)});
    headlines.push_back({"window covered by another, away / closed" + on,
                         ratio(figure(run, "covered", "cpu_pct"), closed), "", "at most 1.1", atMost(1.1)});
    // Measured only where the bench could start the peer (Workrave installed).
    headlines.push_back({"window closed, away / Workrave at rest in the same tray" + on,
                         ratio(closed, figure(run, "peer", "cpu_pct")), "", "at most 1", atMost(1)});
    headlines.push_back({"window open, user present (clock rolling)" + on + ": CPU", figure(run, "present", "cpu_pct"),
                         " %", "", nullptr});
    headlines.push_back({"window open, user present" + on + ": wake-ups a second",
                         figure(run, "present", "wakeups_per_s"), "", "", nullptr});
    headlines.push_back(
        {"window open, away (the pulse)" + on + ": CPU", figure(run, "away", "cpu_pct"), " %", "", nullptr});
    headlines.push_back({"window open, away" + on + ": wake-ups a second", figure(run, "away", "wakeups_per_s"), "",
                         "at most 40", atMost(40)});
    for (const auto& [state, what] : {std::pair{"hidden", hidden}, std::pair{"covered", std::string("covered")}}) {
      headlines.push_back(
          {"window " + what + ", away" + on + ": CPU", figure(run, state, "cpu_pct"), " %", "", nullptr});
      headlines.push_back({"window " + what + ", away" + on + ": wake-ups a second",
                           figure(run, state, "wakeups_per_s"), "", "", nullptr});
    }
    headlines.push_back({"window closed, away" + on + ": CPU", closed, " %", "", nullptr});
    headlines.push_back(
        {"window closed, away" + on + ": wake-ups a second", figure(run, "closed", "wakeups_per_s"), "", "", nullptr});
    headlines.push_back(
        {"Workrave at rest beside it" + on + ": CPU", figure(run, "peer", "cpu_pct"), " %", "", nullptr});
    headlines.push_back({"Workrave at rest beside it" + on + ": wake-ups a second",
                         figure(run, "peer", "wakeups_per_s"), "", "", nullptr});
    // The same window without its motion: what the roll and the pulse are measured beside.
    for (const auto& [state, what] : {std::pair{"present", "user present"}, std::pair{"away", "away"}})
      headlines.push_back({std::string("window open, ") + what + ", motion reduced" + on + ": CPU",
                           figure(still, state, "cpu_pct"), " %", "", nullptr});
    headlines.push_back({"the roll (present - motion reduced)" + on + ": CPU", roll, " %", "", nullptr});
    headlines.push_back({"the pulse and the roll (away - motion reduced)" + on + ": CPU", pulse, " %", "", nullptr});
    for (const auto& [kind, what] :
         {std::pair{"floor_still", "still"}, std::pair{"floor_label_1", "a label once a second"},
          std::pair{"floor_label_10", "a 56 px label 10 times a second"},
          std::pair{"floor_gradient_20", "a label and a gradient 20 times a second"}}) {
      headlines.push_back(
          {std::string("floor, a bare window, ") + what + on + ": CPU", floor(kind, "cpu_pct"), " %", "", nullptr});
      headlines.push_back({std::string("floor, a bare window, ") + what + on + ": wake-ups a second",
                           floor(kind, "wakeups_per_s"), "", "", nullptr});
    }
  }
  for (const auto& [desktop, name] : {std::pair{"x11", "X11"}, std::pair{"sway", "sway"}, std::pair{"kwin", "KWin"},
                                      std::pair{"gnome", "GNOME Shell"}})
    headlines.push_back(
        {std::string("no session, window closed, a title changing 10 times a second, ") + name + ": wake-ups a second",
         counter(results, std::string("BM_TitlesWithoutSession/") + desktop, "titles_wakeups_per_s"), "", "at most 2",
         atMost(2)});
  const auto burst = [&](const char* desktop, const char* key) {
    return counter(results, std::string("BM_ActivationBurst/") + desktop, key);
  };
  const auto kwinOverSway = [&](const char* key) -> std::optional<double> {
    const std::optional<double> kwin = burst("kwin", key);
    const std::optional<double> sway = burst("sway", key);
    if (!kwin || !sway || !(*sway > 0)) return std::nullopt;
    return *kwin / *sway;
  };
  for (const auto& [desktop, name] : {std::pair{"sway", "sway"}, std::pair{"kwin", "KWin"}}) {
    const std::string burstOn = std::string("50 window changes a second for 20 s, ") + name;
    headlines.push_back({burstOn + ": CPU", burst(desktop, "burst_cpu_pct"), " %", "", nullptr});
    headlines.push_back({burstOn + ": wake-ups a second", burst(desktop, "burst_wakeups_per_s"), "", "", nullptr});
    headlines.push_back({burstOn + ": activations stored", burst(desktop, "activations_stored"), "", "", nullptr});
  }
  headlines.push_back(
      {"50 window changes a second: KWin / sway, CPU", kwinOverSway("burst_cpu_pct"), "", "at most 1.5", atMost(1.5)});
  headlines.push_back(
      {"50 window changes a second: KWin / sway, wake-ups", kwinOverSway("burst_wakeups_per_s"), "", "", nullptr});
  return headlines;
}

// The resident memory after a run's last hour, whatever number of hours it ran.
std::optional<double> lastHourResident(const Results& results, const std::string& name) {
  const std::optional<double> hours = counter(results, name, "hours");
  if (!hours) return std::nullopt;
  return counter(results, name, "rss_hour_" + std::to_string(static_cast<int>(*hours)) + "_MiB");
}

}  // namespace

int main(int argc, char** argv) {
  Results results;
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    try {
      const Json document = parseJson(text);
      for (const Json& run : document.value("benchmarks", Json::array())) results.runs.push_back(run);
      if (document.contains("context") && document["context"].value("library_build_type", "") == "debug")
        results.libraryBuiltForDebugging = true;
    } catch (const JsonError& error) {
      std::cerr << "lm_bench_summary: skipped " << argv[i] << " (" << error.what() << ")\n";
    }
  }

  const std::string empty = "BM_LiveStep/six_months:0";
  const std::string sixMonths = "BM_LiveStep/six_months:1";
  const auto atMost = [](double limit) { return [limit](double value) { return value <= limit; }; };
  const auto under = [](double limit) { return [limit](double value) { return value < limit; }; };
  std::optional<double> flatness;
  if (const auto a = counter(results, empty, "live_p50_ms"), b = counter(results, sixMonths, "live_p50_ms");
      a && b && *a > 0)
    flatness = *b / *a;
  const std::optional<double> exportMilliseconds = milliseconds(results, "BM_ExportJSON");
  const std::optional<double> tickMilliseconds = milliseconds(results, "BM_TickLiveSession/1");
  // A window that flaps 1,000 times a second (bench_WindowBurst).
  const std::vector<Headline> burstRows = {
      {"longest main-loop stall during 1,000 window changes a second",
       counter(results, "BM_WindowBurst", "longest_stall_s"), " s", "under 0.1 s", under(0.1)},
      {"window burst: the coordinator has the last window after",
       counter(results, "BM_WindowBurst", "caught_up_after_s"), " s", "", nullptr},
      {"window burst: the window manager has the last window after",
       counter(results, "BM_WindowBurst", "window_manager_caught_up_after_s"), " s", "", nullptr},
  };

  std::vector<Headline> rows = {
      {"live step, empty file: live median / two bare commits", counter(results, empty, "live_over_two_inserts"), "",
       "at most 1.5", atMost(1.5)},
      {"live step, empty file: live p99", counter(results, empty, "live_p99_ms"), " ms", "under 5 ms", under(5)},
      {"live step, six-month file: live median / two bare commits",
       counter(results, sixMonths, "live_over_two_inserts"), "", "at most 1.5", atMost(1.5)},
      {"live step, six-month file: live p99", counter(results, sixMonths, "live_p99_ms"), " ms", "under 5 ms",
       under(5)},
      {"live step: six-month live median / empty file's", flatness, "", "flat (at most 1.5)", atMost(1.5)},
      {"live step, 10,000 rules: median / the default catalog's, CPU",
       counter(results, "BM_LiveStepMostRules", "most_rules_over_catalog_cpu"), "", "at most 1.2", atMost(1.2)},
      {"live step, 10,000 rules: median / the default catalog's, wall",
       counter(results, "BM_LiveStepMostRules", "most_rules_over_catalog"), "", "", nullptr},
      {"month dashboard refresh", milliseconds(results, "BM_MonthDashboard"), " ms", "under 100 ms", under(100)},
      {"month dashboard: period snapshot alone", milliseconds(results, "BM_MonthDashboardBuilder"), " ms",
       "under 20 ms", under(20)},
      {"session rebuild (four-hour session)", milliseconds(results, "BM_SessionRebuild"), " ms", "under 300 ms",
       under(300)},
      {"export of the six-month file, saved as it is read",
       exportMilliseconds ? std::optional<double>(*exportMilliseconds / 1000) : std::nullopt, " s", "", nullptr},
      {"export of the six-month file: peak heap", counter(results, "BM_ExportJSON", "peak_heap_MB"), " MB",
       "under 64 MB", under(64)},
      {"export of the six-month file: the saved bytes as before (1: yes)",
       counter(results, "BM_ExportJSON", "bytes_as_before"), "", "the same (1)",
       [](double value) { return value == 1; }},
      {"coordinator tick, live session, nothing changing",
       tickMilliseconds ? std::optional<double>(*tickMilliseconds * 1000) : std::nullopt, " us", "a few (under 5 us)",
       under(5)},
      {"coordinator reload, six-month file", milliseconds(results, "BM_ReloadFromStore"), " ms", "", nullptr},
      {"coordinator live step with the home screen: median",
       counter(results, "BM_CoordinatorLiveStep/home:1", "live_p50_ms"), " ms", "under 5 ms", under(5)},
      {"coordinator rule-change rebuild (four-hour session)", milliseconds(results, "BM_CoordinatorRuleChangeRebuild"),
       " ms", "under 150 ms", under(150)},
      {"camera frame, person: share of one core at 3 s", counter(results, "BM_CameraFramePerson", "core_pct_at_3s"),
       " %", "under 5 %", under(5)},
      {"camera frame, empty room: share of one core at 3 s",
       counter(results, "BM_CameraFrameEmptyRoom", "core_pct_at_3s"), " %", "", nullptr},
  };
  rows.insert(rows.end(), burstRows.begin(), burstRows.end());
  print(rows);

  print(liveCostHeadlines(results), "The cost of one input as a session grows, and the month dashboard");

  print(yearHeadlines(results), "A year of history in the program");

  // The camera in its steady scenes and the application's memory at rest.
  print(
      {
          {"camera, defaults without a saved reference: share of one core at 3 s",
           counter(results, "BM_CameraFramePersonUnsavedReference", "core_pct_at_3s"), " %", "under 5 %", under(5)},
          {"camera, nobody in view: share of one core at 3 s",
           counter(results, "BM_CameraFrameEmptyRoom", "core_pct_at_3s"), " %", "under 5 %", under(5)},
          {"live camera session at 3 s, capture and analysis: person",
           counter(results, "BM_CameraSessionPerson/interval_s:3", "core_pct"), " %", "under 5 %", under(5)},
          {"live camera session at 3 s: defaults without a saved reference",
           counter(results, "BM_CameraSessionPersonUnsavedReference/interval_s:3", "core_pct"), " %", "under 5 %",
           under(5)},
          {"live camera session at 3 s: nobody in view",
           counter(results, "BM_CameraSessionEmptyRoom/interval_s:3", "core_pct"), " %", "under 5 %", under(5)},
          {"resident memory at rest, no session (makeSessionCoordinator)",
           counter(results, "BM_IdleResidentMemory", "rss_MiB"), " MiB", "under 45 MiB", under(45)},
      },
      "Camera and memory at rest");

  // The program as a user leaves it running all day (bench_ProgramAtRest, bench_LiveHome).
  const std::string day = "BM_LiveHomeSession";
  print(
      {
          {"program at rest, window closed, no session: CPU (share of one core)",
           counter(results, "BM_ProgramAtRest/session:0", "cpu_pct"), " %", "under 0.2 %", under(0.2)},
          {"program at rest, window closed, no session: resident memory",
           counter(results, "BM_ProgramAtRest/session:0", "rss_MB"), " MB", "under 80 MB", under(80)},
          {"program at rest, window closed, a session running (its newest segment kept stored): CPU",
           counter(results, "BM_ProgramAtRest/session:1", "cpu_pct"), " %", "", nullptr},
          {"one-second tick with the home screen, live session: main-thread CPU, median",
           counter(results, day, "tick_cpu_p50_ms"), " ms", "under 2 ms", under(2)},
          {"resident memory after the session's last hour / after its first",
           counter(results, day, "rss_last_over_first_hour"), "", "within 10 % (at most 1.1)", atMost(1.1)},
          {"resident memory after the first hour", counter(results, day, "rss_hour_1_MiB"), " MiB", "", nullptr},
          {"resident memory after the last hour (8 by default)", lastHourResident(results, day), " MiB", "", nullptr},
      },
      "Cost at rest: the program all day");

  print(openWindowHeadlines(results), "An open window in real time");

  if (results.libraryBuiltForDebugging)
    std::printf(
        "\nThe \"Library was built as DEBUG\" warning above comes from Debian's libbenchmark, which is compiled\n"
        "without NDEBUG, so its own checks stay in; the library has no switch to silence it. It does not touch\n"
        "what is measured: the benchmarks and the code under test are built optimised (-O3, NDEBUG), the loop\n"
        "around each iteration is inline code of the library's header built the same way, and the library's\n"
        "own code runs only before and after a batch of iterations.\n");
  return 0;
}
