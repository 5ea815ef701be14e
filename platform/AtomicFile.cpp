#include "platform/AtomicFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FileDescriptor.hpp"
#include "platform/FileSync.hpp"

namespace lanternmoss {
namespace {

[[noreturn]] void throwFailure(const std::filesystem::path& path, const char* step, int error) {
  throw AtomicFileError("Could not write " + path.string() + " (" + step + ": " + std::strerror(error) + ")");
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Writes all of the bytes; the errno of a failed write, else 0.
int writeAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}

// mkostemp's alphabet: what a temporary file's last six characters are made of.
constexpr std::string_view kTemporaryAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporarySuffixLength = 6;

std::string temporaryPrefix(const std::string& name) { return "." + name + "."; }

bool isTemporaryNameOf(std::string_view candidate, const std::string& name) {
  const std::string prefix = temporaryPrefix(name);
  if (candidate.size() != prefix.size() + kTemporarySuffixLength || !candidate.starts_with(prefix)) return false;
  return candidate.substr(prefix.size()).find_first_not_of(kTemporaryAlphabet) == std::string_view::npos;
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
  // Held until the file is renamed or removed: a file nobody holds is a killed writer's.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  lock_ = ::dup(fd_);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporaryGone_) ::unlink(temporaryPath_.c_str());
  if (lock_ >= 0) ::close(lock_);
}

void AtomicFileWriter::fail(const char* step, int error) {
  // The temporary file goes at once, not only when the writer does: a full disk gets its space back.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temporaryPath_.c_str());
  temporaryGone_ = true;
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  throwFailure(path_, step, error);
}

void AtomicFileWriter::write(std::string_view bytes) {
  if (fd_ < 0) throwFailure(path_, "write", EBADF);
  if (const int error = writeAll(fd_, bytes); error != 0) fail("write", error);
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
  ::close(lock_);
  lock_ = -1;
  syncFolder(folderOf(path_));
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, mode_t mode) {
  AtomicFileWriter file(path, mode);
  file.write(contents);
  file.commit();
}

void writeFileAtomicallyAt(int folder, const std::string& name, std::string_view contents, mode_t mode) {
  const std::filesystem::path shown(name);
  int fd = -1;
  std::string temporary;
  for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
    unsigned char random[kTemporarySuffixLength];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
      throwFailure(shown, "create temporary file", errno);
    temporary = temporaryPrefix(name);
    for (const unsigned char byte : random) temporary += kTemporaryAlphabet[byte % kTemporaryAlphabet.size()];
    fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) throwFailure(shown, "create temporary file", errno);
  }
  if (fd < 0) throwFailure(shown, "create temporary file", EEXIST);
  ::flock(fd, LOCK_EX | LOCK_NB);
  // Keeps the lock from the close to the rename.
  const FileDescriptor lock(::dup(fd));
  const auto fail = [&](const char* step, int error) {
    if (fd >= 0) ::close(fd);
    ::unlinkat(folder, temporary.c_str(), 0);
    throwFailure(shown, step, error);
  };
  if (const int error = writeAll(fd, contents); error != 0) fail("write", error);
  if (::fchmod(fd, mode) != 0) fail("set permissions", errno);
  if (syncToDisk(fd) != 0) fail("flush", errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) fail("close", errno);
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) fail("rename", errno);
  syncToDisk(folder);
}

std::size_t removeLeftoverTemporaryFiles(const std::filesystem::path& folder, const std::string& name) {
  FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid()) return 0;
  // The listing owns the descriptor it is given; the one kept here names the entries.
  DIR* listing = ::fdopendir(::dup(opened.get()));
  if (listing == nullptr) return 0;
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(listing))
    if (isTemporaryNameOf(entry->d_name, name)) candidates.emplace_back(entry->d_name);
  ::closedir(listing);

  std::size_t removed = 0;
  for (const std::string& candidate : candidates) {
    const FileDescriptor file(
        ::openat(opened.get(), candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat held {};
    if (!file.valid() || ::fstat(file.get(), &held) != 0) continue;
    if (!S_ISREG(held.st_mode) || held.st_uid != ::geteuid()) continue;
    // A writer still at work holds its lock.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // The name must still be the file inspected.
    struct stat named {};
    if (::fstatat(opened.get(), candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != held.st_dev ||
        named.st_ino != held.st_ino)
      continue;
    if (::unlinkat(opened.get(), candidate.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace lanternmoss
