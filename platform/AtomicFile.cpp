#include "platform/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FileSync.hpp"

namespace lanternmoss {
namespace {

[[noreturn]] void throwFailure(const std::filesystem::path& path, const char* step, int error) {
  throw AtomicFileError("Could not write " + path.string() + " (" + step + ": " + std::strerror(error) + ")");
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename has happened; a folder we cannot open just is not flushed
  syncToDisk(fd);
  ::close(fd);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path, mode_t mode) : path_(std::move(path)), mode_(mode) {
  std::string pattern = (folderOf(path_) / ("." + path_.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) throwFailure(path_, "create temporary file", errno);
  temporaryPath_ = name.data();
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporaryGone_) ::unlink(temporaryPath_.c_str());
}

void AtomicFileWriter::fail(const char* step, int error) {
  // The temporary file goes at once, not only when the writer does: a full disk gets its space back.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temporaryPath_.c_str());
  temporaryGone_ = true;
  throwFailure(path_, step, error);
}

void AtomicFileWriter::write(std::string_view bytes) {
  if (fd_ < 0) throwFailure(path_, "write", EBADF);
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("write", errno);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

void AtomicFileWriter::commit() {
  if (fd_ < 0) throwFailure(path_, "commit", EBADF);
  if (::fchmod(fd_, mode_) != 0) fail("set permissions", errno);
  if (syncToDisk(fd_) != 0) fail("flush", errno);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) fail("close", errno);
  if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) fail("rename", errno);
  temporaryGone_ = true;  // it is the target now
  syncFolder(folderOf(path_));
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, mode_t mode) {
  AtomicFileWriter file(path, mode);
  file.write(contents);
  file.commit();
}

}  // namespace lanternmoss
