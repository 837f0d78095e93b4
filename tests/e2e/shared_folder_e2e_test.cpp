// The working folder shared and the installed data read-only, in the real
// executable, headless:
//  - a second window on a folder whose tables another window holds (here the
//    test itself holds the folder lock, as a first window does while a database
//    screen is open) is told so by the diary and by the location screen, goes
//    back where it came from, writes no table and exits 0; once the lock is
//    free the same keys add the entry;
//  - a lock file that cannot be used (a symbolic link, dangling, out of the
//    folder or a loop, or another user's file that cannot be read) refuses
//    both of two programs started together: each shows its notice, no table
//    is written, the link's target is not made; with the name removed the same
//    keys add the entry;
//  - installed data of mode 0444 (a read-only package store) seeds a fresh
//    home folder, as an ordinary user (as `nobody` through setpriv when the
//    test runs as root), and the diary and the location screen work there.
//
// With ZEN_UPDATE_SNAPSHOTS set the reviewed pictures are written instead
// (look at each before committing it).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "../place/screen_test_support.h"
#include "e2e_support.h"
#include "platform/folder_lock.h"

namespace {

using namespace place_test;
using namespace e2e;

const char kClock[] = "1995-01-02T21:05:09";
// A new diary entry, key word VENUS.
const char kAddVenus[] = "<CtrlF6> venus <Tab> <Tab> <Tab> Evening <Space> star <CtrlEnter>";

// Problems of the diary's index files in the folder (see IndexProblems).
std::vector<std::string> IndexProblemsIn(const fs::path& folder) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  db::InitSortBuffer();
  std::vector<std::string> problems = IndexProblems("MYBOOK", {"MYBKNDX1", "MYBKNDX2"});
  fs::current_path(previous);
  return problems;
}

class SharedFolderE2eTest : public ScratchTest {
 protected:
  void SetUp() override {
    MakeScratch("/tmp/zplock_XXXXXX", "w",
                {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"});
  }
  int Run(const std::string& keys, const std::string& choice) {
    return e2e::Run(HeadlessCommand(work_, kClock, keys, choice), root_, root_ / "out.txt");
  }
  std::vector<std::string> Keywords() {
    std::vector<std::string> keywords;
    for (const auto& record : DbfRecords(work_ / "MYBOOK.DBF"))
      keywords.push_back(Trimmed(record[2]));
    return keywords;
  }
};

TEST_F(SharedFolderE2eTest, ASecondWindowIsToldTheTablesAreInUseAndGoesBack) {
  const std::string diary = ReadAll(work_ / "MYBOOK.DBF"), city = ReadAll(work_ / "CITY.DBF"),
                    config = ReadAll(work_ / "Location.cfg");
  platform::FolderLock first;
  ASSERT_TRUE(first.Acquire(work_.string() + "/"));

  // The diary from the menu: the notice, its key, the menu again.
  EXPECT_EQ(
      Run(std::string("<wait:5> <snap:tables_in_use.png> ") + kAddVenus + " <snap:menu.png> <Esc>",
          "/5"),
      0);
  ExpectReviewed(root_, "tables_in_use.png");
  // The notice took Ctrl+F6; the rest went to the menu, which draws itself alike.
  EXPECT_EQ(Differing(Picture(root_ / "menu.png"), Reviewed("main_menu.png")), 0);

  // The location screen (C) and the diary (W) from the horizon view: the view
  // comes back as it was after each notice.
  EXPECT_EQ(Run("<wait:5> <snap:view.png> C <F8> <snap:after_c.png> W <Esc> <snap:after_w.png> "
                "<Esc> <Esc>",
                "/3"),
            0);
  EXPECT_EQ(Differing(Picture(root_ / "view.png"), Picture(root_ / "after_c.png")), 0);
  EXPECT_EQ(Differing(Picture(root_ / "view.png"), Picture(root_ / "after_w.png")), 0);

  EXPECT_EQ(ReadAll(work_ / "MYBOOK.DBF"), diary);
  EXPECT_EQ(ReadAll(work_ / "CITY.DBF"), city);
  EXPECT_EQ(ReadAll(work_ / "Location.cfg"), config);
  for (const char* index : {"MYBKNDX1.TBX", "MYBKNDX2.TBX", "INDEX1.TBX", "INDEX2.TBX"}) {
    EXPECT_FALSE(fs::exists(work_ / index)) << index;
  }

  // The first window is gone: the same keys add the entry.
  first.Release();
  EXPECT_EQ(Run(std::string("<wait:5> ") + kAddVenus + " <Esc> <Esc>", "/5"), 0);
  EXPECT_EQ(Keywords(), (std::vector<std::string>{"WELCOME", "VENUS"}));
  EXPECT_EQ(IndexProblemsIn(work_), std::vector<std::string>{});
}

// The command prefix that runs a program as `nobody` when the test runs as root
// (root passes every permission); empty otherwise, or when setpriv is missing.
std::vector<std::string> AsAnotherUser() {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) return {};
  return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

// A lock file of the working folder that cannot be used, made by the test.
struct UnusableLockFile {
  const char* Name;
  // Makes ZENITHARO.LCK in `work`; `root` holds `work` and `elsewhere`.
  void (*Make)(const fs::path& root, const fs::path& work);
  bool AsAnotherUser;  // the programs run as another user than the file's owner
};

void PrintTo(const UnusableLockFile& c, std::ostream* out) { *out << c.Name; }

const UnusableLockFile kUnusableLockFiles[] = {
    {"DanglingLink",
     [](const fs::path&, const fs::path& work) {
       fs::create_symlink("gone.lck", work / platform::kFolderLockFile);
     },
     false},
    {"LinkToAMissingFileElsewhere",
     [](const fs::path& root, const fs::path& work) {
       fs::create_symlink(root / "elsewhere" / "made.txt", work / platform::kFolderLockFile);
     },
     false},
    {"LinkLoop",
     [](const fs::path&, const fs::path& work) {
       fs::create_symlink(platform::kFolderLockFile, work / platform::kFolderLockFile);
     },
     false},
    {"AnotherUsersUnreadableFile",
     [](const fs::path&, const fs::path& work) {
       std::ofstream(work / platform::kFolderLockFile).put('x');
       fs::permissions(work / platform::kFolderLockFile, fs::perms::none);
     },
     true},
};

class UnusableLockFileE2eTest : public SharedFolderE2eTest,
                                public ::testing::WithParamInterface<UnusableLockFile> {};

TEST_P(UnusableLockFileE2eTest, TwoProgramsTogetherAreBothRefusedAndWriteNothing) {
  const UnusableLockFile& c = GetParam();
  std::vector<std::string> as_user;
  const fs::path snaps = root_ / "snaps";
  fs::create_directory(snaps);
  fs::create_directory(root_ / "elsewhere");
  if (c.AsAnotherUser) {
    as_user = AsAnotherUser();
    if (::geteuid() == 0 && as_user.empty()) GTEST_SKIP() << "no setpriv to run as another user";
    if (!as_user.empty()) {
      // The folder and its tables are the other user's own: only the lock file is not.
      fs::permissions(root_, fs::perms(0755));
      for (const fs::path& p : {work_, snaps}) ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
      for (const auto& e : fs::directory_iterator(work_))
        ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
    }
  }
  c.Make(root_, work_);
  const fs::file_type kind = fs::symlink_status(work_ / platform::kFolderLockFile).type();
  const std::string diary = ReadAll(work_ / "MYBOOK.DBF");
  auto command = [&](const std::string& keys) {
    std::vector<std::string> argv = as_user;
    for (const std::string& a : HeadlessCommand(work_, kClock, keys, "/5")) argv.push_back(a);
    return argv;
  };
  auto adding = [&](const std::string& snap) {
    return command("<wait:5> <snap:" + snap + "> " + kAddVenus + " <Esc>");
  };

  // Both at once, each told the tables cannot be locked.
  const pid_t first = Spawn(adding("lock_unusable.png"), snaps, root_ / "first.txt");
  const pid_t second = Spawn(adding("second.png"), snaps, root_ / "second.txt");
  EXPECT_EQ(ExitCode(WaitStatus(first)), 0) << ReadAll(root_ / "first.txt");
  EXPECT_EQ(ExitCode(WaitStatus(second)), 0) << ReadAll(root_ / "second.txt");
  ExpectReviewed(snaps, "lock_unusable.png");
  EXPECT_EQ(Differing(Picture(snaps / "second.png"), Reviewed("lock_unusable.png")), 0);

  EXPECT_EQ(ReadAll(work_ / "MYBOOK.DBF"), diary);
  for (const char* index : {"MYBKNDX1.TBX", "MYBKNDX2.TBX"})
    EXPECT_FALSE(fs::exists(work_ / index)) << index;
  EXPECT_EQ(fs::symlink_status(work_ / platform::kFolderLockFile).type(), kind);
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "elsewhere" / "made.txt")))
      << "the lock made a file outside the folder";

  // The name removed, the same keys add the entry.
  fs::remove(work_ / platform::kFolderLockFile);
  EXPECT_EQ(e2e::Run(command(std::string("<wait:5> ") + kAddVenus + " <Esc> <Esc>"), snaps,
                     root_ / "out.txt"),
            0)
      << ReadAll(root_ / "out.txt");
  EXPECT_EQ(Keywords(), (std::vector<std::string>{"WELCOME", "VENUS"}));
  EXPECT_EQ(IndexProblemsIn(work_), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(LockFiles, UnusableLockFileE2eTest,
                         ::testing::ValuesIn(kUnusableLockFiles),
                         [](const ::testing::TestParamInfo<UnusableLockFile>& info) {
                           return std::string(info.param.Name);
                         });

TEST_F(SharedFolderE2eTest, ReadOnlyInstalledDataSeedsFilesTheUserCanWrite) {
  // PREFIX/bin/zenitharo takes its data from PREFIX/share/zenitharo.
  const fs::path prefix = root_ / "prefix", bin = prefix / "bin",
                 share = prefix / "share" / "zenitharo";
  fs::create_directories(bin);
  fs::create_directories(share);
  fs::copy_file(ZEN_EXECUTABLE, bin / "zenitharo");
  CopyShipped(share, {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"});
  for (const auto& e : fs::directory_iterator(share)) fs::permissions(e.path(), fs::perms(0444));
  fs::permissions(share, fs::perms(0555));
  const fs::path home = root_ / "home";
  fs::create_directory(home);

  std::vector<std::string> as_user;
  if (::geteuid() == 0) {
    // Root ignores 0444: the program runs as nobody, in a home it owns.
    if (::access("/usr/bin/setpriv", X_OK) != 0)
      GTEST_SKIP() << "no setpriv to run as an ordinary user";
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
    fs::permissions(root_, fs::perms(0755));
    as_user = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  auto run = [&](const std::string& keys, const std::string& choice) {
    std::vector<std::string> command = as_user;
    for (const std::string& a :
         {(bin / "zenitharo").string(), std::string("--headless"), std::string("--clock"),
          std::string(kClock), std::string("--keys"), keys, choice}) {
      command.push_back(a);
    }
    return e2e::Run(command, root_, root_ / "out.txt", {},
                    {"HOME=" + home.string(), "XDG_DATA_HOME="});
  };

  ASSERT_EQ(run(std::string("<wait:5> ") + kAddVenus + " <Esc> <Esc>", "/5"), 0)
      << ReadAll(root_ / "out.txt");
  const fs::path user = home / ".local" / "share" / "zenitharo";
  for (const char* name : {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"}) {
    EXPECT_EQ(fs::status(user / name).permissions(), fs::perms(0644)) << name;
  }
  work_ = user;
  EXPECT_EQ(Keywords(), (std::vector<std::string>{"WELCOME", "VENUS"}));
  EXPECT_EQ(IndexProblemsIn(user), std::vector<std::string>{});

  // The location screen opens there (before, it ended with a run-time error).
  EXPECT_EQ(run("<wait:5> C <F9> <Esc> <Esc>", "/3"), 0) << ReadAll(root_ / "out.txt");
  EXPECT_TRUE(fs::exists(user / "INDEX1.TBX"));
  EXPECT_TRUE(fs::exists(user / "INDEX2.TBX"));
}

}  // namespace
