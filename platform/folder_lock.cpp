// The lock of a working folder (see folder_lock.h).
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <set>

#include "platform/files.h"

namespace platform {

namespace {

// The in-memory locks held in this process: file system and lock file name.
std::set<std::string>& MemoryLocks() {
  static std::set<std::string> locks;
  return locks;
}

// The key of an in-memory lock: one name space per installed file system.
std::string MemoryKey(FileSystem& files, const std::string& name) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(&files)) + ":" + files.Expand(name);
}

}  // namespace

bool FolderLock::Acquire(const std::string& folder) {
  if (Held()) return true;
  const std::string name = folder + kFolderLockFile;
  FileSystem& files = Files();
  if (dynamic_cast<HostFileSystem*>(&files) == nullptr) {
    std::string key = MemoryKey(files, name);
    if (!MemoryLocks().insert(key).second) return false;
    memory_key_ = std::move(key);
    return true;
  }
  // A lock file another user made may be readable only; a read-only
  // descriptor carries the lock as well.
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return true;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return !busy;
  }
  fd_ = fd;
  return true;
}

void FolderLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the only descriptor drops the lock
    fd_ = -1;
  }
  if (!memory_key_.empty()) {
    MemoryLocks().erase(memory_key_);
    memory_key_.clear();
  }
}

}  // namespace platform
