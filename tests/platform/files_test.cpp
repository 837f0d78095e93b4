// The file layer: status word conventions, the in-memory and fault-injecting
// file systems, the host file system's DOS-like name matching, atomic replace.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// Exercises files through the shared I/O status word: the first failure sets it, further work is
// refused while it is pending, and TakeIoStatus returns and clears it. The fixture runs on a file
// system in memory, which some tests wrap in one that fails a chosen operation. The status
// outlives a test, so it is cleared before and after each one. The host tests further down do not
// use the fixture and work in real temporary folders.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { TakeIoStatus(); }
  void TearDown() override { TakeIoStatus(); }
  MemoryFileSystem mem_;
  // Must stay declared after mem_: members are destroyed in reverse order, so the file system is
  // uninstalled before it goes away.
  ScopedFileSystem use_{&mem_};
};

TEST_F(FilesTest, MissingFileGivesCode2AndBlocksFurtherWork) {
  File f("NOPE.DAT");
  EXPECT_FALSE(f.Reset());
  // IoStatus only looks; the status stays pending until TakeIoStatus below, after which the same
  // Rewrite succeeds.
  EXPECT_EQ(IoStatus(), kIoFileNotFound);
  // While the status is pending nothing happens, not even a create.
  File g("NEW.DAT");
  EXPECT_FALSE(g.Rewrite());
  EXPECT_FALSE(mem_.Exists("NEW.DAT"));
  EXPECT_EQ(TakeIoStatus(), kIoFileNotFound);
  EXPECT_EQ(IoStatus(), 0);
  EXPECT_TRUE(g.Rewrite());
  EXPECT_TRUE(mem_.Exists("NEW.DAT"));
}

TEST_F(FilesTest, FirstFailureIsKept) {
  SetIoStatus(kIoWriteError);
  // A later error must not hide the cause, so a second code is dropped while the first is pending.
  SetIoStatus(kIoFileNotFound);
  EXPECT_EQ(TakeIoStatus(), kIoWriteError);
}

TEST_F(FilesTest, WriteSeekReadTruncateRoundTrip) {
  File f("A.BIN");
  ASSERT_TRUE(f.Rewrite());
  ASSERT_TRUE(f.Write("hello world", 11));
  EXPECT_EQ(f.Size(), 11u);
  ASSERT_TRUE(f.Seek(6));
  char buf[8] = {};
  // Eight bytes are asked for but only 11 - 6 = 5 remain. A short Read returns the count and is no
  // error.
  EXPECT_EQ(f.Read(buf, 8), 5u);
  EXPECT_EQ(std::string(buf, 5), "world");
  ASSERT_TRUE(f.Seek(5));
  // Truncate cuts at the current position, here 5, which is then also the end of the file.
  ASSERT_TRUE(f.Truncate());
  EXPECT_EQ(f.Size(), 5u);
  // Unlike Read, ReadExact treats missing bytes as a failure and sets the status.
  EXPECT_FALSE(f.ReadExact(buf, 1));
  EXPECT_EQ(TakeIoStatus(), kIoReadError);
  f.Close();
  EXPECT_EQ(mem_.OpenCount(), 0);
}

TEST_F(FilesTest, OperationOnClosedFileGives103) {
  File f("X");
  char c;
  // The count of 0 looks like the end of a file; only the status tells the two apart.
  EXPECT_EQ(f.Read(&c, 1), 0u);
  EXPECT_EQ(TakeIoStatus(), kIoFileNotOpen);
}

TEST_F(FilesTest, NamesMatchWithoutLetterCase) {
  File f("Location.cfg");
  ASSERT_TRUE(f.Rewrite());
  f.Close();
  std::string actual;
  EXPECT_TRUE(mem_.FindFile("LOCATION.CFG", &actual));
  // The name comes back as it was created, not as it was asked for.
  EXPECT_EQ(actual, "Location.cfg");
  File g("LOCATION.CFG");
  EXPECT_TRUE(g.Reset());
}

TEST_F(FilesTest, TextFileReadsEveryLineEnding) {
  // CR LF must count as one ending, or an empty line would appear after "a". The last line has no
  // ending and is still returned.
  std::string text = "a\r\nbb\nccc\rlast";
  mem_.Contents("T.TXT").assign(text.begin(), text.end());
  TextFile t("T.TXT");
  ASSERT_TRUE(t.Reset());
  std::string line;
  std::vector<std::string> lines;
  while (t.ReadLine(&line)) lines.push_back(line);
  t.Close();
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "bb", "ccc", "last"}));
  // Reaching the end of the file ends the loop without setting an error.
  EXPECT_EQ(IoStatus(), 0);
}

TEST_F(FilesTest, TextFileWritesCrLf) {
  TextFile t("OUT.TXT");
  ASSERT_TRUE(t.Rewrite());
  t.WriteLine("ONE");
  t.WriteLine("TWO");
  t.Close();
  auto& bytes = mem_.Contents("OUT.TXT");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ONE\r\nTWO\r\n");
}

TEST_F(FilesTest, WriteProtectedDiskRefusesCreation) {
  mem_.SetWriteProtected(true);
  File f("TEST.TST");
  EXPECT_FALSE(f.Rewrite());
  EXPECT_EQ(TakeIoStatus(), kIoAccessDenied);
  // The refused create must not leave an empty file behind.
  EXPECT_TRUE(mem_.Names().empty());
}

TEST_F(FilesTest, FaultInjectionFailsTheChosenWrite) {
  FaultInjectingFileSystem faults(&mem_);
  // Installed over the fixture's file system and, being local, removed before faults is destroyed.
  ScopedFileSystem use_faults(&faults);
  // Writes are counted from 1 and the fault fires once: the second write fails, the third
  // succeeds.
  faults.FailWrite(2);
  File f("F.BIN");
  ASSERT_TRUE(f.Rewrite());
  EXPECT_TRUE(f.Write("1", 1));
  EXPECT_FALSE(f.Write("2", 1));
  EXPECT_TRUE(faults.Fired());
  // The status has to be taken here, or the pending error would block the third write as well.
  EXPECT_EQ(TakeIoStatus(), kIoWriteError);
  EXPECT_TRUE(f.Write("3", 1));
  f.Close();
  auto& bytes = mem_.Contents("F.BIN");
  // The failed write leaves neither a byte nor a gap, so "3" directly follows "1".
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "13");
}

// The new text goes to a temporary file that is then renamed over the old one, so a failure at any
// of the three steps leaves the old text in place.
TEST_F(FilesTest, AtomicReplaceKeepsOldFileOnEveryFailure) {
  std::string old = "PLACE=OLD\r\n";
  mem_.Contents("Location.cfg").assign(old.begin(), old.end());
  FaultInjectingFileSystem faults(&mem_);
  ScopedFileSystem use_faults(&faults);
  // Each way of failing: the create, the write, the rename.
  for (int which = 0; which < 3; ++which) {
    // Clears the fault of the previous round so that each round tests one step alone.
    faults.Reset();
    if (which == 0) faults.FailCreate(1);
    if (which == 1) faults.FailWrite(1);
    if (which == 2) faults.FailRename(1);
    EXPECT_FALSE(WriteFileAtomically("Location.cfg", "PLACE=NEW\r\n")) << which;
    // Taking the status also unblocks the next round.
    EXPECT_NE(TakeIoStatus(), 0) << which;
    auto& bytes = mem_.Contents("Location.cfg");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), old) << which;
    EXPECT_EQ(mem_.Names().size(), 1u) << which;  // no temporary left behind
  }
  faults.Reset();
  EXPECT_TRUE(WriteFileAtomically("Location.cfg", "PLACE=NEW\r\n"));
  auto& bytes = mem_.Contents("Location.cfg");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "PLACE=NEW\r\n");
}

TEST(HostFilesTest, CaseInsensitiveOpenAndNotFoundCodes) {
  TakeIoStatus();
  // The process id keeps test runs that go on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("zen_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "City.Dbf") << "x";
  File f((dir / "CITY.DBF").string());
  EXPECT_TRUE(f.ResetReadOnly());
  EXPECT_EQ(f.Size(), 1u);
  f.Close();
  File g((dir / "nothere" / "A.DBF").string());
  // A missing folder gives the path code, a missing file in an existing folder the file code.
  EXPECT_FALSE(g.ResetReadOnly());
  EXPECT_EQ(TakeIoStatus(), kIoPathNotFound);
  File h((dir / "MISSING.DBF").string());
  EXPECT_FALSE(h.ResetReadOnly());
  EXPECT_EQ(TakeIoStatus(), kIoFileNotFound);
  // A folder is no file.
  File d(dir.string());
  EXPECT_FALSE(d.Reset());
  EXPECT_EQ(TakeIoStatus(), kIoAccessDenied);
  std::string dirpart, name, ext;
  SplitPath("/a/b/CITY.DBF", &dirpart, &name, &ext);
  // The folder part keeps its last slash and the extension its dot, so the three parts joined give
  // the path again.
  EXPECT_EQ(dirpart + "|" + name + "|" + ext, "/a/b/|CITY|.DBF");
  std::filesystem::remove_all(dir);
}

// The working folder is held by a handle: relative names reach its files even
// after the folder was moved, and the canonical names stay relative and short.
TEST(HostFilesTest, WorkingFolderHandleKeepsNamesInsideTheFolder) {
  TakeIoStatus();
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("zen_folder_" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Each folder name is short enough by itself, but the whole path has over 300 characters, so a
  // canonical name that carried the folder would be long.
  const fs::path work = root / std::string(150, 'w') / std::string(150, 'x');
  fs::create_directories(work);
  HostFileSystem host;
  std::string error;
  ASSERT_TRUE(host.UseFolder(work.string(), &error)) << error;
  ScopedFileSystem use(&host);

  struct Case {
    std::string Name, Expanded;
  };
  // Names inside the folder lose their path and those outside stay absolute. The folder sub is not
  // created here, so "sub/.." must resolve without it.
  for (const Case& c : std::vector<Case>{{"INDEX1.TBX", "INDEX1.TBX"},
                                         {"./MEMO.TMP", "MEMO.TMP"},
                                         {"sub/../CITY.DBF", "CITY.DBF"},
                                         {(work / "MYBOOK.DBF").string(), "MYBOOK.DBF"},
                                         {"/etc/passwd", "/etc/passwd"}}) {
    EXPECT_EQ(ExpandFileName(c.Name), c.Expanded) << c.Name;
  }
  EXPECT_EQ(FullFileName("INDEX1.TBX"), (work / "INDEX1.TBX").string());

  File f("INDEX1.TBX");
  ASSERT_TRUE(f.Rewrite());
  f.Write("ab", 2);
  f.Close();
  const fs::path moved = root / "moved";
  // From here on the path given to UseFolder no longer exists; only the handle still leads to the
  // files.
  fs::rename(work, moved);
  File g("index1.tbx");  // found again through the handle, letter case aside
  ASSERT_TRUE(g.ResetReadOnly());
  EXPECT_EQ(g.Size(), 2u);
  g.Close();
  EXPECT_TRUE(RenameFile("INDEX1.TBX", "INDEX2.TBX"));
  EXPECT_TRUE(DeleteFile("INDEX2.TBX"));
  EXPECT_EQ(TakeIoStatus(), kIoOk);
  // The rename and the delete must have worked on the moved folder, leaving nothing in it.
  EXPECT_TRUE(fs::is_empty(moved));
  EXPECT_FALSE(host.UseFolder((root / "absent").string(), &error));
  EXPECT_NE(error.find("absent"), std::string::npos);
  fs::remove_all(root);
}

// A line of any length costs no more than the characters kept of it.
TEST_F(FilesTest, TextFileKeepsTheFirstCharactersOfAHugeLine) {
  auto& bytes = mem_.Contents("Location.cfg");
  // The line holds 3 << 20 = 3,145,728 letters after its six-character key.
  std::string text = "PLACE=" + std::string(3 << 20, 'X') + "\r\nZONE=1\r\n";
  bytes.assign(text.begin(), text.end());
  TextFile t("Location.cfg");
  ASSERT_TRUE(t.Reset());
  std::string line;
  ASSERT_TRUE(t.ReadLine(&line));
  // The key counts towards the limit, hence the 6 taken off.
  EXPECT_EQ(line, "PLACE=" + std::string(kTextLineKept - 6, 'X'));
  ASSERT_TRUE(t.ReadLine(&line));
  // The unkept rest of the long line is skipped, not returned as another line.
  EXPECT_EQ(line, "ZONE=1");
  EXPECT_FALSE(t.ReadLine(&line));
}

}  // namespace
}  // namespace platform
