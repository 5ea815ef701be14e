// The JSON archive of the whole six-month database, saved as the program saves it: re-printed for
// reading and written to the chosen file as its rows are read (the coordinator's two calls:
// BucketStore::writeArchive into an AtomicFileWriter). Its time, the memory it needs at its
// peak (heap bytes live at once, counted by the allocator, and the process's resident peak),
// and whether the file holds the same bytes as the archive saved before it was streamed.
//
// The bytes before: the archive built in memory and re-printed whole (exportJSON, then
// prettyPrintedJSONString), as the program saved it until then. Building that takes several
// gigabytes, so a run compares the file's SHA-256 with the digest that road gave on the same
// generated file (kArchiveDigestBefore); with LM_BENCH_EXPORT_COMPARE=1 it also builds the
// archive that way once more and compares the bytes themselves.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <string_view>

#include "bench/support/BenchData.hpp"
#include "model/ExportTexts.hpp"
#include "platform/AtomicFile.hpp"

namespace {

// Every operator new of the process passes here, so the peak of live heap bytes during one call
// is known exactly. SQLite allocates with malloc directly; its own peak is counted by SQLite.
std::atomic<std::size_t> liveBytes{0};

// The program turns SQLite's own memory counting off at its first connection; this bench reads
// SQLite's peak, so it starts SQLite with the counting on first, before main, which keeps it on.
const bool kSqliteCountsMemory = [] {
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1);
  return sqlite3_initialize() == SQLITE_OK;
}();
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

// The process's resident memory now ("VmRSS") or at its peak ("VmHWM"), in MB.
double residentMB(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1)) / 1024;  // in kB
  return 0;
}

// Starts the resident peak afresh from the memory resident now (Linux: "5" to clear_refs), so that
// the peak of one call is seen, not the database's generation before it.
void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }

namespace lanternmoss::bench {
namespace {

// The SHA-256 of the archive of the six-month file saved the way before it was streamed: the
// whole archive built in memory and re-printed at once. Measured with LM_BENCH_EXPORT_COMPARE=1
// (and with the previous build's own program); the generator's data are fixed, so it changes
// only with them.
constexpr const char* kArchiveDigestBefore = "ad376b6112cef2aa8b6023782b33f92b19dc012271b304e0432bece660b12d45";

std::string hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// The SHA-256 of a file, read a megabyte at a time.
std::string fileDigest(const std::filesystem::path& path) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  std::ifstream file(path, std::ios::binary);
  std::string buffer(1 << 20, '\0');
  while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || file.gcount() > 0)
    EVP_DigestUpdate(context, buffer.data(), static_cast<std::size_t>(file.gcount()));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, digest, &length);
  EVP_MD_CTX_free(context);
  return hex(digest, length);
}

bool sameBytes(const std::filesystem::path& path, const std::string& expected) {
  std::ifstream file(path, std::ios::binary);
  std::string buffer(1 << 20, '\0');
  std::size_t offset = 0;
  while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || file.gcount() > 0) {
    const auto got = static_cast<std::size_t>(file.gcount());
    if (expected.compare(offset, got, buffer.data(), got) != 0) return false;
    offset += got;
  }
  return offset == expected.size();
}

void BM_ExportJSON(benchmark::State& state) {
  TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "Lanternmoss.sqlite";
  const std::filesystem::path archivePath = folder.path() / "Lanternmoss-technical-archive.json";
  const DatabaseFigures figures = copySixMonthDatabase(path);
  BucketStore store(path.string(), systemClock());

  double peakHeapMB = 0;
  double peakSqliteMB = 0;
  double residentRise = 0;
  for (auto _ : state) {
    const double residentBefore = residentMB("VmRSS");
    resetResidentPeak();
    const std::size_t baseline = liveBytes.load();
    peakBytes.store(baseline);
    sqlite3_memory_highwater(1);
    AtomicFileWriter file(archivePath);
    store.writeArchive(std::nullopt, BucketStore::ArchiveLayout::readable,
                       [&file](std::string_view piece) { file.write(piece); });
    file.commit();
    peakHeapMB = std::max(peakHeapMB, static_cast<double>(peakBytes.load() - baseline) / (1024 * 1024));
    peakSqliteMB = std::max(peakSqliteMB, static_cast<double>(sqlite3_memory_highwater(0)) / (1024 * 1024));
    residentRise = std::max(residentRise, residentMB("VmHWM") - residentBefore);
  }

  const std::string digest = fileDigest(archivePath);
  std::fprintf(stderr, "archive of the six-month file: %s, SHA-256 %s\n",
               std::to_string(std::filesystem::file_size(archivePath)).c_str(), digest.c_str());
  state.counters["archive_MB"] = static_cast<double>(std::filesystem::file_size(archivePath)) / (1024 * 1024);
  // What C++ allocated at the peak, and SQLite's own peak beside it (page cache, sorter).
  state.counters["peak_heap_MB"] = peakHeapMB + peakSqliteMB;
  state.counters["peak_new_MB"] = peakHeapMB;
  state.counters["peak_sqlite_MB"] = peakSqliteMB;
  // The resident peak during the call above the memory resident before it.
  state.counters["resident_rise_MB"] = residentRise;
  state.counters["bytes_as_before"] = digest == kArchiveDigestBefore ? 1 : 0;
  if (const char* compare = std::getenv("LM_BENCH_EXPORT_COMPARE"); compare && std::string(compare) == "1") {
    // The road before: the whole archive in memory, re-printed at once.
    const std::string before = prettyPrintedJSONString(store.exportJSON(std::nullopt));
    state.counters["bytes_same_as_in_memory"] = sameBytes(archivePath, before) ? 1 : 0;
  }
  state.counters["raw_events"] = static_cast<double>(figures.rawEvents);
  state.counters["segments"] = static_cast<double>(figures.segments);
  state.SetLabel("saved as the program saves it");
}
BENCHMARK(BM_ExportJSON)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
