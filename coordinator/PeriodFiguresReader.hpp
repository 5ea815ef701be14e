#pragma once

// A period's figures read on several connections at once. The sessions are listed on the
// caller's store; their rows, which are almost all of the work (stepping, decoding, counting),
// are read in parts: one on the caller's thread, the others on worker threads, each with a
// read-only connection and a calendar of its own. A month of a heavy user's year is then read
// in a fraction of the time, which matters most when other programs keep every core busy and
// the caller's thread gets only a share of one.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/AnalyticsCalendar.hpp"
#include "engine/PeriodSnapshotAccumulator.hpp"
#include "model/LocaleContext.hpp"
#include "platform/Clock.hpp"
#include "storage/BucketStore.hpp"

namespace lanternmoss {

class PeriodFiguresReader {
 public:
  // Fewer sessions than this in a part are not worth a thread.
  static constexpr std::size_t kSessionsPerPart = 4;

  // `workers` threads beside the caller's, reading the file at `databasePath`; each opens its
  // connection at its first part.
  PeriodFiguresReader(std::string databasePath, const Clock& clock, LocaleContext locale, std::size_t workers);
  ~PeriodFiguresReader();
  PeriodFiguresReader(const PeriodFiguresReader&) = delete;
  PeriodFiguresReader& operator=(const PeriodFiguresReader&) = delete;

  // The figures of the period containing the anchor, equal to reading every session on `store`.
  // `store` reads alone when the period holds few sessions, and when it is inside a transaction
  // (another connection would not see the rows it has written). A part that a worker cannot
  // read is read again on `store`, so that a failure is the store's own, as for any read.
  AnalyticsBuilder::PeriodSnapshotAccumulator read(BucketStore& store, AnalyticsPeriod period, Date anchor,
                                                   const AnalyticsCalendar& calendar);

  // Opens each worker's connection and calendar on its own thread, ahead of the first read that
  // needs them; a connection that does not open is tried again at that read.
  void prepare();

  // The sessions split into at most `parts` lists of about equal work (a session's rows grow
  // with its length), each in the order given; no list is empty.
  static std::vector<std::vector<FocusSessionRecord>> split(std::span<const FocusSessionRecord> sessions,
                                                            std::size_t parts, Date periodEnd);

 private:
  struct Worker;
  // On the worker's own thread.
  void open(Worker& worker) const;

  std::string databasePath_;
  const Clock& clock_;
  LocaleContext locale_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace lanternmoss
