// The lock of a working folder (see folder_lock.h).
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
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

// The host locks held, let go at exit too: a program may end from inside a
// screen (std::exit) without unwinding to the lock's owner.
std::set<FolderLock*>& HeldLocks() {
  static std::set<FolderLock*> held;
  return held;
}

void ReleaseAtExit() {
  std::set<FolderLock*> held = HeldLocks();
  for (FolderLock* lock : held) lock->Release();
}

HostFolderLocks& TheHostFolderLocks() {
  static HostFolderLocks locks;
  return locks;
}

}  // namespace

int FolderLock::OpenLockFile(int at, const std::string& name) {
  // Never through a symbolic link (a dangling one would make its target
  // elsewhere) and never waiting (a FIFO of that name would hold the open).
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd = ::openat(at, name.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // A lock file another user made may be readable only; a read-only
    // descriptor carries the lock as well.
    fd = ::openat(at, name.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == ENOENT) {
      refusal_ = LockRefusal::kWriteProtected;
      return -1;
    }
  }
  if (fd < 0) {
    refusal_ = LockRefusal::kUnusable;
    return -1;
  }
  struct stat opened;
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    refusal_ = LockRefusal::kUnusable;
    return -1;
  }
  return fd;
}

bool FolderLock::Acquire(const std::string& folder) {
  if (Held()) return true;
  refusal_ = LockRefusal::kNone;
  const std::string name = folder + kFolderLockFile;
  if (TheHostFolderLocks().Acquire != nullptr) return AcquireFromHost(name);
  FileSystem& files = Files();
  if (dynamic_cast<HostFileSystem*>(&files) == nullptr) {
    std::string key = MemoryKey(files, name);
    if (!MemoryLocks().insert(key).second) {
      refusal_ = LockRefusal::kHeld;
      return false;
    }
    memory_key_ = std::move(key);
    return true;
  }
  // The lock file lives only while a holder has it: the holder removes it
  // before it lets go. A program that opened the file just before it was
  // removed would lock a file no longer in the folder, so a lock counts only
  // when the file locked is still the one of that name; else try again.
  const int at = static_cast<HostFileSystem&>(files).FolderHandle();
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = OpenLockFile(at, name);
    if (fd < 0) return false;
    int rc;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      // Busy: another holder; any other error: a file system without locks.
      refusal_ = errno == EWOULDBLOCK ? LockRefusal::kHeld : LockRefusal::kUnusable;
      ::close(fd);
      return false;
    }
    struct stat locked, named;
    if (::fstat(fd, &locked) == 0 &&
        ::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      fd_ = fd;
      at_ = at;
      name_ = name;
      HeldLocks().insert(
          this);  // the set is made before the handler is registered, so it outlives it
      static const bool kRegistered = std::atexit(ReleaseAtExit) == 0;
      (void)kRegistered;
      return true;
    }
    ::close(fd);
  }
  // The file kept being replaced under the name: other programs take and leave it.
  refusal_ = LockRefusal::kHeld;
  return false;
}

void FolderLock::Release() {
  if (!host_key_.empty()) ReleaseToHost();
  if (fd_ >= 0) {
    ::unlinkat(at_, name_.c_str(), 0);  // may fail for another user's file: it then stays
    ::close(fd_);                       // closing the only descriptor drops the lock
    fd_ = -1;
    HeldLocks().erase(this);
  }
  if (!memory_key_.empty()) {
    MemoryLocks().erase(memory_key_);
    memory_key_.clear();
  }
}

// --- Locks that the host keeps (SetHostFolderLocks) ---

void SetHostFolderLocks(const HostFolderLocks& locks) { TheHostFolderLocks() = locks; }

// As a host lock, it is let go at exit too.
bool FolderLock::AcquireFromHost(const std::string& name) {
  std::string key = Files().FullPath(name);
  if (!TheHostFolderLocks().Acquire(key)) {
    refusal_ = LockRefusal::kHeld;
    return false;
  }
  host_key_ = std::move(key);
  HeldLocks().insert(this);
  static const bool kRegistered = std::atexit(ReleaseAtExit) == 0;
  (void)kRegistered;
  return true;
}

void FolderLock::ReleaseToHost() {
  if (TheHostFolderLocks().Release != nullptr) TheHostFolderLocks().Release(host_key_);
  host_key_.clear();
  HeldLocks().erase(this);
}

}  // namespace platform
