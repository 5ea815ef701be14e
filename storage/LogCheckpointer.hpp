#pragma once

// Copies the write-ahead log back into the database file on a connection and thread of its
// own, so that no commit of the writer waits for the copy and its two flushes.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace lanternmoss {

class LogCheckpointer {
 public:
  // A checkpoint is asked for once the log holds this many pages (SQLite's own threshold, so
  // a power cut can lose no more than before), and then copies while the writer goes on.
  static constexpr int kCheckpointPages = 1000;
  // A log file left larger than this (a long reader held the copy back, one large write went
  // through, or a writer that never pauses left the copy no moment to catch up) is copied
  // whole and cut back to nothing as soon as no reader or writer is in the way: without it
  // the file would keep the largest size it ever reached.
  static constexpr std::uintmax_t kTruncateBytes = 16u * 1024 * 1024;
  // A log still this long (a writer that never pauses took every moment the cut needs) is
  // copied by the writer itself after its commit, as SQLite's own checkpoint would, so that the
  // log stays bounded whatever the pace of the writes. No live session writes at that pace.
  static constexpr int kWriterCheckpointPages = 8 * kCheckpointPages;

  // Nothing is opened or started until the first checkpoint is asked for.
  explicit LogCheckpointer(std::string path);
  LogCheckpointer(const LogCheckpointer&) = delete;
  LogCheckpointer& operator=(const LogCheckpointer&) = delete;
  // Waits for a checkpoint under way to end; the log left over is the writer's to copy when
  // it closes.
  ~LogCheckpointer();

  // Called by the writer after each commit with the pages the log now holds. True when the
  // writer has to copy the log itself: it has reached kWriterCheckpointPages (then only once
  // a copy under way on the thread has ended), or the checkpoints cannot run on a connection of
  // their own.
  bool logGrew(int pages);

 private:
  // Opens the thread's connection, then at each request one passive copy, and a truncating
  // one when the file is still too large.
  void run();

  const std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool requested_ = false;
  bool running_ = false;
  bool stopping_ = false;
  bool unavailable_ = false;
  // Started with the first request; declared last so that everything it reads exists before
  // it and still exists while it is joined.
  std::thread thread_;
};

}  // namespace lanternmoss
