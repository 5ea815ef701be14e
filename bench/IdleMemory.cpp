// What the application holds in memory at rest: the real coordinator as the program builds it
// (makeSessionCoordinator) on a desktop of its own (Xvfb and two private buses, a temporary
// home), with no session, after its start-up has settled. Resident memory is read from
// /proc/self/status: all of it, and the part that is file pages (mostly the shared libraries
// mapped and touched) apart from the anonymous rest (the heap).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <map>
#include <string>

#include "app/MakeSessionCoordinator.hpp"
#include "bench/support/BenchData.hpp"
#include "bench/support/HelperProcess.hpp"
#include "bench/support/ProcessFigures.hpp"
#include "services/TelemetryKeys.hpp"

namespace lanternmoss::bench {
namespace {

void BM_IdleResidentMemory(benchmark::State& state) {
  // Nothing the coordinator does here may send telemetry.
  ::setenv(std::string(kTestHostMarkerVariable).c_str(), "1", 1);
  HelperProcess xvfb({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
  const std::string display = ":" + xvfb.lineContaining("");
  HelperProcess sessionBus({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
  HelperProcess systemBus({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
  const TemporaryFolder home;
  for (const char* folder : {"data", "config", "runtime"}) std::filesystem::create_directories(home.path() / folder);
  std::filesystem::permissions(home.path() / "runtime", std::filesystem::perms::owner_all);
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (home.path() / "runtime").c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.lineContaining("unix:").c_str(), 1);
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus.lineContaining("unix:").c_str(), 1);
  ::setenv("DISPLAY", display.c_str(), 1);

  int argc = 1;
  char name[] = "bench_IdleMemory";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  const std::shared_ptr<SessionCoordinator> coordinator = makeSessionCoordinator(false, {});
  for (auto _ : state) {
    // Start-up settles: the first tick, the bus names, the camera's status.
    QTimer::singleShot(3000, &application, &QCoreApplication::quit);
    QCoreApplication::exec();
  }
  const std::map<std::string, double> memory = residentMemoryMiB();
  state.counters["rss_MiB"] = field(memory, "VmRSS");
  state.counters["rss_file_MiB"] = field(memory, "RssFile");
  state.counters["rss_anon_MiB"] = field(memory, "RssAnon");
}
BENCHMARK(BM_IdleResidentMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
