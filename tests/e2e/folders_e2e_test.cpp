// The working folder as users have it: a folder of any path length, and names
// in it that are not files at all.
//
// A long folder: the program keeps its names short and relative to the
// folder, so the index names are never cut, each index gets its own file, and
// no file outside the folder is created, cut or removed. The test plants a file
// outside the folder under the first 79 characters of an index's full path,
// the name a cut full path would have reached.
//
// A FIFO in place of a text file the program reads at start: it counts as a
// missing file (with a notice on standard error) instead of holding the start
// for ever. The run is bounded: a blocked program is killed after a while and
// the test fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../place/screen_test_support.h"
#include "db/tbx.h"
#include "e2e_support.h"

namespace {

using namespace place_test;
using namespace e2e;

// The names directly in a folder.
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class FoldersE2eTest : public ScratchTest {
 protected:
  // Waits up to `seconds` for the child; kills it and fails when it has not ended.
  int WaitBounded(pid_t pid, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 20; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) return ExitCode(status);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the program did not end; killed";
    return -1;
  }
};

TEST_F(FoldersE2eTest, AFolderOfTwoHundredCharactersHoldsEveryFileOfBothScreens) {
  root_ = TempFolder("/tmp/zpdir_XXXXXX");
  ASSERT_FALSE(root_.empty());
  const fs::path outer = root_ / std::string(100, 'a');
  work_ = outer / std::string(100, 'b');
  ASSERT_GE(work_.string().size(), 200u);
  fs::create_directories(work_);
  CopyShipped(work_, {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"});

  // Where a full index path cut to 79 characters would land: inside `outer`'s
  // parent or `outer` itself, a file of the cut name.
  std::vector<fs::path> decoys;
  for (const char* index :
       {"INDEX1.TBX", "INDEX2.TBX", "MYBKNDX1.TBX", "MYBKNDX2.TBX", "MEMO.TMP"}) {
    fs::path cut = (work_ / index).string().substr(0, 79);
    if (fs::is_directory(cut.parent_path()) && !fs::exists(cut)) {
      std::ofstream(cut) << "not the program's";
      decoys.push_back(cut);
    }
  }
  ASSERT_FALSE(decoys.empty());
  const std::set<std::string> root_before = Listing(root_), outer_before = Listing(outer);

  // The location screen takes a place with F7; the diary gets a new entry.
  const std::string clock = "1995-01-02T21:05:09";
  ASSERT_EQ(e2e::Run(HeadlessCommand(work_, clock,
                                     "<wait:5> C <F3> Aalborg <Enter> <F7> <Esc> <Esc>", "/3"),
                     root_, root_ / "out.txt"),
            0)
      << ReadAll(root_ / "out.txt");
  ASSERT_EQ(
      e2e::Run(HeadlessCommand(
                   work_, clock,
                   "<wait:5> <CtrlF6> long <Tab> <Tab> <Tab> Far<Space>down <Tab> Line <CtrlEnter>"
                   " <Esc> <Esc>",
                   "/5"),
               root_, root_ / "out.txt"),
      0)
      << ReadAll(root_ / "out.txt");

  EXPECT_EQ(ReadFileBytes(work_ / "Location.cfg").rfind("PLACE=Aalborg", 0), 0u)
      << ReadFileBytes(work_ / "Location.cfg");
  bool found = false;
  for (const auto& r : DbfRecords(work_ / "MYBOOK.DBF")) found = found || Trimmed(r[2]) == "LONG";
  EXPECT_TRUE(found) << "the new diary entry is not in MYBOOK.DBF";

  // Both screens built both their indexes, each in its own file, and they agree
  // with the data.
  for (const char* index : {"INDEX1.TBX", "INDEX2.TBX", "MYBKNDX1.TBX", "MYBKNDX2.TBX"})
    EXPECT_TRUE(fs::is_regular_file(work_ / index)) << index;
  fs::path previous = fs::current_path();
  fs::current_path(work_);
  db::InitSortBuffer();
  EXPECT_EQ(IndexProblems("CITY", {"INDEX1", "INDEX2"}), std::vector<std::string>{});
  EXPECT_EQ(IndexProblems("MYBOOK", {"MYBKNDX1", "MYBKNDX2"}), std::vector<std::string>{});
  fs::current_path(previous);

  // Nothing outside the folder was touched.
  EXPECT_EQ(Listing(outer), outer_before);
  std::set<std::string> root_after = Listing(root_);
  root_after.erase("out.txt");
  std::set<std::string> expected = root_before;
  expected.erase("out.txt");
  EXPECT_EQ(root_after, expected);
  for (const fs::path& decoy : decoys) EXPECT_EQ(ReadAll(decoy), "not the program's") << decoy;
}

TEST_F(FoldersE2eTest, AFifoInPlaceOfATextFileCountsAsMissing) {
  struct Case {
    const char* Fifo;
    int ExitCode;  // Location.cfg missing ends the run with its error code
  };
  for (const Case& c : {Case{"Location.cfg", 2}, Case{"HORIZONT.DAT", 0}}) {
    SCOPED_TRACE(c.Fifo);
    MakeScratch("/tmp/zpfifo_XXXXXX", "w", {});
    for (const char* name : {"Location.cfg", "HORIZONT.DAT"}) {
      if (std::string(name) != c.Fifo) CopyShipped(work_, {name});
    }
    ASSERT_EQ(mkfifo((work_ / c.Fifo).c_str(), 0644), 0);
    pid_t pid = Spawn(HeadlessCommand(work_, "2000-01-01T12:00:00", "<wait:1>", "/3"), root_,
                      root_ / "out.txt", root_ / "err.txt");
    EXPECT_EQ(WaitBounded(pid, 60), c.ExitCode) << ReadAll(root_ / "err.txt");
    EXPECT_NE(ReadAll(root_ / "err.txt").find(std::string(c.Fifo) + " is a FIFO, taken as missing"),
              std::string::npos)
        << ReadAll(root_ / "err.txt");
    struct stat st;
    ASSERT_EQ(lstat((work_ / c.Fifo).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    fs::remove_all(root_);
    root_.clear();
  }
}

}  // namespace
