#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

namespace lanternmoss {

// Owns an open file descriptor and closes it when it goes out of scope.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~FileDescriptor() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset();

 private:
  int fd_ = -1;
};

struct BoundedRead {
  std::string bytes;
  bool tooLarge = false;  // more than the limit was there; bytes then holds limit + 1 of them
  int error = 0;          // errno of a failed read, else 0
};

// Reads to the end, but never more than limit + 1 bytes, so that outside data cannot
// make us allocate more than the limit however large it claims or turns out to be.
BoundedRead readAtMost(int fd, std::size_t limit);

// A small file read whole, if it is one: opened without blocking and read only when it is a
// regular file (a link is followed), so that a pipe in its place cannot stall the caller nor an
// endless device fill the memory; never more than limit + 1 bytes are read.
struct RegularFileRead {
  enum class Outcome {
    read,      // bytes holds the whole file
    missing,   // no such file (or a missing folder on the way)
    unusable,  // something else, or a file that cannot be opened or read: see problem
    tooLarge,  // a regular file longer than the limit: see problem
  };
  Outcome outcome = Outcome::missing;
  std::string bytes;
  std::string problem;  // "it is not a regular file", "it cannot be read (Permission denied)", ...
  uid_t owner = 0;      // of the file read
  mode_t mode = 0;
};
RegularFileRead readRegularFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace lanternmoss
