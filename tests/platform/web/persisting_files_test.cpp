// The file system that writes its changes through to lasting storage.
#include "platform/web/persisting_files.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Names = std::vector<std::string>;

class PersistingFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeIoStatus();
    mem_.Contents("OLD.DBF") = {1, 2, 3};
  }
  void TearDown() override { TakeIoStatus(); }

  std::string Full(const std::string& name) { return mem_.FullPath(name); }

  MemoryFileSystem mem_;
  bool persist_ok_ = true;
  // The names handed to each persist.
  std::vector<Names> persisted_;
  PersistingFileSystem files_{&mem_, [this](const Names& names) {
                                persisted_.push_back(names);
                                return persist_ok_;
                              }};
  ScopedFileSystem use_{&files_};
};

// Only the files a change touched go out, each change once it is complete:
// a file nobody changed is never written back over another program's copy.
TEST_F(PersistingFilesTest, EveryCompletedChangePersistsTheFilesItTouched) {
  mem_.Contents("OTHER.DBF") = {9};
  File f("NEW.DBF");
  ASSERT_TRUE(f.Rewrite());
  ASSERT_TRUE(f.Write("abc", 3));
  ASSERT_TRUE(f.Write("def", 3));
  EXPECT_TRUE(persisted_.empty());  // not while the file is being written
  f.Close();
  EXPECT_EQ(mem_.Contents("NEW.DBF").size(), 6u);

  File g("OLD.DBF");
  ASSERT_TRUE(g.Reset());
  ASSERT_TRUE(g.Seek(1));
  ASSERT_TRUE(g.Truncate());
  g.Close();

  EXPECT_TRUE(RenameFile("NEW.DBF", "NEWER.DBF"));
  EXPECT_TRUE(DeleteFile("NEWER.DBF"));
  const std::vector<Names> want = {{Full("NEW.DBF")},
                                   {Full("OLD.DBF")},
                                   {Full("NEW.DBF"), Full("NEWER.DBF")},
                                   {Full("NEWER.DBF")}};
  EXPECT_EQ(persisted_, want);
  EXPECT_EQ(TakeIoStatus(), kIoOk);
}

TEST_F(PersistingFilesTest, ReadingAndFailedChangesPersistNothing) {
  File f("OLD.DBF");
  ASSERT_TRUE(f.ResetReadOnly());
  char buf[3];
  EXPECT_TRUE(f.ReadExact(buf, 3));
  f.Close();
  File g("OLD.DBF");
  ASSERT_TRUE(g.Reset());  // opened for writing, but nothing written
  g.Close();
  EXPECT_FALSE(DeleteFile("MISSING.DBF"));
  EXPECT_EQ(TakeIoStatus(), kIoFileNotFound);
  EXPECT_FALSE(RenameFile("MISSING.DBF", "B.DBF"));
  EXPECT_TRUE(persisted_.empty());
}

// A failed persist is a write failure; the files it did not get out go with
// the next persist (or a flush), until one succeeds.
TEST_F(PersistingFilesTest, AStorageFailureIsAWriteFailureAndItsFilesGoOutNextTime) {
  persist_ok_ = false;
  File f("NEW.DBF");
  ASSERT_TRUE(f.Rewrite());
  f.Close();
  EXPECT_EQ(TakeIoStatus(), kIoWriteError);
  EXPECT_TRUE(mem_.Exists("NEW.DBF"));  // the change stays in memory
  EXPECT_FALSE(RenameFile("NEW.DBF", "B.DBF"));
  EXPECT_EQ(TakeIoStatus(), kIoWriteError);
  EXPECT_FALSE(files_.Flush());
  EXPECT_EQ(files_.Waiting(), (std::set<std::string>{Full("B.DBF"), Full("NEW.DBF")}));

  persist_ok_ = true;
  EXPECT_TRUE(DeleteFile("OLD.DBF"));
  EXPECT_EQ(TakeIoStatus(), kIoOk);
  EXPECT_EQ(persisted_.back(), (Names{Full("B.DBF"), Full("NEW.DBF"), Full("OLD.DBF")}));
  EXPECT_TRUE(files_.Waiting().empty());
  const std::size_t persists = persisted_.size();
  EXPECT_TRUE(files_.Flush());  // nothing waits: no persist
  EXPECT_EQ(persisted_.size(), persists);
}

}  // namespace
}  // namespace platform
