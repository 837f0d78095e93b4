// The file system that writes its changes through to lasting storage.
#include "platform/web/persisting_files.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

class PersistingFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeIoStatus();
    mem_.Contents("OLD.DBF") = {1, 2, 3};
  }
  void TearDown() override { TakeIoStatus(); }

  MemoryFileSystem mem_;
  int persisted_ = 0;
  bool persist_ok_ = true;
  // What the storage held at each persist: the number of files then.
  std::vector<std::size_t> files_at_persist_;
  PersistingFileSystem files_{&mem_, [this] {
                                ++persisted_;
                                files_at_persist_.push_back(mem_.Names().size());
                                return persist_ok_;
                              }};
  ScopedFileSystem use_{&files_};
};

TEST_F(PersistingFilesTest, EveryCompletedChangeIsPersistedOnce) {
  File f("NEW.DBF");
  ASSERT_TRUE(f.Rewrite());
  ASSERT_TRUE(f.Write("abc", 3));
  ASSERT_TRUE(f.Write("def", 3));
  EXPECT_EQ(persisted_, 0);  // not while the file is being written
  f.Close();
  EXPECT_EQ(persisted_, 1);
  EXPECT_EQ(mem_.Contents("NEW.DBF").size(), 6u);

  File g("OLD.DBF");
  ASSERT_TRUE(g.Reset());
  ASSERT_TRUE(g.Seek(1));
  ASSERT_TRUE(g.Truncate());
  g.Close();
  EXPECT_EQ(persisted_, 2);

  EXPECT_TRUE(RenameFile("NEW.DBF", "NEWER.DBF"));
  EXPECT_EQ(persisted_, 3);
  EXPECT_TRUE(DeleteFile("NEWER.DBF"));
  EXPECT_EQ(persisted_, 4);
  EXPECT_EQ(files_at_persist_, (std::vector<std::size_t>{2, 2, 2, 1}));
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
  EXPECT_EQ(persisted_, 0);
}

TEST_F(PersistingFilesTest, AStorageFailureIsAWriteFailure) {
  persist_ok_ = false;
  File f("NEW.DBF");
  ASSERT_TRUE(f.Rewrite());
  f.Close();
  EXPECT_EQ(TakeIoStatus(), kIoWriteError);
  EXPECT_TRUE(mem_.Exists("NEW.DBF"));  // the change waits for the next persist
  EXPECT_FALSE(RenameFile("NEW.DBF", "B.DBF"));
  EXPECT_EQ(TakeIoStatus(), kIoWriteError);
  persist_ok_ = true;
  EXPECT_TRUE(DeleteFile("B.DBF"));
  EXPECT_EQ(TakeIoStatus(), kIoOk);
}

}  // namespace
}  // namespace platform
