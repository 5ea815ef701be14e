#pragma once

// SQLite's files seen from below: while one lives it is the default VFS of the process, passing
// everything to the one it replaced and noting, for each database file and log, the writes, the
// flushes to disk, and the end of each write transaction (the log's write lock given back).
// What the store's pragmas and checkpoints ask of the disk is then plain to see. One at a time.

#include <sqlite3.h>

#include <mutex>
#include <string>
#include <vector>

namespace lanternmoss::test {

class SyncRecordingVfs {
 public:
  enum class Kind { write, sync, endOfWriteTransaction };
  struct Event {
    Kind kind;
    std::string path;  // the file's name as SQLite opened it

    bool operator==(const Event&) const = default;
  };

  SyncRecordingVfs();
  ~SyncRecordingVfs();
  SyncRecordingVfs(const SyncRecordingVfs&) = delete;
  SyncRecordingVfs& operator=(const SyncRecordingVfs&) = delete;

  std::vector<Event> events() const;
  void clear();

  // A file as SQLite holds it here: this, then the real VFS's own file.
  struct File;

 private:
  friend struct SyncRecordingMethods;
  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
  void note(Kind kind, const std::string& path);

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace lanternmoss::test
