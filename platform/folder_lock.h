// The lock of a working folder: one program at a time works on the database
// tables of a folder.
//
// The lock is an advisory lock (flock) on the file ZENITHARO.LCK in the folder,
// taken without waiting. Locks of two separate FolderLock objects contend also
// inside one process. The kernel drops the lock when the program ends, however
// it ends, so a program that died never leaves the folder locked. The file
// holds nothing; the holder removes it when it lets the lock go (one left by a
// program that died is taken over by the next).
//
// A lock holds or refuses: a folder whose lock file cannot be made or opened as
// a plain file of the folder (a symbolic link of that name, dangling or not, a
// folder, FIFO or device, another user's file that cannot be read, a file
// system that keeps no locks) cannot be locked, and is then not worked on. The
// name is never followed out of the folder, so nothing is made anywhere else.
//
// While a file system other than the host's is installed (tests, see files.h),
// the lock is kept in memory instead: it contends only with the locks of the
// same process on the same file system and touches no file.
//
// A host may keep the locks itself (SetHostFolderLocks: the browser host's
// cross-tab locks); Acquire and Release then go to it in place of both.
#pragma once

#include <string>

namespace platform {

inline constexpr char kFolderLockFile[] = "ZENITHARO.LCK";

// Why Acquire gave no lock.
enum class LockRefusal {
  kNone,            // it did not refuse
  kHeld,            // another holder has the lock
  kWriteProtected,  // there is no lock file and the folder takes no new file
  kUnusable,        // the lock file cannot be made or opened as a plain file, or not locked
};

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of the folder ("": the current one, else a path ending in
  // "/"). Returns true when this object holds it then (nothing happens when it
  // held it already); false when no lock can be had, Refusal() saying why.
  bool Acquire(const std::string& folder = "");
  // Gives the lock up (nothing when none is held).
  void Release();
  bool Held() const { return fd_ >= 0 || !memory_key_.empty() || !host_key_.empty(); }
  // Why the last Acquire returned false (kNone after one that returned true).
  LockRefusal Refusal() const { return refusal_; }

 private:
  bool AcquireFromHost(const std::string& name);
  void ReleaseToHost();
  // Opens the lock file in the folder handle `at` as a plain file, made when
  // missing; -1 with refusal_ set when that cannot be done.
  int OpenLockFile(int at, const std::string& name);

  int fd_ = -1;             // the open lock file of a host lock
  int at_ = -1;             // the folder handle its name is taken in
  std::string name_;        // its name
  std::string memory_key_;  // the name of an in-memory lock
  std::string host_key_;    // the name of a lock the host keeps
  LockRefusal refusal_ = LockRefusal::kNone;
};

// Locks that the host keeps. Acquire gets the full name of the lock file and
// returns false when another holder has that lock; Release gives it up. Both
// unset (the default): the lock file or the in-memory lock above.
struct HostFolderLocks {
  bool (*Acquire)(const std::string& name) = nullptr;
  void (*Release)(const std::string& name) = nullptr;
};
void SetHostFolderLocks(const HostFolderLocks& locks);

}  // namespace platform
