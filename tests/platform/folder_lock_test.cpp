// The folder lock: one holder at a time on a host folder, also between two
// objects of one process; the kernel frees it when its holder dies; a lock
// file that is not a plain file of the folder, or that cannot be opened,
// refuses the lock and nothing outside the folder changes; in memory, without
// a file, while another file system is installed.
#include "platform/folder_lock.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Takes the folder lock through several FolderLock objects, from this process and a forked one,
// and checks who is refused. Each test gets a fresh real folder, named by process id and removed
// afterwards, so the lock file can be looked for on disk. With a memory file system installed the
// same calls must leave no file at all.
class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zen_lock_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    folder_ = dir_.string() + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string folder_;
};

TEST_F(FolderLockTest, OneHolderAtATimeUntilReleasedOrDestroyed) {
  // Two objects of one process must exclude each other; a lock owned by the process as a whole
  // would let the second one in.
  FolderLock first, second;
  ASSERT_TRUE(first.Acquire(folder_));
  EXPECT_TRUE(first.Held());
  EXPECT_TRUE(fs::exists(dir_ / kFolderLockFile));
  EXPECT_FALSE(second.Acquire(folder_));
  EXPECT_FALSE(second.Held());
  EXPECT_TRUE(first.Acquire(folder_)) << "a holder asking again keeps its lock";
  // Acquiring twice is not counted: this single Release frees the folder.
  first.Release();
  EXPECT_FALSE(first.Held());
  ASSERT_TRUE(second.Acquire(folder_));
  {
    FolderLock third;
    EXPECT_FALSE(third.Acquire(folder_));
  }
  second.Release();
  {
    FolderLock third;
    EXPECT_TRUE(third.Acquire(folder_));
  }
  EXPECT_TRUE(first.Acquire(folder_)) << "the destroyed holder gave it up";
}

// The working folder of the host files, which the launcher sets, is the one
// taken; so is the process's current directory, which it enters as well.
TEST_F(FolderLockTest, TheCurrentFolderIsTheDefault) {
  const std::string previous = HostFiles().FolderPath();
  std::string error;
  ASSERT_TRUE(SetWorkingFolder(dir_.string(), &error)) << error;
  FolderLock here;
  const bool taken = here.Acquire();
  EXPECT_TRUE(SetWorkingFolder(previous, &error)) << error;
  ASSERT_TRUE(taken);
  FolderLock other;
  EXPECT_FALSE(other.Acquire(folder_));
}

TEST_F(FolderLockTest, AHolderThatDiesLeavesTheFolderFree) {
  int ready[2];
  // The child reports over this pipe once it has tried the lock, so the parent needs no waiting
  // time.
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FolderLock held;
    const char taken = held.Acquire(folder_) && held.Held() ? 'y' : 'n';
    // _exit leaves without running the exit handlers and destructors copied from the parent.
    if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
    for (;;) ::pause();  // until killed: the lock is never released by the program
  }
  ::close(ready[1]);
  char taken = 0;
  // The parent's write end is closed first, so a child that dies early ends this read instead of
  // hanging it.
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(taken, 'y');
  FolderLock mine;
  EXPECT_FALSE(mine.Acquire(folder_)) << "the other process holds it";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child has been waited for, so it is surely gone and the kernel has freed its lock.
  EXPECT_TRUE(mine.Acquire(folder_));
  EXPECT_TRUE(mine.Held());
}

// How the lock file is found in the folder, and what Acquire makes of it. The
// folder `work` lies in `dir`, beside a folder `elsewhere` holding kept.txt.
// Rows for another user run as `nobody` when the test runs as root (root
// passes every permission); otherwise the modes alone deny the test's user.
struct LockFileCase {
  const char* Name;
  void (*Make)(const fs::path& work);
  bool AsAnotherUser;
  LockRefusal Expected;  // kNone: the lock is taken
};

void PrintTo(const LockFileCase& c, std::ostream* out) { *out << c.Name; }

void Link(const fs::path& target, const fs::path& work) {
  fs::create_symlink(target, work / kFolderLockFile);
}

// A lock file of that mode, owned by the test's user.
void LockFileOfMode(const fs::path& work, fs::perms mode) {
  std::ofstream(work / kFolderLockFile).put('x');
  fs::permissions(work / kFolderLockFile, mode);
}

const LockFileCase kLockFiles[] = {
    {"DanglingLink", [](const fs::path& w) { Link("gone.lck", w); }, false, LockRefusal::kUnusable},
    {"LinkToAMissingFileElsewhere", [](const fs::path& w) { Link(w / "../elsewhere/made.txt", w); },
     false, LockRefusal::kUnusable},
    {"LinkToAFileElsewhere", [](const fs::path& w) { Link(w / "../elsewhere/kept.txt", w); }, false,
     LockRefusal::kUnusable},
    {"LinkLoop", [](const fs::path& w) { Link(kFolderLockFile, w); }, false,
     LockRefusal::kUnusable},
    {"Folder", [](const fs::path& w) { fs::create_directory(w / kFolderLockFile); }, false,
     LockRefusal::kUnusable},
    {"Fifo", [](const fs::path& w) { ::mkfifo((w / kFolderLockFile).c_str(), 0644); }, false,
     LockRefusal::kUnusable},
    {"AnotherUsersUnreadableFile", [](const fs::path& w) { LockFileOfMode(w, fs::perms::none); },
     true, LockRefusal::kUnusable},
    // Still locks: a read-only descriptor carries the lock.
    {"AnotherUsersReadableFile", [](const fs::path& w) { LockFileOfMode(w, fs::perms(0444)); },
     true, LockRefusal::kNone},
    {"NoFileInAFolderThatTakesNone", [](const fs::path& w) { fs::permissions(w, fs::perms(0555)); },
     true, LockRefusal::kWriteProtected},
};

class LockFileTest : public ::testing::TestWithParam<LockFileCase> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zen_lockfile_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "elsewhere");
    std::ofstream(dir_ / "elsewhere" / "kept.txt") << "kept";
    for (const fs::path& p : {dir_, dir_ / "work", dir_ / "elsewhere"})
      fs::permissions(p, fs::perms(0755));
  }
  void TearDown() override {
    fs::permissions(dir_ / "work", fs::perms(0755));
    fs::remove_all(dir_);
  }
  // The names and contents of the files in `elsewhere`.
  std::map<std::string, std::string> Elsewhere() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir_ / "elsewhere")) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
  }
  fs::path dir_;
};

TEST_P(LockFileTest, AcquireTakesTheLockOrRefusesItAndChangesNothingElsewhere) {
  const LockFileCase& c = GetParam();
  const fs::path work = dir_ / "work";
  c.Make(work);
  const fs::file_type kind = fs::symlink_status(work / kFolderLockFile).type();
  const std::map<std::string, std::string> elsewhere = Elsewhere();

  // In a child of its own (which may become another user): its refusal as the
  // exit code; a lock taken must then refuse a second taker.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (c.AsAnotherUser && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
         ::setresuid(65534, 65534, 65534) != 0)) {
      ::_exit(100);
    }
    FolderLock lock, second;
    const bool taken = lock.Acquire(work.string() + "/");
    if (taken != lock.Held() || taken != (lock.Refusal() == LockRefusal::kNone)) ::_exit(101);
    if (taken && (second.Acquire(work.string() + "/") || second.Refusal() != LockRefusal::kHeld))
      ::_exit(102);
    ::_exit(static_cast<int>(lock.Refusal()));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.Expected))
      << "0 taken, 1 held, 2 write-protected, 3 unusable; 100 and up: the child's own failure";

  EXPECT_EQ(Elsewhere(), elsewhere) << "a file outside the folder was made or changed";
  if (kind == fs::file_type::not_found) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(work / kFolderLockFile)));
  } else {
    EXPECT_EQ(fs::symlink_status(work / kFolderLockFile).type(), kind);
  }
}

INSTANTIATE_TEST_SUITE_P(LockFiles, LockFileTest, ::testing::ValuesIn(kLockFiles),
                         [](const ::testing::TestParamInfo<LockFileCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST_F(FolderLockTest, WithAMemoryFileSystemTheLockIsInMemoryOfThatFileSystem) {
  MemoryFileSystem disk, other_disk;
  FolderLock host_lock;
  {
    ScopedFileSystem scoped(&disk);
    FolderLock first, second;
    ASSERT_TRUE(first.Acquire(folder_));
    EXPECT_FALSE(second.Acquire(folder_));
    first.Release();
    EXPECT_TRUE(second.Acquire(folder_));
    {
      ScopedFileSystem other(&other_disk);
      FolderLock elsewhere;
      EXPECT_TRUE(elsewhere.Acquire(folder_)) << "another file system, another name space";
    }
    EXPECT_TRUE(disk.Names().empty());
    EXPECT_FALSE(fs::exists(dir_ / kFolderLockFile));
    // The host's lock of the folder is another one.
    ScopedFileSystem host(nullptr);
    // Succeeds although second still holds the same folder in memory.
    EXPECT_TRUE(host_lock.Acquire(folder_));
    EXPECT_TRUE(fs::exists(dir_ / kFolderLockFile));
  }
}

// --- Locks that the host keeps (the browser host's cross-tab locks) ---

// What a fake host lock saw: the names taken and given back, in order.
std::vector<std::string> HostCalls;
std::string HostBusyName;  // a name another holder (another tab) has
int HostReleasePipe = -1;  // where a release is also written, when open

bool FakeHostAcquire(const std::string& name) {
  HostCalls.push_back("acquire " + name);
  return name != HostBusyName;
}

void FakeHostRelease(const std::string& name) {
  HostCalls.push_back("release " + name);
  if (HostReleasePipe >= 0) (void)!::write(HostReleasePipe, name.data(), name.size());
}

class HostFolderLockTest : public FolderLockTest {
 protected:
  void SetUp() override {
    FolderLockTest::SetUp();
    HostCalls.clear();
    HostBusyName.clear();
    SetHostFolderLocks({FakeHostAcquire, FakeHostRelease});
  }
  void TearDown() override {
    SetHostFolderLocks({});
    FolderLockTest::TearDown();
  }
};

// The host's lock stands in for the lock file: asked by the lock file's full
// name, its refusal is the screens' "in use", and no file is made.
TEST_F(HostFolderLockTest, TheHostsLockIsAskedAndGivenBackInPlaceOfTheFile) {
  const std::string name = folder_ + kFolderLockFile;
  {
    FolderLock lock;
    ASSERT_TRUE(lock.Acquire(folder_));
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(lock.Acquire(folder_));  // held: not asked again
    EXPECT_FALSE(fs::exists(dir_ / kFolderLockFile));
  }
  EXPECT_EQ(HostCalls, (std::vector<std::string>{"acquire " + name, "release " + name}));
  HostCalls.clear();
  HostBusyName = name;
  FolderLock refused;
  EXPECT_FALSE(refused.Acquire(folder_));
  EXPECT_FALSE(refused.Held());
  refused.Release();
  EXPECT_EQ(HostCalls, (std::vector<std::string>{"acquire " + name}));
}

// A program that ends from inside a screen gives the host's lock back too:
// else the other tabs would find the folder in use until the page is closed.
TEST_F(HostFolderLockTest, AProgramThatEndsWhileHoldingTheHostsLockGivesItBack) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    HostReleasePipe = fds[1];
    static FolderLock held;  // never destroyed before the exit handlers run
    std::exit(held.Acquire(folder_) ? 0 : 3);
  }
  ::close(fds[1]);
  std::string released;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) released.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(released, folder_ + kFolderLockFile);
}

}  // namespace
}  // namespace platform
