#include "platform/FileDescriptor.hpp"

#include <unistd.h>

#include <cerrno>

namespace lanternmoss {

void FileDescriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

BoundedRead readAtMost(int fd, std::size_t limit) {
  BoundedRead result;
  result.bytes.resize(limit + 1);
  std::size_t total = 0;
  while (total < result.bytes.size()) {
    const ssize_t count = ::read(fd, result.bytes.data() + total, result.bytes.size() - total);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    total += static_cast<std::size_t>(count);
  }
  result.bytes.resize(total);
  result.tooLarge = total > limit;
  return result;
}

}  // namespace lanternmoss
