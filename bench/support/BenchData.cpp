#include "bench/support/BenchData.hpp"

#include <cstdio>
#include <memory>
#include <mutex>

#include "storage/BucketStore.hpp"

namespace lanternmoss::bench {

namespace {

struct CachedDatabase {
  std::once_flag once;
  std::unique_ptr<TemporaryFolder> folder;
  std::filesystem::path path;
  DatabaseFigures figures;
};

CachedDatabase& sixMonthCache() {
  static CachedDatabase cache;
  return cache;
}

}  // namespace

DatabaseFigures copySixMonthDatabase(const std::filesystem::path& path) {
  CachedDatabase& cache = sixMonthCache();
  std::call_once(cache.once, [&] {
    cache.folder = std::make_unique<TemporaryFolder>();
    cache.path = cache.folder->path() / "Lanternmoss.sqlite";
    {
      BucketStore store(cache.path.string(), systemClock());
      cache.figures = generated::storeSixMonths(store);
    }
    std::fprintf(stderr,
                 "six-month database: %zu sessions, %zu raw events, %zu segments, %zu rules (built in %.1f s)\n",
                 cache.figures.sessions, cache.figures.rawEvents, cache.figures.segments, cache.figures.rules,
                 cache.figures.seconds);
  });
  std::filesystem::copy_file(cache.path, path, std::filesystem::copy_options::overwrite_existing);
  return cache.figures;
}

}  // namespace lanternmoss::bench
