// The JSON archive of the whole six-month database: its time and the memory it needs at its
// peak, counted by the allocator (heap bytes live at once) and by the process's resident peak.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/support/DataGenerator.hpp"

namespace {

// Every operator new of the process passes here, so the peak of live heap bytes during one call
// is known exactly (SQLite's own page cache, a few megabytes, allocates with malloc directly).
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* allocate(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (!memory) throw std::bad_alloc();
  const std::size_t live = liveBytes.fetch_add(malloc_usable_size(memory)) + malloc_usable_size(memory);
  std::size_t peak = peakBytes.load();
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return memory;
}

void release(void* memory) {
  if (!memory) return;
  liveBytes.fetch_sub(malloc_usable_size(memory));
  std::free(memory);
}

double residentPeakMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes on Linux
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }

namespace lanternmoss::bench {
namespace {

void BM_ExportJSON(benchmark::State& state) {
  TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "Lanternmoss.sqlite";
  const DatabaseFigures figures = copySixMonthDatabase(path);
  BucketStore store(path.string(), systemClock());

  double peakHeapMB = 0;
  double archiveMB = 0;
  const double residentBefore = residentPeakMB();
  for (auto _ : state) {
    const std::size_t baseline = liveBytes.load();
    peakBytes.store(baseline);
    const std::string archive = store.exportJSON(std::nullopt);
    archiveMB = static_cast<double>(archive.size()) / (1024 * 1024);
    peakHeapMB = std::max(peakHeapMB, static_cast<double>(peakBytes.load() - baseline) / (1024 * 1024));
  }
  state.counters["archive_MB"] = archiveMB;
  state.counters["peak_heap_MB"] = peakHeapMB;
  // Only the first call can raise the resident high-water mark; later ones reuse its pages.
  state.counters["maxrss_delta_MB"] = residentPeakMB() - residentBefore;
  state.counters["raw_events"] = static_cast<double>(figures.rawEvents);
  state.counters["segments"] = static_cast<double>(figures.segments);
}
BENCHMARK(BM_ExportJSON)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
