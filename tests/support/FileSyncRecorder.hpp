#pragma once

// While one lives, every flush of the program's own durable writes (platform/FileSync.hpp) goes
// through it: it notes which file or folder was flushed, lets a test look around at that moment,
// and can make chosen flushes fail as a failing or read-only disk would. One at a time.

#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/FileSync.hpp"

namespace lanternmoss::test {

class FileSyncRecorder {
 public:
  struct Sync {
    std::filesystem::path path;  // what the descriptor named when it was flushed
    int error = 0;               // the errno it failed with, 0 when it was flushed
  };

  FileSyncRecorder();
  ~FileSyncRecorder();
  FileSyncRecorder(const FileSyncRecorder&) = delete;
  FileSyncRecorder& operator=(const FileSyncRecorder&) = delete;

  // Flushes of paths `matches` holds for fail with `error` from now on, without flushing.
  void failWhen(std::function<bool(const std::filesystem::path&)> matches, int error);
  // Called with the path at each flush, before it happens.
  void onSync(std::function<void(const std::filesystem::path&)> look);
  std::vector<Sync> syncs() const;

 private:
  static int sync(int fd);

  mutable std::mutex mutex_;
  std::vector<Sync> syncs_;
  std::function<bool(const std::filesystem::path&)> failing_;
  int error_ = 0;
  std::function<void(const std::filesystem::path&)> look_;
  FileSyncFunction replaced_ = nullptr;
};

}  // namespace lanternmoss::test
