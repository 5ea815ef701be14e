#include "platform/FileDescriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace lanternmoss {

void FileDescriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

BoundedRead readAtMost(int fd, std::size_t limit) {
  BoundedRead result;
  // The buffer grows as the bytes come: most files are small, and a buffer of the whole limit
  // (a megabyte for the configuration, read on every lookup) costs its pages each time.
  constexpr std::size_t kFirstBuffer = 16 * 1024;
  const std::size_t most = limit + 1;
  result.bytes.resize(std::min(most, kFirstBuffer));
  std::size_t total = 0;
  while (true) {
    if (total == result.bytes.size()) {
      if (total >= most) break;
      result.bytes.resize(total > most / 2 ? most : total * 2);
    }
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

RegularFileRead readRegularFile(const std::filesystem::path& path, std::size_t limit) {
  RegularFileRead result;
  const auto refuse = [&](RegularFileRead::Outcome outcome, std::string problem) {
    result.outcome = outcome;
    result.problem = std::move(problem);
    result.bytes.clear();
    return result;
  };
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return result;
    return refuse(RegularFileRead::Outcome::unusable,
                  std::string("it cannot be opened (") + std::strerror(errno) + ")");
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0)
    return refuse(RegularFileRead::Outcome::unusable,
                  std::string("it cannot be inspected (") + std::strerror(errno) + ")");
  if (!S_ISREG(status.st_mode)) return refuse(RegularFileRead::Outcome::unusable, "it is not a regular file");
  const std::string tooLarge = "it is larger than " + std::to_string(limit) + " bytes";
  if (static_cast<std::uint64_t>(status.st_size) > limit) return refuse(RegularFileRead::Outcome::tooLarge, tooLarge);
  BoundedRead read = readAtMost(fd.get(), limit);
  if (read.error != 0)
    return refuse(RegularFileRead::Outcome::unusable,
                  std::string("it cannot be read (") + std::strerror(read.error) + ")");
  // It grew since it was inspected.
  if (read.tooLarge) return refuse(RegularFileRead::Outcome::tooLarge, tooLarge);
  result.outcome = RegularFileRead::Outcome::read;
  result.bytes = std::move(read.bytes);
  result.owner = status.st_uid;
  result.mode = status.st_mode;
  return result;
}

}  // namespace lanternmoss
