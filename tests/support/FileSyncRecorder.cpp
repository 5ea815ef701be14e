#include "tests/support/FileSyncRecorder.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace lanternmoss::test {
namespace {

FileSyncRecorder* active = nullptr;

}  // namespace

FileSyncRecorder::FileSyncRecorder() {
  active = this;
  replaced_ = replaceFileSync(&FileSyncRecorder::sync);
}

FileSyncRecorder::~FileSyncRecorder() {
  replaceFileSync(replaced_);
  active = nullptr;
}

void FileSyncRecorder::failWhen(std::function<bool(const std::filesystem::path&)> matches, int error) {
  const std::lock_guard lock(mutex_);
  failing_ = std::move(matches);
  error_ = error;
}

void FileSyncRecorder::onSync(std::function<void(const std::filesystem::path&)> look) {
  const std::lock_guard lock(mutex_);
  look_ = std::move(look);
}

std::vector<FileSyncRecorder::Sync> FileSyncRecorder::syncs() const {
  const std::lock_guard lock(mutex_);
  return syncs_;
}

int FileSyncRecorder::sync(int fd) {
  FileSyncRecorder& self = *active;
  std::error_code unnamed;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), unnamed);
  std::function<void(const std::filesystem::path&)> look;
  int error = 0;
  {
    const std::lock_guard lock(self.mutex_);
    look = self.look_;
    if (self.failing_ && self.failing_(path)) error = self.error_;
  }
  if (look) look(path);
  const int result = error != 0 ? -1 : ::fsync(fd);
  const int reported = error != 0 ? error : (result != 0 ? errno : 0);
  {
    const std::lock_guard lock(self.mutex_);
    self.syncs_.push_back({path, reported});
  }
  errno = reported;
  return result;
}

}  // namespace lanternmoss::test
