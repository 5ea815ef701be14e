#pragma once

// The flush to disk (fsync) that the program's own durable writes go through: the temporary file
// and the folder of an atomic replacement, and the database's folder once its schema is in
// place. A test may put another function in its place, to see the flushes or to make them fail.

#include <unistd.h>

#include <atomic>

namespace lanternmoss {

using FileSyncFunction = int (*)(int fd);

namespace detail {
inline std::atomic<FileSyncFunction>& fileSyncSlot() {
  static std::atomic<FileSyncFunction> slot{&::fsync};
  return slot;
}
}  // namespace detail

// Flushes the file or folder open at `fd` to disk: 0, or -1 with errno set, as fsync(2) answers.
inline int syncToDisk(int fd) { return detail::fileSyncSlot().load(std::memory_order_acquire)(fd); }

// Puts `function` in the place of the flush (fsync when null) for the whole process, and returns
// the one it replaces.
inline FileSyncFunction replaceFileSync(FileSyncFunction function) {
  return detail::fileSyncSlot().exchange(function != nullptr ? function : &::fsync, std::memory_order_acq_rel);
}

}  // namespace lanternmoss
