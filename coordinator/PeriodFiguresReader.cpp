#include "coordinator/PeriodFiguresReader.hpp"

#include <algorithm>
#include <latch>
#include <numeric>
#include <optional>
#include <utility>

#include "platform/SerialQueue.hpp"

namespace lanternmoss {

struct PeriodFiguresReader::Worker {
  explicit Worker(std::size_t number) : queue("com.velmora.Lanternmoss.period" + std::to_string(number)) {}

  // Used on the queue's thread alone; kept from one read to the next, with the payloads they
  // decoded. Declared before the queue, so that the queue's thread has ended when they go.
  std::unique_ptr<BucketStore> store;
  std::unique_ptr<AnalyticsCalendar> calendar;
  SerialQueue queue;
};

namespace {

// The page cache of a worker's connection, in KiB (SQLite's own default is about 2 MB).
constexpr int kWorkerCacheKiB = 256;

// What one worker's part came to.
struct PartResult {
  std::optional<AnalyticsBuilder::PeriodSnapshotAccumulator> figures;
  std::vector<BucketStore::UnreadableRow> unreadable;
};

void addSessions(BucketStore& store, std::span<const FocusSessionRecord> sessions,
                 AnalyticsBuilder::PeriodSnapshotAccumulator& figures) {
  store.forEachListedSession(sessions, [&](const PeriodSession& read) {
    figures.addSession(read.session, read.segments, read.appEvents, read.browserEvents);
  });
}

// Waits for the workers' parts however the caller's own part ends: their tasks use its frame.
class PartsGuard {
 public:
  explicit PartsGuard(std::latch& done) : done_(done) {}
  PartsGuard(const PartsGuard&) = delete;
  PartsGuard& operator=(const PartsGuard&) = delete;
  ~PartsGuard() { done_.wait(); }

 private:
  std::latch& done_;
};

}  // namespace

PeriodFiguresReader::PeriodFiguresReader(std::string databasePath, const Clock& clock, LocaleContext locale,
                                         std::size_t workers)
    : databasePath_(std::move(databasePath)), clock_(clock), locale_(std::move(locale)) {
  workers_.reserve(workers);
  for (std::size_t number = 1; number <= workers; ++number) workers_.push_back(std::make_unique<Worker>(number));
}

PeriodFiguresReader::~PeriodFiguresReader() = default;

void PeriodFiguresReader::open(Worker& worker) const {
  if (!worker.store) {
    auto store = std::make_unique<BucketStore>(BucketStore::ReadOnly{}, databasePath_, clock_);
    // A part passes over each of its pages once; what is worth keeping between reads are the
    // indexes' inner pages, and a full-sized cache per worker would only hold memory.
    store->database().execute("PRAGMA cache_size = -" + std::to_string(kWorkerCacheKiB) + ";");
    worker.store = std::move(store);
  }
  if (!worker.calendar) worker.calendar = std::make_unique<AnalyticsCalendar>(locale_);
}

void PeriodFiguresReader::prepare() {
  if (databasePath_.empty()) return;
  for (const std::unique_ptr<Worker>& worker : workers_)
    worker->queue.post([this, &worker = *worker] {
      try {
        open(worker);
      } catch (...) {
        // Tried again by the first read that hands this worker a part.
      }
    });
}

std::vector<std::vector<FocusSessionRecord>> PeriodFiguresReader::split(std::span<const FocusSessionRecord> sessions,
                                                                        std::size_t parts, Date periodEnd) {
  if (sessions.empty()) return {};
  parts = std::clamp<std::size_t>(parts, 1, sessions.size());
  std::vector<std::vector<FocusSessionRecord>> lists(parts);
  const auto length = [&](const FocusSessionRecord& session) {
    return std::max(0.0, session.endedAt.value_or(periodEnd) - session.startedAt);
  };
  // The longest first, each to the part with the least so far.
  std::vector<std::size_t> longestFirst(sessions.size());
  std::iota(longestFirst.begin(), longestFirst.end(), std::size_t{0});
  std::stable_sort(longestFirst.begin(), longestFirst.end(),
                   [&](std::size_t a, std::size_t b) { return length(sessions[a]) > length(sessions[b]); });
  std::vector<double> load(parts, 0);
  std::vector<std::vector<std::size_t>> chosen(parts);
  for (const std::size_t index : longestFirst) {
    const std::size_t part = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    load[part] += length(sessions[index]);
    chosen[part].push_back(index);
  }
  for (std::size_t part = 0; part < parts; ++part) {
    std::sort(chosen[part].begin(), chosen[part].end());
    for (const std::size_t index : chosen[part]) lists[part].push_back(sessions[index]);
  }
  return lists;
}

AnalyticsBuilder::PeriodSnapshotAccumulator PeriodFiguresReader::read(BucketStore& store, AnalyticsPeriod period,
                                                                      Date anchor, const AnalyticsCalendar& calendar) {
  AnalyticsBuilder::PeriodSnapshotAccumulator figures(period, anchor, calendar);
  const DateInterval interval = figures.interval();
  const std::vector<FocusSessionRecord> sessions = store.sessionsOverlapping(interval.start, interval.end);
  const std::size_t parts = std::min(workers_.size() + 1, sessions.size() / kSessionsPerPart);
  if (parts < 2 || databasePath_.empty() || store.database().inTransaction()) {
    addSessions(store, sessions, figures);
    return figures;
  }

  const std::vector<std::vector<FocusSessionRecord>> lists = split(sessions, parts, interval.end);
  // The first list is the caller's; the others go to the workers.
  const std::size_t handed = lists.size() - 1;
  std::vector<PartResult> results(handed);
  // Each worker's figures start from this, on its own calendar.
  const AnalyticsBuilder::PeriodSnapshotAccumulator blank = figures.emptyPart(calendar);
  std::latch done(static_cast<std::ptrdiff_t>(handed));
  {
    const PartsGuard waitForWorkers(done);
    for (std::size_t part = 0; part < handed; ++part) {
      Worker& worker = *workers_[part];
      const bool queued = worker.queue.post([&, part] {
        PartResult& result = results[part];
        try {
          open(worker);
          result.figures.emplace(blank.emptyPart(*worker.calendar));
          addSessions(*worker.store, lists[part + 1], *result.figures);
          result.unreadable = worker.store->takeUnreadableRows();
        } catch (...) {
          // Read again on the caller's store below, which names the rows it leaves out itself.
          result.figures.reset();
        }
        done.count_down();
      });
      // A stopped queue leaves its part to the caller.
      if (!queued) done.count_down();
    }
    addSessions(store, lists.front(), figures);
  }

  for (std::size_t part = 0; part < handed; ++part) {
    PartResult& result = results[part];
    store.noteUnreadableRows(result.unreadable);
    if (result.figures)
      figures.absorb(std::move(*result.figures));
    else
      addSessions(store, lists[part + 1], figures);
  }
  return figures;
}

}  // namespace lanternmoss
