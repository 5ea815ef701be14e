#include "tests/storage/SyncRecordingVfs.hpp"

#include <stdexcept>

namespace lanternmoss::test {

struct SyncRecordingVfs::File {
  sqlite3_file base;  // first, as SQLite sees it
  sqlite3_file* real;
  SyncRecordingVfs* owner;
  std::string* path;
};

namespace {

using File = SyncRecordingVfs::File;

File& own(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
sqlite3_file* real(sqlite3_file* file) { return own(file).real; }
sqlite3_vfs* realVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

}  // namespace

// The methods of a file: each passes the call on to the real file.
struct SyncRecordingMethods {
  static int close(sqlite3_file* file) {
    const int result = real(file)->pMethods->xClose(real(file));
    delete own(file).path;
    own(file).path = nullptr;
    return result;
  }
  static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
  }
  static int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    own(file).owner->note(SyncRecordingVfs::Kind::write, *own(file).path);
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
  }
  static int truncate(sqlite3_file* file, sqlite3_int64 size) {
    return real(file)->pMethods->xTruncate(real(file), size);
  }
  static int sync(sqlite3_file* file, int flags) {
    own(file).owner->note(SyncRecordingVfs::Kind::sync, *own(file).path);
    return real(file)->pMethods->xSync(real(file), flags);
  }
  static int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return real(file)->pMethods->xFileSize(real(file), size);
  }
  static int lock(sqlite3_file* file, int level) { return real(file)->pMethods->xLock(real(file), level); }
  static int unlock(sqlite3_file* file, int level) { return real(file)->pMethods->xUnlock(real(file), level); }
  static int checkReservedLock(sqlite3_file* file, int* out) {
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
  }
  static int fileControl(sqlite3_file* file, int op, void* argument) {
    return real(file)->pMethods->xFileControl(real(file), op, argument);
  }
  static int sectorSize(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }
  static int deviceCharacteristics(sqlite3_file* file) {
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
  }
  static int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped) {
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, mapped);
  }
  static int shmLock(sqlite3_file* file, int offset, int count, int flags) {
    const int result = real(file)->pMethods->xShmLock(real(file), offset, count, flags);
    // Slot 0 is the log's write lock: given back, a write transaction has ended.
    if (result == SQLITE_OK && offset == 0 && count == 1 && flags == (SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE))
      own(file).owner->note(SyncRecordingVfs::Kind::endOfWriteTransaction, *own(file).path);
    return result;
  }
  static void shmBarrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }
  static int shmUnmap(sqlite3_file* file, int deleteFlag) {
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
  }
  static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
    return real(file)->pMethods->xFetch(real(file), offset, amount, pointer);
  }
  static int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
    return real(file)->pMethods->xUnfetch(real(file), offset, pointer);
  }

  static constexpr sqlite3_io_methods kMethods = {
      3,
      &close,
      &read,
      &write,
      &truncate,
      &sync,
      &fileSize,
      &lock,
      &unlock,
      &checkReservedLock,
      &fileControl,
      &sectorSize,
      &deviceCharacteristics,
      &shmMap,
      &shmLock,
      &shmBarrier,
      &shmUnmap,
      &fetch,
      &unfetch,
  };
};

namespace {

// The VFS's own calls, each passed to the real VFS.
int forwardDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDir);
}
int forwardAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, out);
}
int forwardFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return realVfs(vfs)->xFullPathname(realVfs(vfs), name, size, out);
}
void* forwardDlOpen(sqlite3_vfs* vfs, const char* name) { return realVfs(vfs)->xDlOpen(realVfs(vfs), name); }
void forwardDlError(sqlite3_vfs* vfs, int size, char* out) { realVfs(vfs)->xDlError(realVfs(vfs), size, out); }
void (*forwardDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return realVfs(vfs)->xDlSym(realVfs(vfs), handle, symbol);
}
void forwardDlClose(sqlite3_vfs* vfs, void* handle) { realVfs(vfs)->xDlClose(realVfs(vfs), handle); }
int forwardRandomness(sqlite3_vfs* vfs, int size, char* out) {
  return realVfs(vfs)->xRandomness(realVfs(vfs), size, out);
}
int forwardSleep(sqlite3_vfs* vfs, int microseconds) { return realVfs(vfs)->xSleep(realVfs(vfs), microseconds); }
int forwardCurrentTime(sqlite3_vfs* vfs, double* out) { return realVfs(vfs)->xCurrentTime(realVfs(vfs), out); }
int forwardLastError(sqlite3_vfs* vfs, int size, char* out) {
  return realVfs(vfs)->xGetLastError(realVfs(vfs), size, out);
}
int forwardCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), out);
}

SyncRecordingVfs* recorder = nullptr;

}  // namespace

SyncRecordingVfs::SyncRecordingVfs() {
  sqlite3_initialize();
  real_ = sqlite3_vfs_find(nullptr);
  if (real_ == nullptr || real_->iVersion < 2) throw std::runtime_error("no default SQLite VFS to wrap");
  vfs_.iVersion = 2;
  vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
  vfs_.mxPathname = real_->mxPathname;
  vfs_.zName = "lm-sync-recorder";
  vfs_.pAppData = real_;
  vfs_.xOpen = &SyncRecordingVfs::open;
  vfs_.xDelete = &forwardDelete;
  vfs_.xAccess = &forwardAccess;
  vfs_.xFullPathname = &forwardFullPathname;
  vfs_.xDlOpen = &forwardDlOpen;
  vfs_.xDlError = &forwardDlError;
  vfs_.xDlSym = &forwardDlSym;
  vfs_.xDlClose = &forwardDlClose;
  vfs_.xRandomness = &forwardRandomness;
  vfs_.xSleep = &forwardSleep;
  vfs_.xCurrentTime = &forwardCurrentTime;
  vfs_.xGetLastError = &forwardLastError;
  vfs_.xCurrentTimeInt64 = &forwardCurrentTimeInt64;
  recorder = this;
  sqlite3_vfs_register(&vfs_, 1);
}

SyncRecordingVfs::~SyncRecordingVfs() {
  sqlite3_vfs_unregister(&vfs_);
  sqlite3_vfs_register(real_, 1);
  recorder = nullptr;
}

int SyncRecordingVfs::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  File& wrapped = own(file);
  wrapped.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(File));
  wrapped.owner = recorder;
  wrapped.path = nullptr;
  wrapped.base.pMethods = nullptr;
  const int result = realVfs(vfs)->xOpen(realVfs(vfs), name, wrapped.real, flags, outFlags);
  if (wrapped.real->pMethods == nullptr) return result;
  wrapped.path = new std::string(name != nullptr ? name : "");
  wrapped.base.pMethods = &SyncRecordingMethods::kMethods;
  return result;
}

void SyncRecordingVfs::note(Kind kind, const std::string& path) {
  const std::lock_guard lock(mutex_);
  events_.push_back({kind, path});
}

std::vector<SyncRecordingVfs::Event> SyncRecordingVfs::events() const {
  const std::lock_guard lock(mutex_);
  return events_;
}

void SyncRecordingVfs::clear() {
  const std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace lanternmoss::test
